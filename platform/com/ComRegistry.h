#pragma once
// The few registry operations COM needs, on HKEY_CLASSES_ROOT. Key paths are below the
// root ("CLSID\{...}\InprocServer32"); texts are code page 949.

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace com_registry {

// The string value (empty name: the key's default value); nullopt when the key or value
// is missing or not a string.
std::optional<std::string> ReadString(const std::string& key, const std::string& name);
bool KeyExists(const std::string& key);
// The names of the key's subkeys; empty when it has none or is missing.
std::vector<std::string> SubKeys(const std::string& key);
// Creates the key (and its parents) and writes the value; false on failure.
bool WriteString(const std::string& key, const std::string& name, const std::string& value);
// The same for text from outside the system, such as a file's name: the data in UTF-8 in
// and out, kept whole where the code page has no place for a letter.
std::optional<std::string> ReadUtf8(const std::string& key, const std::string& name);
bool WriteUtf8(const std::string& key, const std::string& name, const std::string& utf8);
bool CreateKey(const std::string& key);
// Deletes the key with everything below it; a missing key counts as deleted.
bool DeleteTree(const std::string& key);
// Takes back what registration wrote in one key: the values named ("" the default value),
// then the key itself, as the platform deletes a key, when nothing else is left in it. A
// key that still holds a subkey or a value someone else put there stays, with that in it.
// True when that is done (a missing key or value counts as deleted), false when the
// registry refused a step.
bool DeleteWrittenKey(const std::string& key, std::initializer_list<const char*> values);

}  // namespace com_registry
