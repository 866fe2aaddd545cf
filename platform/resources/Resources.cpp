/*
 * Looks up a library's embedded resources by walking its table entry by entry, comparing type and
 * name in ASCII regardless of case; an integer id is turned into the name "#<id>" and looked up
 * the same way. FindResource gives a pointer into the table or nullptr, ResourceBytes turns that
 * pointer into a span, and LoadResourceBytes chains the two and throws EResNotFound when nothing
 * matches.
 */
#include "platform/resources/Resources.h"

#include <algorithm>

namespace {

// Only a to z are folded; every other byte, including multibyte text, passes through unchanged.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Stored texts are upper case already; only the query is folded.
bool SameText(std::string_view query, const char* stored) {
  std::string_view s(stored);
  return query.size() == s.size() &&
         std::equal(query.begin(), query.end(), s.begin(),
                    [](char q, char t) { return Upper(q) == t; });
}

std::string UpperText(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), Upper);
  return out;
}

std::string IdName(int id) {
  std::string out = "#";
  out += std::to_string(id);
  return out;
}

}  // namespace

EResNotFound::EResNotFound(const std::string& name)
    : std::runtime_error("Resource " + name + " not found") {}

HRSRC FindResource(HMODULE module, std::string_view name, std::string_view type) noexcept {
  if (module == nullptr || module->Entries == nullptr) return nullptr;
  // The first match in table order wins, so a later duplicate is never returned.
  for (std::size_t i = 0; i < module->Count; ++i) {
    const ResourceEntry& e = module->Entries[i];
    if (SameText(type, e.Type) && SameText(name, e.Name)) return &e;
  }
  return nullptr;
}

HRSRC FindResource(HMODULE module, int id, std::string_view type) noexcept {
  try {
    return FindResource(module, IdName(id), type);
  } catch (...) {  // only an allocation failure; nothing found then
    return nullptr;
  }
}

std::span<const std::uint8_t> ResourceBytes(HRSRC resource) noexcept {
  if (resource == nullptr) return {};
  return {resource->Data, resource->Size};
}

std::span<const std::uint8_t> LoadResourceBytes(HMODULE module, std::string_view name,
                                                std::string_view type) {
  HRSRC r = FindResource(module, name, type);
  // The name is shown upper-cased: "bs21" gives "Resource BS21 not found".
  if (r == nullptr) throw EResNotFound(UpperText(name));
  return ResourceBytes(r);
}

std::span<const std::uint8_t> LoadResourceBytes(HMODULE module, int id, std::string_view type) {
  return LoadResourceBytes(module, IdName(id), type);
}
