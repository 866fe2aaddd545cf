// Registry text import (the import of baduk_reg): before each input the registry holds the
// same few keys and values. A text the import refuses raises ERegistryException, and both
// roots are exactly as they were: an import is all or nothing. A refusal of the text itself
// names a line of it. A text the import takes changed what it says and nothing else: the
// roots' exports after it hold what a model of the layout (regimport_model.h, written apart
// from the importer) makes of the exports before it with the text applied. Its registry's
// export reads back as it is: both roots cleared and their exports imported again export
// the same texts. Every key name stored fits the registry's 255 bytes of code page 949.
//
// Input: the text. One registry database (on tmpfs where there is one) serves every input.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "fuzz/regimport_model.h"
#include "platform/registry/Registry.h"
#include "platform/text/CodePage.h"

namespace {

void Check(bool ok, const char* what) { fuzz_support::Require(ok, "regimport_fuzz", what); }

// What the registry holds before each input: keys at several depths under both roots, every
// kind of value, a Korean name.
const char* const kBefore =
    "Windows Registry Editor Version 5.00\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Quil2000\\DirPath Info]\n"
    "\"quilpath\"=\"C:\\\\Quil2000\"\n"
    "\"gibodir\"=\"C:\\\\gibo\"\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Fuzz]\n"
    "@=\"default\"\n"
    "\"Count\"=dword:0000001e\n"
    "\"Path\"=hex(2):25,00,41,00,25,00,00,00\n"
    "\"\xEC\x9D\xB4\xEB\xA6\x84\"=\"\xEA\xB0\x92\"\n"
    "\n"
    "[HKEY_CLASSES_ROOT\\CLSID\\{0F70ADDB-CEDE-4452-83FC-BDF5568DA3F1}\\InprocServer32]\n"
    "@=\"/usr/lib/askgrid.so\"\n"
    "\"ThreadingModel\"=\"Apartment\"\n";

std::string Export(const char* root) {
  try {
    return RegExportText(root);
  } catch (const ERegistryException& e) {
    std::fprintf(stderr, "regimport_fuzz: export of %s: %s\n", root, e.what());
    std::abort();
  }
}

void Clear() {
  Check(RegDeleteTree(HKEY_CURRENT_USER, nullptr) == ERROR_SUCCESS, "cannot clear HKEY_CURRENT_USER");
  Check(RegDeleteTree(HKEY_CLASSES_ROOT, nullptr) == ERROR_SUCCESS, "cannot clear HKEY_CLASSES_ROOT");
}

// "registry text, line N: ..." with N a line of the text.
void CheckParseMessage(const std::string& message, std::string_view text) {
  const std::string head = "registry text, line ";
  if (message.rfind(head, 0) != 0) return;  // the database's own refusal: no line to name
  std::size_t line = 0, i = head.size();
  for (; i < message.size() && message[i] >= '0' && message[i] <= '9' && i < head.size() + 10; ++i)
    line = line * 10 + static_cast<std::size_t>(message[i] - '0');
  std::size_t lines = 1;
  for (char c : text) lines += c == '\n';
  Check(i > head.size() && line >= 1 && line <= lines, "the error's line is not a line of the text");
  Check(message.compare(i, 2, ": ") == 0 && message.size() > i + 2, "the error says nothing after its line");
}

// Key lines of an export: every name between backslashes fits 255 bytes of code page 949.
void CheckKeyNames(const std::string& exported) {
  std::size_t at = 0;
  while ((at = exported.find("\n[", at)) != std::string::npos) {
    const std::size_t end = exported.find('\n', at + 1);
    const std::string path = exported.substr(at + 2, (end == std::string::npos ? exported.size() : end) - at - 3);
    std::size_t from = 0;
    for (std::size_t to; from <= path.size(); from = to + 1) {
      to = path.find('\\', from);
      if (to == std::string::npos) to = path.size();
      Check(Utf8ToCp949(path.substr(from, to - from)).size() <= 255, "a key name over 255 bytes was stored");
    }
    at = end == std::string::npos ? exported.size() : end;
  }
}

// The model of both roots as their exports show them.
regimport_model::Registry Modelled(const std::string& user, const std::string& classes) {
  regimport_model::Registry model;
  std::string why;
  if (!regimport_model::Apply(user, model, why) || !regimport_model::Apply(classes, model, why)) {
    std::fprintf(stderr, "regimport_fuzz: the model cannot read an export: %s\n", why.c_str());
    std::abort();
  }
  return model;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::UsePrivateRegistry("regimport_fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Clear();
  RegImportText(kBefore);
  const std::string user = Export("HKEY_CURRENT_USER"), classes = Export("HKEY_CLASSES_ROOT");

  try {
    RegImportText(text);
  } catch (const ERegistryException& e) {
    CheckParseMessage(e.what(), text);
    Check(Export("HKEY_CURRENT_USER") == user && Export("HKEY_CLASSES_ROOT") == classes,
          "a refused import changed the registry");
    return 0;
  }

  const std::string userAfter = Export("HKEY_CURRENT_USER"), classesAfter = Export("HKEY_CLASSES_ROOT");
  regimport_model::Registry expected = Modelled(user, classes);
  std::string why;
  if (!regimport_model::Apply(text, expected, why)) {
    std::fprintf(stderr, "regimport_fuzz: the import took a text outside the layout: %s\n", why.c_str());
    std::abort();
  }
  const std::string difference = regimport_model::Difference(expected, Modelled(userAfter, classesAfter));
  if (!difference.empty()) {
    std::fprintf(stderr, "regimport_fuzz: the import changed other than the text said: %s\n", difference.c_str());
    std::abort();
  }
  CheckKeyNames(userAfter);
  CheckKeyNames(classesAfter);
  Clear();
  try {
    RegImportText(userAfter);
    RegImportText(classesAfter);
  } catch (const ERegistryException& e) {
    std::fprintf(stderr, "regimport_fuzz: an export does not import: %s\n", e.what());
    std::abort();
  }
  Check(Export("HKEY_CURRENT_USER") == userAfter, "HKEY_CURRENT_USER does not read back as exported");
  Check(Export("HKEY_CLASSES_ROOT") == classesAfter, "HKEY_CLASSES_ROOT does not read back as exported");
  return 0;
}
