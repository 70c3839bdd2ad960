#pragma once
// Byte streams a bundle can be read from: over a memory buffer or a file. A stream may be read
// on a loader worker while the main thread holds it, so every operation takes the stream's own
// lock; Close makes later reads return nothing (a read in progress finishes first).

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace engine {

class Stream {
 public:
  virtual ~Stream() = default;
  // Up to buffer.size() bytes at the current position; 0 at the end or once closed.
  std::size_t Read(std::span<std::uint8_t> buffer);
  // The stream's whole length in bytes (0 once closed).
  std::uint64_t Length();
  void Close();
  bool IsClosed();

 protected:
  virtual std::size_t DoRead(std::span<std::uint8_t> buffer) = 0;
  virtual std::uint64_t DoLength() = 0;
  virtual void DoClose() {}

 private:
  std::mutex mMutex;
  bool mClosed = false;
};

// A stream over bytes it owns.
class MemoryStream : public Stream {
 public:
  explicit MemoryStream(std::vector<std::uint8_t> bytes) : mBytes(std::move(bytes)) {}
  static std::shared_ptr<MemoryStream> Create(std::vector<std::uint8_t> bytes) {
    return std::make_shared<MemoryStream>(std::move(bytes));
  }

 protected:
  std::size_t DoRead(std::span<std::uint8_t> buffer) override;
  std::uint64_t DoLength() override { return mBytes.size(); }
  void DoClose() override { mBytes = {}; }

 private:
  std::vector<std::uint8_t> mBytes;
  std::size_t mPos = 0;
};

// A stream over a file opened for reading; null from Open when it cannot be opened.
class FileStream : public Stream {
 public:
  static std::shared_ptr<FileStream> Open(const std::string& path);
  ~FileStream() override;
  explicit FileStream(std::FILE* file) : mFile(file) {}

 protected:
  std::size_t DoRead(std::span<std::uint8_t> buffer) override;
  std::uint64_t DoLength() override;
  void DoClose() override;

 private:
  std::FILE* mFile;
};

}  // namespace engine
