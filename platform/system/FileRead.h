#pragma once
// Reading a whole file that a person names (a page, a registry text) without being led into
// reading forever: the file is opened without blocking (a named pipe with no writer is not
// waited for), a folder and anything that is not a regular file are refused, and the size is
// looked at before anything is read; a file that grows while it is read is held to the same
// limit. Each caller words the refusal its own way.

#include <cstddef>
#include <cstdint>
#include <string>

namespace Platform {

struct TFileRead {
  enum TFault { None, CannotOpen, Folder, NotRegular, TooLarge, CannotRead };
  TFault Fault = None;
  int Error = 0;              // errno for CannotOpen and CannotRead
  bool SizeKnown = false;     // TooLarge: the size was the file's before reading
  std::uintmax_t Size = 0;    // that size
  std::string Text;           // the whole file, when Fault is None
};

// The file at path, at most maxBytes of it. fd >= 0 reads that descriptor instead (left
// open), which may then be a pipe or another stream: only its size is held to the limit.
TFileRead ReadFileWithin(const std::string& path, std::size_t maxBytes, int fd = -1);

}  // namespace Platform
