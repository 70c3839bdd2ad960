#pragma once
// qvlib: the native helper library. Plain C entry points for files inside the application package,
// LZMA buffers, a small memory pool and process control. The client reaches them by name through
// QVlibResolve (as it would through the platform's symbol lookup) and never calls them directly.
//
// Conventions across the boundary: "bool" is an int32 (0 false), texts are zero-terminated UTF-8,
// every buffer handed out through an out pointer belongs to the caller until it passes it to
// qvlib_FreePtr, and the status object of qvlib_MemoryPoolStatus is released with qvlib_DeletePtr.

#include <cstdint>
#include <string>
#include <vector>

extern "C" {

int32_t qvlib_test(int32_t a, int32_t b);

int32_t qvlib_MemoryPoolHeapCount();
void qvlib_MemoryPoolInit(int32_t heapCount);
void qvlib_MemoryPoolHeapAdd(int32_t blockSize, int32_t blockMin);
uint64_t qvlib_MemoryPoolStatus(void** classPtr, void** bytesPtr, int32_t* bytesLen);
void qvlib_DeletePtr(void* ptr);
void qvlib_FreePtr(void* ptr);

int32_t qvlib_FileOpen(const char* filePath, uint32_t openFlag, uint32_t ndkOpenFlag, void** filePtr);
void qvlib_FileClose(void* filePtr);
void qvlib_FileSeek(void* filePtr, int64_t offset, int32_t from);
uint64_t qvlib_FileGetLength(void* filePtr);
int32_t qvlib_FileReadBytes(void* filePtr, int32_t readLen, void** bytesPtr);
int32_t qvlib_FileReadAllBytes(const char* filePath, void** bytesPtr, int32_t* bytesLen);
int32_t qvlib_FileExist(const char* filePath, int32_t bInApk);

int32_t qvlib_BufferCompressLZMA(int32_t compressLv, const void* inBytesPtr, int32_t inBytesLen, void** outBytesPtr,
                                 int32_t* outBytesLen);
int32_t qvlib_BufferDecompressLZMA(const void* inBytesPtr, int32_t inBytesLen, void** outBytesPtr,
                                   int32_t* outBytesLen);

void qvlib_ProcessExitByID(uint32_t pid);
uint32_t qvlib_ProcessCreate(const char* command);
uint32_t qvlib_ProcessFindExist(const char* procName, int32_t bExitExtra);

// The library's symbol table: the address of the entry point with the given name ("_test",
// "_FileOpen", ...), or null when there is none.
void* QVlibResolve(const char* name);
}

namespace qvlib {

// Where "assets/..." paths resolve: the application package (a zip file whose entries begin
// "assets/") or, on a platform without one, a folder holding the packaged files. Unset (empty):
// the engine's application package.
void SetPackagePath(const std::string& path);
std::string GetPackagePath();

// The words of a command line: blanks separate them, double quotes group them (and are dropped).
std::vector<std::string> SplitCommandWords(const std::string& command);
// Ascending process ids of the current user's processes (this one excluded) whose executable's
// file name equals the file name of `name`.
std::vector<int> FindUserProcesses(const std::string& name);

// Compressed buffers are the 8-byte little-endian plain length followed by an .lzma stream.
constexpr int kLzmaPrefix = 8;
// Decoding never needs more than this much memory (dictionary and state), whatever the header says.
constexpr uint64_t kLzmaDecoderMemLimit = 128ull << 20;
// Largest plain buffer a compressed one may expand to.
constexpr uint64_t kLzmaPlainLimit = 256ull << 20;

}  // namespace qvlib
