/*
 * Passes byte-stream calls on to a C standard-library stream and gives a fixed answer, such as
 * zero items or -1, when none is held.
 */
#include "screen/CxFile.h"

namespace zelbo {

bool CxIOFile::Open(const char* path, const char* mode) {
  Close();
  stream_ = std::fopen(path, mode);
  owned_ = stream_ != nullptr;
  return owned_;
}

bool CxIOFile::Close() {
  // A borrowed stream stays open and attached here, so closing it is left to whoever lent it.
  if (!stream_ || !owned_) return true;
  const int result = std::fclose(stream_);
  stream_ = nullptr;
  owned_ = false;
  return result == 0;
}

std::size_t CxIOFile::Read(void* buffer, std::size_t size, std::size_t count) {
  return stream_ ? std::fread(buffer, size, count, stream_) : 0;
}

std::size_t CxIOFile::Write(const void* buffer, std::size_t size, std::size_t count) {
  return stream_ ? std::fwrite(buffer, size, count, stream_) : 0;
}

bool CxIOFile::Seek(long offset, int origin) {
  return stream_ && std::fseek(stream_, offset, origin) == 0;
}

long CxIOFile::Tell() { return stream_ ? std::ftell(stream_) : -1; }

long CxIOFile::Size() {
  // The length is found by seeking to the end, so the position is noted first and put back for the
  // next read or write to carry on where it was.
  if (!stream_) return -1;
  const long position = std::ftell(stream_);
  std::fseek(stream_, 0, SEEK_END);
  const long size = std::ftell(stream_);
  std::fseek(stream_, position, SEEK_SET);
  return size;
}

bool CxIOFile::Flush() { return stream_ && std::fflush(stream_) == 0; }

bool CxIOFile::AtEnd() { return !stream_ || std::feof(stream_) != 0; }

long CxIOFile::ErrorCode() { return stream_ ? std::ferror(stream_) : -1; }

long CxIOFile::GetByte() {
  if (!stream_) return -1;
  const int c = std::fgetc(stream_);
  return c == EOF ? -1 : c;
}

}  // namespace zelbo
