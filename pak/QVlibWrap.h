#pragma once
// The bridge to the native helper library qvlib: its entry points resolved by name at first call,
// and the thin facades the client and the scripts use (test call and memory pool, LZMA buffers,
// process control). Files read through the library are QVlibFile (pak/QVlibFile.h).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

using XBytes = std::vector<uint8_t>;

class QVlibWrap {
 public:
  // Looks an entry point up by name ("_test", ...). The default is qvlib's own symbol table; tests
  // install a library of their own. Installing one forgets every address resolved so far.
  using Resolver = void* (*)(const char* name);
  static void SetResolver(Resolver resolver);

  // The entry points. Each resolves once, at its first call; a missing library or entry point
  // raises std::runtime_error to the caller. "bool" results are int32 (0 false).
  static int32_t _test(int32_t a, int32_t b);
  static int32_t _MemoryPoolHeapCount();
  static void _MemoryPoolInit(int32_t heapCount);
  static void _MemoryPoolHeapAdd(int32_t blockSize, int32_t blockMin);
  static uint64_t _MemoryPoolStatus(void*& classPtr, void*& bytesPtr, int32_t& bytesLen);
  static void _DeletePtr(void* ptr);
  static void _FreePtr(void* ptr);
  static int32_t _FileOpen(const std::string& filePath, uint32_t openFlag, uint32_t ndkOpenFlag, void*& filePtr);
  static void _FileClose(void* filePtr);
  static void _FileSeek(void* filePtr, int64_t offset, int32_t from);
  static uint64_t _FileGetLength(void* filePtr);
  static int32_t _FileReadBytes(void* filePtr, int32_t readLen, void*& bytesPtr);
  static int32_t _FileReadAllBytes(const std::string& filePath, void*& bytesPtr, int32_t& bytesLen);
  static int32_t _FileExist(const std::string& filePath, int32_t bInApk);
  static int32_t _BufferCompressLZMA(int32_t compressLv, const void* inBytesPtr, int32_t inBytesLen,
                                     void*& outBytesPtr, int32_t& outBytesLen);
  static int32_t _BufferDecompressLZMA(const void* inBytesPtr, int32_t inBytesLen, void*& outBytesPtr,
                                       int32_t& outBytesLen);
  static void _ProcessExitByID(uint32_t pid);
  static uint32_t _ProcessCreate(const std::string& command);
  static uint32_t _ProcessFindExist(const std::string& procName, int32_t bExitExtra);

  // Forwarders under the names without the underscore.
  static int32_t test(int32_t a, int32_t b) { return _test(a, b); }
  static int32_t MemoryPoolHeapCount() { return _MemoryPoolHeapCount(); }
  static void MemoryPoolInit(int32_t heapCount) { _MemoryPoolInit(heapCount); }
  static void MemoryPoolHeapAdd(int32_t blockSize, int32_t blockMin) { _MemoryPoolHeapAdd(blockSize, blockMin); }
  static uint64_t MemoryPoolStatus(void*& classPtr, void*& bytesPtr, int32_t& bytesLen) {
    return _MemoryPoolStatus(classPtr, bytesPtr, bytesLen);
  }
  static void DeletePtr(void* ptr) { _DeletePtr(ptr); }
  static void FreePtr(void* ptr) { _FreePtr(ptr); }
  static int32_t FileOpen(const std::string& filePath, uint32_t openFlag, uint32_t ndkOpenFlag, void*& filePtr) {
    return _FileOpen(filePath, openFlag, ndkOpenFlag, filePtr);
  }
  static void FileClose(void* filePtr) { _FileClose(filePtr); }
  static void FileSeek(void* filePtr, int64_t offset, int32_t from) { _FileSeek(filePtr, offset, from); }
  static uint64_t FileGetLength(void* filePtr) { return _FileGetLength(filePtr); }
  static int32_t FileReadBytes(void* filePtr, int32_t readLen, void*& bytesPtr) {
    return _FileReadBytes(filePtr, readLen, bytesPtr);
  }
  static int32_t FileReadAllBytes(const std::string& filePath, void*& bytesPtr, int32_t& bytesLen) {
    return _FileReadAllBytes(filePath, bytesPtr, bytesLen);
  }
  static int32_t FileExist(const std::string& filePath, int32_t bInApk) { return _FileExist(filePath, bInApk); }
  static int32_t BufferCompressLZMA(int32_t compressLv, const void* inBytesPtr, int32_t inBytesLen,
                                    void*& outBytesPtr, int32_t& outBytesLen) {
    return _BufferCompressLZMA(compressLv, inBytesPtr, inBytesLen, outBytesPtr, outBytesLen);
  }
  static int32_t BufferDecompressLZMA(const void* inBytesPtr, int32_t inBytesLen, void*& outBytesPtr,
                                      int32_t& outBytesLen) {
    return _BufferDecompressLZMA(inBytesPtr, inBytesLen, outBytesPtr, outBytesLen);
  }
  static void ProcessExitByID(uint32_t pid) { _ProcessExitByID(pid); }
  static uint32_t ProcessCreate(const std::string& command) { return _ProcessCreate(command); }
  static uint32_t ProcessFindExist(const std::string& procName, int32_t bExitExtra) {
    return _ProcessFindExist(procName, bExitExtra);
  }
};

// The scripts' facade for the test call and the memory pool.
class QVlibDLL {
 public:
  static int32_t Test(int32_t a, int32_t b);
  // Sets the pool up with a 4096- and a 16384-byte heap unless it has heaps already.
  static void InitQVlibDDL();
  static int32_t MemoryPoolHeapCount();
  static void MemoryPoolHeapAdd(int32_t blockSize, int32_t blockMin);
  static void MemoryPoolInit(int32_t heapCount);
  // The pool's status text, also logged as a warning.
  static std::string MemoryPoolStatus();
};

class QVlibLZMA {
 public:
  // Replace the buffer by its compressed / plain form; on failure log and leave it as it was.
  static bool CompressBuffer(XBytes& bufferBytes, int32_t compressLv);
  static bool DecompressBuffer(XBytes& bufferBytes);
  // The same, reading the input where it lies (a block's data inside the block's bytes).
  static bool DecompressBuffer(std::span<const uint8_t> inBytes, XBytes& outBytes);
};

class QVlibProcess {
 public:
  static void ProcessExitByID(uint32_t pid);
  // `command` is the program path, a blank and the arguments; it is split into an argument vector,
  // never handed to a shell. 0 when starting failed.
  static uint32_t ProcessCreate(const std::string& command);
  static uint32_t ProcessFindExist(const std::string& procName, bool bExitExtra);
};
