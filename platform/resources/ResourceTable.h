#pragma once
// The layout of a library's resource section. The build step baduk_embed_resources (see
// cmake/Resources.cmake) generates one table per library; the table stays inside that
// library (hidden visibility) and is reached through the library's own HInstance().
//
// Types and names are stored in upper case, as the lookup expects. A resource with a
// numeric id is stored under the name "#<id>" ("#1").

#include <cstddef>
#include <cstdint>

struct ResourceEntry {
  const char* Type;           // "BITMAP", "WAVE", "RCDATA", "TYPELIB", ...
  const char* Name;           // "BASEB", "TOC", "#1"
  const std::uint8_t* Data;   // never null, also for a resource of 0 bytes
  std::size_t Size;
};

struct ResourceModule {
  const char* Library;        // the library's name, for messages
  const ResourceEntry* Entries;
  std::size_t Count;
};
