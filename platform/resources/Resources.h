#pragma once
// Lookup of a library's embedded resources: the stand-in for FindResource and friends.
//
// Every library (.so) that embeds resources carries its own table (ResourceTable.h),
// generated at build time by baduk_embed_resources (cmake/Resources.cmake) under the
// hidden symbol baduk_module_resources. HInstance() is the module handle of the library
// whose code calls it: the symbol is hidden, so code compiled into a library, including
// code from a static library of shared code linked into it, binds to that library's table
// and never to another's. A program or library without a table gets a null handle, in
// which nothing is found.
//
//   HRSRC r = FindResource(HInstance(), "toc", "WAVE");          // nullptr when missing
//   auto bytes = LoadResourceBytes(HInstance(), "bs21", RT_BITMAP); // raises EResNotFound
//
// Types and names compare without regard to ASCII case. Integer ids are looked up by
// FindResource(module, 1, "TYPELIB"), which is the name "#1". The bytes live as long as
// the library stays loaded; callers that keep them longer copy them.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/resources/ResourceTable.h"

using HMODULE = const ResourceModule*;
using HINSTANCE = HMODULE;
using HRSRC = const ResourceEntry*;

// Resource types with a name of their own; any other type is given by its text ("WAVE").
inline constexpr char RT_BITMAP[] = "BITMAP";
inline constexpr char RT_RCDATA[] = "RCDATA";
inline constexpr char RT_VERSION[] = "VERSION";

extern "C" {
// Defined (hidden) by the generated table of the library; weak so that code without a
// table links and simply finds nothing.
[[gnu::weak, gnu::visibility("hidden")]] extern const ResourceModule baduk_module_resources;
}

// The calling library's own module handle; nullptr when the library embeds nothing.
[[gnu::visibility("hidden")]] inline HINSTANCE HInstance() { return &baduk_module_resources; }

// The platform's resource-not-found error.
class EResNotFound : public std::runtime_error {
 public:
  explicit EResNotFound(const std::string& name);
};

// The resource of the given type and name, or nullptr (also for a null module).
HRSRC FindResource(HMODULE module, std::string_view name, std::string_view type) noexcept;
HRSRC FindResource(HMODULE module, int id, std::string_view type) noexcept;

// The bytes of a found resource; empty for nullptr.
std::span<const std::uint8_t> ResourceBytes(HRSRC resource) noexcept;

// The bytes of the resource; raises EResNotFound ("Resource BS21 not found") when missing.
std::span<const std::uint8_t> LoadResourceBytes(HMODULE module, std::string_view name,
                                                std::string_view type);
std::span<const std::uint8_t> LoadResourceBytes(HMODULE module, int id, std::string_view type);
