/*
 * Binary file access in two layers: a stdio stream over a descriptor opened with POSIX flags, and
 * a typed reader/writer that passes its calls down to it. The lower layer keeps its own position
 * and length, so both can be queried without a system call, and remembers the direction of the
 * last transfer. The upper layer adds ownership: it closes a file it opened itself, but merely
 * drops its reference to one handed to it.
 */
#include "foundation/XStreamFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "foundation/XFileUtil.h"

namespace {

[[noreturn]] void ThrowIo(const std::string& what, const std::string& path) {
  throw std::system_error(errno, std::generic_category(), what + " '" + path + "'");
}

}  // namespace

// ---- XFileStream ----

XFileStream::XFileStream(const std::string& path, XFileMode mode, XFileAccess access)
    : mPath(path), mAccess(access) {
  // Truncate belongs here because it needs write access, yet its flags below omit O_CREAT, so a
  // missing file is an error.
  bool creates = mode == XFileMode::CreateNew || mode == XFileMode::Create || mode == XFileMode::Truncate ||
                 mode == XFileMode::Append;
  if (access != XFileAccess::Read && access != XFileAccess::Write && access != XFileAccess::ReadWrite) {
    throw std::invalid_argument("XFileStream: unknown access");
  }
  if (creates && access == XFileAccess::Read) throw std::invalid_argument("XFileStream: mode needs write access");
  if (mode == XFileMode::Append && access != XFileAccess::Write) {
    throw std::invalid_argument("XFileStream: append allows write access only");
  }
  int flags = O_CLOEXEC;
  flags |= access == XFileAccess::Read ? O_RDONLY : access == XFileAccess::Write ? O_WRONLY : O_RDWR;
  switch (mode) {
    case XFileMode::CreateNew: flags |= O_CREAT | O_EXCL; break;
    case XFileMode::Create: flags |= O_CREAT | O_TRUNC; break;
    case XFileMode::Open: break;
    case XFileMode::OpenOrCreate: flags |= O_CREAT; break;
    case XFileMode::Truncate: flags |= O_TRUNC; break;
    case XFileMode::Append: flags |= O_CREAT; break;
    default: throw std::invalid_argument("XFileStream: unknown mode");
  }
  int fd = ::open(path.c_str(), flags, 0644);
  if (fd < 0) ThrowIo("Could not open file", path);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    // The reason is saved before close(), which may overwrite errno. open() accepts a directory
    // for reading, so that case gets EISDIR here.
    int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(fd);
    errno = err;
    ThrowIo("Could not open file", path);
  }
  // Unlike fopen, fdopen does not truncate for "wb"; only O_TRUNC above clears the content, so
  // Open and Append keep it.
  const char* fmode = access == XFileAccess::Read ? "rb" : access == XFileAccess::Write ? "wb" : "r+b";
  mFile = ::fdopen(fd, fmode);
  if (!mFile) {
    ::close(fd);
    ThrowIo("Could not open file", path);
  }
  mLength = st.st_size;
  // O_APPEND is not set: writing starts at the end, but a later Seek can move back over existing
  // bytes.
  if (mode == XFileMode::Append) Seek(0, XSeekOrigin::End);
}

XFileStream::~XFileStream() {
  if (mFile) std::fclose(mFile);
}

std::FILE* XFileStream::File() {
  if (!mFile) throw XStreamError("Cannot access a closed file.");
  return mFile;
}

// stdio needs a positioning call between a write and a read on the same stream.
void XFileStream::SwitchTo(LastOp op) {
  // Seeking to mPosition permits the change of direction without moving the stream. The first
  // transfer after opening or after Seek skips this.
  if (mLastOp != LastOp::None && mLastOp != op) {
    if (::fseeko(File(), mPosition, SEEK_SET) != 0) ThrowIo("Seek failed on", mPath);
  }
  mLastOp = op;
}

void XFileStream::Seek(int64_t offset, XSeekOrigin origin) {
  int64_t base = origin == XSeekOrigin::Current ? mPosition : origin == XSeekOrigin::End ? mLength : 0;
  int64_t target = 0;
  // With a length of 10, offset -4 from the end gives 6, while -11 gives -1 and throws, as does an
  // overflowing sum. A target past the end is accepted and leaves mLength unchanged.
  if (__builtin_add_overflow(base, offset, &target) || target < 0) {
    throw XStreamError("An attempt was made to move the position before the beginning of the stream.");
  }
  if (::fseeko(File(), target, SEEK_SET) != 0) ThrowIo("Seek failed on", mPath);
  mPosition = target;
  mLastOp = LastOp::None;
}

