// Whole-file text and bytes, the byte-order-mark reader and the bundle-manifest hash.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "foundation/XFileUtil.h"
#include "foundation/XLog.h"
#include "foundation/XString.h"

namespace fs = std::filesystem;

namespace {

// Reads and writes whole files, with UTF-8 as the text form inside the program. Full writes go
// through WriteFileAtomic, which fills a temporary file and renames it over the target, so a
// failure before the rename leaves the old file as it was; appends write straight to the target.
// Reads load the bytes under a size limit, then DecodeText picks the decoder by byte-order mark.
// The write and append calls create the target's folder first and turn exceptions into a logged
// false.
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::string FolderOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

// Has to run before any other system call on the failure path, since a close or unlink may
// overwrite errno.
std::string ErrnoText() { return std::strerror(errno); }

// The process's file mode mask, read once before any thread runs and never changed (setting it,
// even for a moment, would hand its window's files on every other thread the wrong modes). The
// kernel reports it without touching it; without /proc the usual 022 stands in.
mode_t ReadUmask() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 022;
  char line[256];
  mode_t mask = 022;
  while (std::fgets(line, sizeof line, f)) {
    unsigned value = 0;
    if (std::sscanf(line, "Umask: %o", &value) == 1) {
      mask = static_cast<mode_t>(value & 0777);
      break;
    }
  }
  std::fclose(f);
  return mask;
}
const mode_t kProcessUmask = ReadUmask();

// write may take fewer bytes than offered, so the loop goes on with the rest: if 6 of 10 go out,
// the next call gets the last 4. On false, errno still holds the cause and part of the data may
// already be written.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Expects a code point that is no surrogate and at most U+10FFFF; the decoders replace bad values
// before calling. U+20AC takes the three-byte branch and becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

constexpr char32_t kReplacement = 0xFFFD;

// Strict UTF-8 decoding of one sequence (no overlongs, no surrogates, at most U+10FFFF); a bad
// sequence yields U+FFFD and consumes one byte.
size_t NextUtf8(std::string_view s, size_t i, char32_t& cp) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  size_t len;
  char32_t min;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2, min = 0x80, cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, min = 0x800, cp = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4, min = 0x10000, cp = b0 & 0x07;
  } else {
    cp = kReplacement;
    return 1;
  }
  if (i + len > s.size()) {
    cp = kReplacement;
    return 1;
  }
  for (size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    // Since a failure consumes one byte, decoding resumes right behind the lead byte: E2 41 42
    // gives U+FFFD and then the intact "A" and "B".
    if ((b & 0xC0) != 0x80) {
      cp = kReplacement;
      return 1;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // `min` catches overlong forms that pass the lead-byte test: E0 80 AF decodes to 0x2F, below
  // 0x800.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    cp = kReplacement;
    return 1;
  }
  return len;
}

std::string SanitizeUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    char32_t cp;
    const size_t len = NextUtf8(s, i, cp);
    // A real U+FFFD in the input is three bytes long and is copied like other valid text; a
    // decoding error reports length 1 and has the replacement written in its place.
    if (cp == kReplacement && !(len == 3 && s.substr(i, 3) == "\xEF\xBF\xBD")) AppendUtf8(out, cp);
    else out.append(s.substr(i, len));
    i += len;
  }
  return out;
}

std::string DecodeUtf16(std::string_view b, bool bigEndian) {
  std::string out;
  out.reserve(b.size());
  auto unit = [&](size_t i) -> char32_t {
    const auto lo = static_cast<unsigned char>(b[i]), hi = static_cast<unsigned char>(b[i + 1]);
    return bigEndian ? (char32_t{lo} << 8 | hi) : (char32_t{hi} << 8 | lo);
  };
  size_t i = 0;
  for (; i + 1 < b.size(); i += 2) {
    const char32_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < b.size()) {
      const char32_t u2 = unit(i + 2);
      if (u2 >= 0xDC00 && u2 <= 0xDFFF) {
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step of 2 below,
        // with the loop's own, moves past all four bytes.
        AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (u2 - 0xDC00));
        i += 2;
        continue;
      }
    }
    AppendUtf8(out, (u >= 0xD800 && u <= 0xDFFF) ? kReplacement : u);
  }
  if (i < b.size()) AppendUtf8(out, kReplacement);  // odd trailing byte
  return out;
}

std::string DecodeUtf32(std::string_view b, bool bigEndian) {
  std::string out;
  out.reserve(b.size());
  size_t i = 0;
  for (; i + 3 < b.size(); i += 4) {
    char32_t cp = 0;
    for (int k = 0; k < 4; ++k) {
      // Bytes are taken highest first in either order, so 41 00 00 00 in little-endian is read
      // from index 3 down to 0 and gives 0x41.
      const auto byte = static_cast<unsigned char>(b[i + (bigEndian ? k : 3 - k)]);
      cp = (cp << 8) | byte;
    }
    AppendUtf8(out, (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) ? kReplacement : cp);
  }
  if (i < b.size()) AppendUtf8(out, kReplacement);
  return out;
}

