#pragma once
// Byte streams for the image buffer's encoder.

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace zelbo {

class CxFile {
 public:
  virtual ~CxFile() = default;
  virtual bool Close() = 0;
  virtual std::size_t Read(void* buffer, std::size_t size, std::size_t count) = 0;
  virtual std::size_t Write(const void* buffer, std::size_t size, std::size_t count) = 0;
  virtual bool Seek(long offset, int origin) = 0;
  virtual long Tell() = 0;
  virtual long Size() = 0;
  virtual bool Flush() = 0;
  virtual bool AtEnd() = 0;
  virtual long ErrorCode() = 0;
  virtual bool PutByte(std::uint8_t byte) { return Write(&byte, 1, 1) == 1; }
  virtual long GetByte() = 0;
};

// A CxFile over a C standard-library stream, either owned (closed on destruction and
// on Close) or only borrowed.
class CxIOFile final : public CxFile {
 public:
  // Borrows `stream`, which may be null.
  explicit CxIOFile(std::FILE* stream = nullptr) : stream_(stream) {}
  ~CxIOFile() override { Close(); }
  CxIOFile(const CxIOFile&) = delete;
  CxIOFile& operator=(const CxIOFile&) = delete;

  // Opens a file that this object then owns; false if it could not be opened.
  bool Open(const char* path, const char* mode);

  bool Close() override;
  std::size_t Read(void* buffer, std::size_t size, std::size_t count) override;
  std::size_t Write(const void* buffer, std::size_t size, std::size_t count) override;
  bool Seek(long offset, int origin) override;
  long Tell() override;
  long Size() override;
  bool Flush() override;
  bool AtEnd() override;
  long ErrorCode() override;
  long GetByte() override;

 private:
  std::FILE* stream_;
  bool owned_ = false;
};

}  // namespace zelbo