size_t XFileStream::Read(uint8_t* out, size_t size) {
  if (!CanRead()) throw XStreamError("Stream does not support reading.");
  SwitchTo(LastOp::Read);
  size_t n = size ? std::fread(out, 1, size, File()) : 0;
  if (n < size && std::ferror(mFile)) {
    std::clearerr(mFile);
    ThrowIo("Read failed on", mPath);
  }
  std::clearerr(mFile);  // an end-of-file mark must not stick past a later write or seek
  mPosition += static_cast<int64_t>(n);
  return n;
}

void XFileStream::Write(const uint8_t* data, size_t size) {
  if (!CanWrite()) throw XStreamError("Stream does not support writing.");
  SwitchTo(LastOp::Write);
  if (size && std::fwrite(data, 1, size, File()) != size) {
    std::clearerr(mFile);
    ThrowIo("Write failed on", mPath);
  }
  mPosition += static_cast<int64_t>(size);
  // At position 8 of 10, writing 1 byte keeps the length at 10; writing 4 makes it 12.
  if (mPosition > mLength) mLength = mPosition;
}

void XFileStream::Flush() {
  if (std::fflush(File()) != 0) ThrowIo("Flush failed on", mPath);
}

void XFileStream::Close() {
  if (!mFile) return;
  int rc = std::fclose(mFile);
  // fclose ends the FILE even when it reports an error, so the pointer is cleared before throwing
  // and a second Close does nothing.
  mFile = nullptr;
  if (rc != 0) ThrowIo("Close failed on", mPath);
}

// ---- XStreamFile ----

XStreamFile::XStreamFile(std::shared_ptr<XFileStream> fileStream) : mFileStream(std::move(fileStream)) {
  if (!mFileStream) throw std::invalid_argument("XStreamFile: no file");
  mWeakStream = true;
}

XStreamFile::XStreamFile(const std::string& filePath, XFileMode fileMode, XFileAccess fileAccess)
    : mFileStream(std::make_shared<XFileStream>(filePath, fileMode, fileAccess)) {}

XStreamFile::~XStreamFile() {
  try {
    Dispose();
  } catch (const std::exception&) {
    // A destructor cannot report a failed close; Dispose() does.
  }
}

void XStreamFile::Dispose() {
  // Moving the pointer out first makes a repeated call do nothing, even if Close throws, and makes
  // later access fail in File().
  std::shared_ptr<XFileStream> file = std::move(mFileStream);
  if (file && !mWeakStream) file->Close();
}

uint8_t XStreamFile::ReadByte() {
  uint8_t b;
  if (File().Read(&b, 1) != 1) throw std::overflow_error("Unable to read beyond the end of the file.");
  return b;
}

XBytes XStreamFile::ReadBytes(int32_t length) {
  if (length < 0) throw std::invalid_argument("ReadBytes: negative length");
  if (length > XFileUtil::XFILE_READ_BYTES_LIMIT.load()) throw XStreamError("ReadBytes: length beyond the read limit");
  XBytes out(static_cast<size_t>(length));
  File().Read(out.data(), out.size());  // a short read leaves the zero-filled tail
  return out;
}

std::string XStreamFile::ReadChars(int32_t length) {
  // With 3 bytes left, a length of 5 gives 3 characters and then two NULs from the zero-filled
  // tail.
  XBytes bytes = ReadBytes(length);
  std::string out(bytes.size(), '\0');
  for (size_t i = 0; i < bytes.size(); ++i) out[i] = bytes[i] < 0x80 ? static_cast<char>(bytes[i]) : '?';
  return out;
}

void XStreamFile::WriteChars(std::string_view chars) {
  XBytes out = xstream_detail::AsciiBytes(chars);
  Put(out.data(), out.size());
}

// ---- XStream::NewStreamByInput ----

std::unique_ptr<XStream> XStream::NewStreamByInput(const std::shared_ptr<XIOStream>& stream) {
  // Casting a null pointer gives null, so a missing stream falls through both tests to nullptr.
  if (auto memory = std::dynamic_pointer_cast<XMemoryStream>(stream)) return std::make_unique<XStreamReader>(memory);
  if (auto file = std::dynamic_pointer_cast<XFileStream>(stream)) return std::make_unique<XStreamFile>(file);
  return nullptr;
}
