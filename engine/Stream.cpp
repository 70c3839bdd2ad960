/*
 * Public operations take the lock, test the closed flag and then hand over to the subclass's Do
 * hooks, so those hooks run one at a time and are not reached through Read or Length once the
 * stream is closed. The flag is never cleared.
 */
#include "engine/Stream.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

namespace engine {

std::size_t Stream::Read(std::span<std::uint8_t> buffer) {
  std::lock_guard lock(mMutex);
  return mClosed || buffer.empty() ? 0 : DoRead(buffer);
}

std::uint64_t Stream::Length() {
  std::lock_guard lock(mMutex);
  return mClosed ? 0 : DoLength();
}

void Stream::Close() {
  std::lock_guard lock(mMutex);
  if (mClosed) return;
  mClosed = true;
  DoClose();
}

bool Stream::IsClosed() {
  std::lock_guard lock(mMutex);
  return mClosed;
}

std::size_t MemoryStream::DoRead(std::span<std::uint8_t> buffer) {
  // The subtraction cannot wrap: mPos grows only by what was copied, and Read stops calling here
  // before DoClose empties mBytes. With 10 bytes and mPos at 8, a request for 4 yields 2.
  const std::size_t n = std::min(buffer.size(), mBytes.size() - mPos);
  if (n > 0) std::memcpy(buffer.data(), mBytes.data() + mPos, n);
  mPos += n;
  return n;
}

std::shared_ptr<FileStream> FileStream::Open(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  return f ? std::make_shared<FileStream>(f) : nullptr;
}

FileStream::~FileStream() {
  if (mFile) std::fclose(mFile);
}

std::size_t FileStream::DoRead(std::span<std::uint8_t> buffer) {
  return mFile ? std::fread(buffer.data(), 1, buffer.size(), mFile) : 0;
}

std::uint64_t FileStream::DoLength() {
  struct stat st {};
  return mFile && ::fstat(::fileno(mFile), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

void FileStream::DoClose() {
  if (mFile) std::fclose(mFile);
  mFile = nullptr;
}

}  // namespace engine
