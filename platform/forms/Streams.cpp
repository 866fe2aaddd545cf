/*
 * Byte streams share one interface: TStream builds Size, ReadBuffer, WriteBuffer, CopyFrom and
 * ReadAll on the virtual Read, Write and Seek. ReadBuffer and WriteBuffer throw when a count is
 * not fully moved, while Read and Write just report what moved. TMemoryStream keeps a byte vector
 * and a position that may lie past its end. TFileStream wraps a C FILE opened in the constructor
 * and closed in the destructor.
 */
#include "platform/forms/Streams.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

std::int64_t TStream::Size() {
  // The current position is saved, the stream seeks to the end, and the old position is restored.
  std::int64_t pos = Seek(0, soCurrent);
  std::int64_t end = Seek(0, soEnd);
  Seek(pos, soBeginning);
  return end;
}

void TStream::ReadBuffer(void* buffer, std::int64_t count) {
  if (count > 0 && Read(buffer, count) != count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count) {
  if (count > 0 && Write(buffer, count) != count) throw EWriteError("Stream write error");
}

std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count) {
  // A count of zero means copying the whole source from its start.
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  // The copy moves data in 64 KiB chunks, and a short read throws part way through.
  std::vector<std::uint8_t> buf(64 * 1024);
  std::int64_t left = count;
  while (left > 0) {
    std::int64_t n = std::min<std::int64_t>(left, static_cast<std::int64_t>(buf.size()));
    source.ReadBuffer(buf.data(), n);
    WriteBuffer(buf.data(), n);
    left -= n;
  }
  return count;
}

std::vector<std::uint8_t> TStream::ReadAll() {
  // Reads what remains from the current position. A position past the end gives zero bytes.
  std::int64_t n = std::max<std::int64_t>(Size() - Position(), 0);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(n));
  ReadBuffer(out.data(), n);
  return out;
}

// ---- TMemoryStream ----

std::int64_t TMemoryStream::Read(void* buffer, std::int64_t count) {
  // A position at or past the end reads nothing.
  if (count <= 0 || pos_ >= data_.size()) return 0;
  std::size_t n = std::min(static_cast<std::size_t>(count), data_.size() - pos_);
  std::memcpy(buffer, data_.data() + pos_, n);
  pos_ += n;
  return static_cast<std::int64_t>(n);
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count) {
  if (count <= 0) return 0;
  std::size_t n = static_cast<std::size_t>(count);
  // Writing past the end grows the vector. std::vector::resize fills any gap with zero bytes.
  if (pos_ + n > data_.size()) data_.resize(pos_ + n);
  std::memcpy(data_.data() + pos_, buffer, n);
  pos_ += n;
  return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  std::int64_t base = origin == soBeginning ? 0
                      : origin == soCurrent ? static_cast<std::int64_t>(pos_)
                                            : static_cast<std::int64_t>(data_.size());
  std::int64_t p = base + offset;
  // Seeking before the start throws, while seeking past the end is allowed.
  if (p < 0) throw EStreamError("Stream seek before the start");
  pos_ = static_cast<std::size_t>(p);
  return p;
}

void TMemoryStream::SetSize(std::int64_t size) {
  data_.resize(static_cast<std::size_t>(std::max<std::int64_t>(size, 0)));
  // Shrinking pulls the position back to the new end.
  pos_ = std::min(pos_, data_.size());
}

void TMemoryStream::Clear() {
  data_.clear();
  pos_ = 0;
}

void TMemoryStream::LoadFromFile(const std::string& path) {
  TFileStream f(path, fmOpenRead);
  LoadFromStream(f);
}

void TMemoryStream::LoadFromStream(TStream& s) {
  s.SetPosition(0);
  std::vector<std::uint8_t> all = s.ReadAll();
  data_ = std::move(all);
  pos_ = 0;
}

void TMemoryStream::SaveToFile(const std::string& path) const {
  TFileStream f(path, fmCreate);
  f.WriteBuffer(data_.data(), static_cast<std::int64_t>(data_.size()));
}

// ---- TFileStream ----

TFileStream::TFileStream(const std::string& path, unsigned mode) : path_(path) {
  // fmCreate truncates with "w+b". Otherwise the low two bits choose read-only "rb" or read-write
  // "r+b".
  const char* how = mode == fmCreate ? "w+b" : (mode & 0x3) == fmOpenRead ? "rb" : "r+b";
  f_ = std::fopen(path.c_str(), how);
  if (!f_) {
    std::string why = std::strerror(errno);
    if (mode == fmCreate) throw EFCreateError("Cannot create file \"" + path + "\". " + why);
    throw EFOpenError("Cannot open file \"" + path + "\". " + why);
  }
}

TFileStream::~TFileStream() {
  if (f_) std::fclose(f_);
}

std::int64_t TFileStream::Read(void* buffer, std::int64_t count) {
  if (count <= 0) return 0;
  return static_cast<std::int64_t>(std::fread(buffer, 1, static_cast<std::size_t>(count), f_));
}

std::int64_t TFileStream::Write(const void* buffer, std::int64_t count) {
  if (count <= 0) return 0;
  return static_cast<std::int64_t>(std::fwrite(buffer, 1, static_cast<std::size_t>(count), f_));
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
  // fseeko and ftello work in off_t, so offsets are not limited to long.
  if (::fseeko(f_, static_cast<off_t>(offset), whence) != 0)
    throw EStreamError("Stream seek error in \"" + path_ + "\"");
  return static_cast<std::int64_t>(::ftello(f_));
}