std::string EncodeUtf16LE(std::string_view s) {
  std::string out = "\xFF\xFE";
  out.reserve(2 + s.size() * 2);
  auto put = [&](char32_t u) {
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>((u >> 8) & 0xFF));
  };
  for (size_t i = 0; i < s.size();) {
    char32_t cp;
    i += NextUtf8(s, i, cp);
    if (cp >= 0x10000) {
      // The reverse of the pair arithmetic in DecodeUtf16: 0x1F600 - 0x10000 = 0xF600, which
      // splits into D83D and DE00.
      cp -= 0x10000;
      put(0xD800 + (cp >> 10));
      put(0xDC00 + (cp & 0x3FF));
    } else {
      put(cp);
    }
  }
  return out;
}

// Reads a whole file of at most `limit` bytes; the size is checked before the buffer exists.
bool ReadWholeFile(const std::string& path, int64_t limit, std::string& out, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = ErrnoText();
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = ErrnoText();
    ::close(fd);
    return false;
  }
  // A limit of zero or less switches the check off. The size comes from the open descriptor, so it
  // belongs to the very file being read.
  if (limit > 0 && st.st_size > limit) {
    error = XString::StringConcat("read file length limit | ", static_cast<int64_t>(st.st_size));
    ::close(fd);
    return false;
  }
  out.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  while (got < out.size()) {  // a file that shrank meanwhile gives what is there
    const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = ErrnoText();
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  out.resize(got);
  ::close(fd);
  return true;
}

// The result is a view into `s`, so the text behind it must stay alive. Carriage return is among
// the trimmed characters, which lets manifest lines end in CRLF.
std::string_view Trim(std::string_view s) {
  const char* ws = " \t\r\n\f\v";
  const size_t b = s.find_first_not_of(ws);
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

}  // namespace

// `error` must be empty on entry, because text left in it counts as a failure after the write.
bool XFileUtil::WriteFileAtomic(const std::string& path, std::string_view bytes, std::string& error) {
  const std::string folder = FolderOf(path);
  // The writer's process id is in the name, so a later run can tell a killed writer's leftover
  // from the file of a writer still at work.
  std::string tmp = path + ".tmp" + std::to_string(::getpid()) + "_XXXXXX";
  // The temporary file sits beside the target, as rename cannot cross filesystems. mkostemp
  // replaces the X's in `tmp` in place, so the later rename and unlink use the real name, and it
  // creates the file with mode 0600, hence the fchmod below.
  const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) {
    error = ErrnoText();
    return false;
  }
  // The new file keeps the mode of the one it replaces (a fresh one gets the usual 0644 less umask).
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0) {
    ::fchmod(fd, old.st_mode & 07777);
  } else {
    ::fchmod(fd, 0644 & ~kProcessUmask);
  }
  // Syncing before the rename keeps a crash from leaving the target name on content that had not
  // reached the disk.
  const bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  if (!ok) error = ErrnoText();
  if (::close(fd) != 0 && ok) error = ErrnoText();
  if (!ok || !error.empty()) {
    ::unlink(tmp.c_str());
    if (error.empty()) error = "write failed";
    return false;
  }
  // The rename swaps the name in one step: a reader opening the path gets either the complete old
  // file or the complete new one.
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    error = ErrnoText();
    ::unlink(tmp.c_str());
    return false;
  }
  // Make the rename itself durable.
  const int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

bool XFileUtil::FileWriteText(const std::string& filepath, std::string_view contents, bool bBom) {
  try {
    DirectoryCreate(FolderOf(filepath));
    std::string data;
    data.reserve(contents.size() + 3);
    if (bBom) data.append(kUtf8Bom);
    data.append(contents);
    std::string error;
    if (WriteFileAtomic(filepath, data, error)) return true;
    XLog::LogError("FileWriteText ", error, " | ", filepath);
  } catch (const std::exception& e) {
    XLog::LogError("FileWriteText ", e.what(), " | ", filepath);
  }
  return false;
}

