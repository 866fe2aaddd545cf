#pragma once
// Byte streams: TStream with position and size, TMemoryStream in memory, TFileStream on a
// file (names are file-system paths as given). Reading past the end reads what is there;
// ReadBuffer and WriteBuffer raise EReadError / EWriteError when they cannot move every byte.

#include <cstdint>
#include <cstdio>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/forms/Classes.h"

class EStreamError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};
class EReadError : public EStreamError {
  using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
  using EStreamError::EStreamError;
};
class EFOpenError : public EStreamError {
  using EStreamError::EStreamError;
};
class EFCreateError : public EStreamError {
  using EStreamError::EStreamError;
};

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream : public TObject {
 public:
  // Bytes moved (fewer at the end of the data).
  virtual std::int64_t Read(void* buffer, std::int64_t count) = 0;
  virtual std::int64_t Write(const void* buffer, std::int64_t count) = 0;
  // The new position; a position before the start is refused with EStreamError.
  virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;

  std::int64_t Position() { return Seek(0, soCurrent); }
  void SetPosition(std::int64_t p) { Seek(p, soBeginning); }
  std::int64_t Size();
  void ReadBuffer(void* buffer, std::int64_t count);
  void WriteBuffer(const void* buffer, std::int64_t count);
  // Copies count bytes from source (0: all of source from its start); returns the count.
  std::int64_t CopyFrom(TStream& source, std::int64_t count);
  // Every byte from the current position to the end.
  std::vector<std::uint8_t> ReadAll();
};

class TMemoryStream : public TStream {
 public:
  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  // Grows with zero bytes or cuts; the position stays within the new size.
  void SetSize(std::int64_t size);
  void Clear();
  std::span<const std::uint8_t> Memory() const { return data_; }
  // Throw EFOpenError / EFCreateError naming the file.
  void LoadFromFile(const std::string& path);
  void SaveToFile(const std::string& path) const;
  void LoadFromStream(TStream& s);

 private:
  std::vector<std::uint8_t> data_;
  std::size_t pos_ = 0;
};

enum : unsigned {
  fmOpenRead = 0x0000,
  fmOpenWrite = 0x0001,
  fmOpenReadWrite = 0x0002,
  fmCreate = 0xFFFF,  // a new file, or an existing one cut to nothing
};

class TFileStream : public TStream {
 public:
  // Throws EFOpenError ("Cannot open file \"path\". reason") or EFCreateError.
  TFileStream(const std::string& path, unsigned mode);
  ~TFileStream() override;
  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  const std::string& FileName() const { return path_; }

 private:
  std::FILE* f_ = nullptr;
  std::string path_;
};
