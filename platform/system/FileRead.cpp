#include "platform/system/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace Platform {

TFileRead ReadFileWithin(const std::string& path, std::size_t maxBytes, int fd) {
  TFileRead r;
  const bool stream = fd >= 0;
  if (!stream) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    r.Fault = TFileRead::CannotOpen;
    r.Error = errno;
    return r;
  }
  const struct TCloser {
    int fd;
    bool own;
    ~TCloser() {
      if (own) ::close(fd);
    }
  } closer{fd, !stream};
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    r.Fault = TFileRead::CannotRead;
    r.Error = errno;
    return r;
  }
  if (S_ISDIR(st.st_mode)) {
    r.Fault = TFileRead::Folder;
    return r;
  }
  if (!stream && !S_ISREG(st.st_mode)) {
    r.Fault = TFileRead::NotRegular;
    return r;
  }
  if (S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
    r.Fault = TFileRead::TooLarge;
    r.SizeKnown = true;
    r.Size = static_cast<std::uintmax_t>(st.st_size);
    return r;
  }
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) return r;
    if (n < 0) {
      if (errno == EINTR) continue;
      r.Fault = TFileRead::CannotRead;
      r.Error = errno;
      r.Text.clear();
      return r;
    }
    if (r.Text.size() + static_cast<std::size_t>(n) > maxBytes) {
      r.Fault = TFileRead::TooLarge;
      r.Text.clear();
      return r;
    }
    r.Text.append(buf, static_cast<std::size_t>(n));
  }
}

}  // namespace Platform