bool XFileUtil::FileAppendText(const std::string& filepath, std::string_view contents, bool bBom) {
  try {
    DirectoryCreate(FolderOf(filepath));
    const int fd = ::open(filepath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error(ErrnoText());
    struct stat st {};
    // The mark belongs at the start of a file, so it is written just when the file is empty; if
    // fstat fails, the file counts as not empty.
    const bool fresh = ::fstat(fd, &st) == 0 && st.st_size == 0;
    const bool ok = (!bBom || !fresh || WriteAll(fd, kUtf8Bom)) && WriteAll(fd, contents);
    const std::string error = ok ? std::string() : ErrnoText();
    ::close(fd);
    if (ok) return true;
    XLog::LogError("FileAppendText ", error, " | ", filepath);
  } catch (const std::exception& e) {
    XLog::LogError("FileAppendText ", e.what(), " | ", filepath);
  }
  return false;
}

bool XFileUtil::FileWriteUnicode(const std::string& filepath, std::string_view contents) {
  try {
    DirectoryCreate(FolderOf(filepath));
    std::string error;
    if (WriteFileAtomic(filepath, EncodeUtf16LE(contents), error)) return true;
    XLog::LogError("FileWriteUnicode ", error, XLog::StackText(""));
  } catch (const std::exception& e) {
    XLog::LogError("FileWriteUnicode ", e.what(), XLog::StackText(""));
  }
  return false;
}

bool XFileUtil::FileAppendUnicode(const std::string& filepath, std::string_view contents) {
  try {
    DirectoryCreate(FolderOf(filepath));
    const int fd = ::open(filepath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error(ErrnoText());
    struct stat st {};
    const bool fresh = ::fstat(fd, &st) == 0 && st.st_size == 0;
    std::string data = EncodeUtf16LE(contents);
    // EncodeUtf16LE puts a two-byte mark in front; it is cut off when the file already has
    // content, so that it does not end up in the middle of the text.
    const bool ok = WriteAll(fd, fresh ? std::string_view(data) : std::string_view(data).substr(2));
    const std::string error = ok ? std::string() : ErrnoText();
    ::close(fd);
    if (ok) return true;
    XLog::LogError("FileAppendUnicode ", error, " | ", filepath);
  } catch (const std::exception& e) {
    XLog::LogError("FileAppendUnicode ", e.what(), " | ", filepath);
  }
  return false;
}

bool XFileUtil::FileWriteBytes(const std::string& filepath, std::span<const uint8_t> bytes) {
  try {
    DirectoryCreate(FolderOf(filepath));
    std::string error;
    const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (WriteFileAtomic(filepath, view, error)) return true;
    XLog::LogError("FileWriteBytes ", error, XLog::StackText(""));
  } catch (const std::exception& e) {
    XLog::LogError("FileWriteBytes ", e.what(), XLog::StackText(""));
  }
  return false;
}

std::string XFileUtil::DecodeText(std::string_view b) {
  if (b.starts_with(kUtf8Bom)) return SanitizeUtf8(b.substr(3));
  // The UTF-32 mark FF FE 00 00 begins with the UTF-16 mark FF FE, so it has to be tested first.
  // The explicit length 4 is needed because a plain literal would end at its first zero byte.
  if (b.starts_with(std::string_view("\xFF\xFE\x00\x00", 4))) return DecodeUtf32(b.substr(4), false);
  if (b.starts_with(std::string_view("\x00\x00\xFE\xFF", 4))) return DecodeUtf32(b.substr(4), true);
  if (b.starts_with("\xFF\xFE")) return DecodeUtf16(b.substr(2), false);
  if (b.starts_with("\xFE\xFF")) return DecodeUtf16(b.substr(2), true);
  return SanitizeUtf8(b);
}

// An empty string stands for a missing file, a failed read and an empty file alike; of these, the
// failed read is logged.
std::string XFileUtil::FileReadText(const std::string& filepath) {
  if (!FileExists(filepath)) return {};
  std::string bytes, error;
  if (!ReadWholeFile(filepath, XFILE_READ_BYTES_LIMIT.load(), bytes, error)) {
    XLog::LogError("FileReadText ", error, " | ", filepath);
    return {};
  }
  return DecodeText(bytes);
}

// True means the file was read, even if no hash was found; `assetFileHash` then stays without a
// value.
bool XFileUtil::FileReadBundleManifest(std::optional<std::string>& assetFileHash, const std::string& filePath) {
  assetFileHash.reset();
  if (!FileExists(filePath)) return false;
  std::string bytes, error;
  if (!ReadWholeFile(filePath, XFILE_READ_BYTES_LIMIT.load(), bytes, error)) {
    XLog::LogError("FileRead BundleManifest ", "error = ", error, " | ", filePath);
    return false;
  }
  const std::string text = DecodeText(bytes);
  static constexpr std::string_view kMarkers[] = {"Hashes:", "AssetFileHash:", "Hash:"};
  size_t marker = 0;
  size_t pos = 0;
  while (pos <= text.size()) {
    const size_t nl = text.find('\n', pos);
    const std::string_view line =
        Trim(std::string_view(text).substr(pos, nl == std::string::npos ? std::string::npos : nl - pos));
    // Each line is tested against the current marker alone, so the markers must appear in order
    // and a "Hash:" line ahead of "AssetFileHash:" is passed over. For the lines "Hashes:",
    // "AssetFileHash:", "serializedVersion: 2", "Hash: abc" the result is "abc".
    if (XString::StringStartWith(line, kMarkers[marker], true)) {
      if (marker == 2) {
        std::string rest(line);
        for (size_t at; (at = rest.find("Hash:")) != std::string::npos;) rest.erase(at, 5);
        assetFileHash = std::string(Trim(rest));
        return true;
      }
      ++marker;
    }
    if (nl == std::string::npos) break;
    pos = nl + 1;
  }
  return true;
}
