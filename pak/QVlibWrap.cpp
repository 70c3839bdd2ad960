/*
 * Calls the native library qvlib through entry points looked up by name, so another set of
 * functions can be put behind the same calls. Each raw wrapper passes an Entry to Resolve, which
 * takes the cached address or asks the current resolver for it, then calls it with the matching
 * qvlib function type. The facades further down go through these wrappers and add size limits,
 * conversion to strings and vectors, and the return of library memory through FreePtr or
 * DeletePtr. The resolver and the address cache are shared by all threads and kept in atomics,
 * without a lock.
 */
#include "pak/QVlibWrap.h"

#include <array>
#include <atomic>
#include <cstring>
#include <stdexcept>

#include "foundation/XLog.h"
#include "platform/qvlib/QVlib.h"

namespace {

// The values index both kNames and gAddresses, so a new entry goes before kEntryCount and its name
// to the same position in kNames.
enum Entry : int {
  kTest, kMemoryPoolHeapCount, kMemoryPoolInit, kMemoryPoolHeapAdd, kMemoryPoolStatus, kDeletePtr, kFreePtr,
  kFileOpen, kFileClose, kFileSeek, kFileGetLength, kFileReadBytes, kFileReadAllBytes, kFileExist,
  kBufferCompressLZMA, kBufferDecompressLZMA, kProcessExitByID, kProcessCreate, kProcessFindExist, kEntryCount
};

// The order must match Entry: kFileOpen is 7 and picks "_FileOpen". The size comes from
// kEntryCount, so a forgotten name still compiles and leaves a null pointer at the end.
constexpr std::array<const char*, kEntryCount> kNames = {
    "_test", "_MemoryPoolHeapCount", "_MemoryPoolInit", "_MemoryPoolHeapAdd", "_MemoryPoolStatus", "_DeletePtr",
    "_FreePtr", "_FileOpen", "_FileClose", "_FileSeek", "_FileGetLength", "_FileReadBytes", "_FileReadAllBytes",
    "_FileExist", "_BufferCompressLZMA", "_BufferDecompressLZMA", "_ProcessExitByID", "_ProcessCreate",
    "_ProcessFindExist"};

std::atomic<QVlibWrap::Resolver> gResolver{&QVlibResolve};
// A null slot means "not resolved yet"; Resolve fills it and SetResolver empties it.
std::array<std::atomic<void*>, kEntryCount> gAddresses{};

// Fn must be the exact pointer type of the entry, because the cast from void* checks nothing; the
// wrappers derive it with decltype from the qvlib declaration. Two threads that both find a null
// slot both ask the resolver and store their answer. A failed lookup throws before the store, so
// the next call tries again.
template <class Fn>
Fn Resolve(Entry e) {
  void* address = gAddresses[e].load(std::memory_order_acquire);
  if (address == nullptr) {
    QVlibWrap::Resolver resolver = gResolver.load(std::memory_order_acquire);
    address = resolver ? resolver(kNames[e]) : nullptr;
    if (address == nullptr) throw std::runtime_error(std::string("qvlib entry point not found | ") + kNames[e]);
    gAddresses[e].store(address, std::memory_order_release);
  }
  return reinterpret_cast<Fn>(address);
}

}  // namespace

void QVlibWrap::SetResolver(Resolver resolver) {
  gResolver.store(resolver ? resolver : &QVlibResolve, std::memory_order_release);
  // Emptied only after the new resolver is stored: a call that finds an emptied slot then looks
  // its name up in the new resolver and not in the old one.
  for (auto& a : gAddresses) a.store(nullptr, std::memory_order_release);
}

int32_t QVlibWrap::_test(int32_t a, int32_t b) { return Resolve<decltype(&qvlib_test)>(kTest)(a, b); }
int32_t QVlibWrap::_MemoryPoolHeapCount() {
  return Resolve<decltype(&qvlib_MemoryPoolHeapCount)>(kMemoryPoolHeapCount)();
}
void QVlibWrap::_MemoryPoolInit(int32_t heapCount) {
  Resolve<decltype(&qvlib_MemoryPoolInit)>(kMemoryPoolInit)(heapCount);
}
void QVlibWrap::_MemoryPoolHeapAdd(int32_t blockSize, int32_t blockMin) {
  Resolve<decltype(&qvlib_MemoryPoolHeapAdd)>(kMemoryPoolHeapAdd)(blockSize, blockMin);
}
uint64_t QVlibWrap::_MemoryPoolStatus(void*& classPtr, void*& bytesPtr, int32_t& bytesLen) {
  return Resolve<decltype(&qvlib_MemoryPoolStatus)>(kMemoryPoolStatus)(&classPtr, &bytesPtr, &bytesLen);
}
void QVlibWrap::_DeletePtr(void* ptr) { Resolve<decltype(&qvlib_DeletePtr)>(kDeletePtr)(ptr); }
void QVlibWrap::_FreePtr(void* ptr) { Resolve<decltype(&qvlib_FreePtr)>(kFreePtr)(ptr); }
int32_t QVlibWrap::_FileOpen(const std::string& filePath, uint32_t openFlag, uint32_t ndkOpenFlag, void*& filePtr) {
  return Resolve<decltype(&qvlib_FileOpen)>(kFileOpen)(filePath.c_str(), openFlag, ndkOpenFlag, &filePtr);
}
void QVlibWrap::_FileClose(void* filePtr) { Resolve<decltype(&qvlib_FileClose)>(kFileClose)(filePtr); }
void QVlibWrap::_FileSeek(void* filePtr, int64_t offset, int32_t from) {
  Resolve<decltype(&qvlib_FileSeek)>(kFileSeek)(filePtr, offset, from);
}
uint64_t QVlibWrap::_FileGetLength(void* filePtr) {
  return Resolve<decltype(&qvlib_FileGetLength)>(kFileGetLength)(filePtr);
}
int32_t QVlibWrap::_FileReadBytes(void* filePtr, int32_t readLen, void*& bytesPtr) {
  return Resolve<decltype(&qvlib_FileReadBytes)>(kFileReadBytes)(filePtr, readLen, &bytesPtr);
}
int32_t QVlibWrap::_FileReadAllBytes(const std::string& filePath, void*& bytesPtr, int32_t& bytesLen) {
  return Resolve<decltype(&qvlib_FileReadAllBytes)>(kFileReadAllBytes)(filePath.c_str(), &bytesPtr, &bytesLen);
}
int32_t QVlibWrap::_FileExist(const std::string& filePath, int32_t bInApk) {
  return Resolve<decltype(&qvlib_FileExist)>(kFileExist)(filePath.c_str(), bInApk);
}
int32_t QVlibWrap::_BufferCompressLZMA(int32_t compressLv, const void* inBytesPtr, int32_t inBytesLen,
                                       void*& outBytesPtr, int32_t& outBytesLen) {
  return Resolve<decltype(&qvlib_BufferCompressLZMA)>(kBufferCompressLZMA)(compressLv, inBytesPtr, inBytesLen,
                                                                           &outBytesPtr, &outBytesLen);
}
int32_t QVlibWrap::_BufferDecompressLZMA(const void* inBytesPtr, int32_t inBytesLen, void*& outBytesPtr,
                                         int32_t& outBytesLen) {
  return Resolve<decltype(&qvlib_BufferDecompressLZMA)>(kBufferDecompressLZMA)(inBytesPtr, inBytesLen, &outBytesPtr,
                                                                               &outBytesLen);
}
void QVlibWrap::_ProcessExitByID(uint32_t pid) {
  Resolve<decltype(&qvlib_ProcessExitByID)>(kProcessExitByID)(pid);
}
uint32_t QVlibWrap::_ProcessCreate(const std::string& command) {
  return Resolve<decltype(&qvlib_ProcessCreate)>(kProcessCreate)(command.c_str());
}
uint32_t QVlibWrap::_ProcessFindExist(const std::string& procName, int32_t bExitExtra) {
  return Resolve<decltype(&qvlib_ProcessFindExist)>(kProcessFindExist)(procName.c_str(), bExitExtra);
}

// ---- QVlibDLL ----

int32_t QVlibDLL::Test(int32_t a, int32_t b) { return QVlibWrap::test(a, b); }

// Can be called repeatedly: once the pool reports a heap, the call returns without adding the two
// sizes again.
void QVlibDLL::InitQVlibDDL() {
  if (QVlibWrap::MemoryPoolHeapCount() > 0) return;
  QVlibWrap::MemoryPoolHeapAdd(4096, 0);
  QVlibWrap::MemoryPoolHeapAdd(16384, 0);
}

int32_t QVlibDLL::MemoryPoolHeapCount() { return QVlibWrap::MemoryPoolHeapCount(); }
void QVlibDLL::MemoryPoolHeapAdd(int32_t blockSize, int32_t blockMin) {
  QVlibWrap::MemoryPoolHeapAdd(blockSize, blockMin);
}
void QVlibDLL::MemoryPoolInit(int32_t heapCount) { QVlibWrap::MemoryPoolInit(heapCount); }

std::string QVlibDLL::MemoryPoolStatus() {
  void* classPtr = nullptr;
  void* bytesPtr = nullptr;
  int32_t bytesLen = 0;
  QVlibWrap::MemoryPoolStatus(classPtr, bytesPtr, bytesLen);
  std::string text;
  // The length is given because the bytes need not end in a zero. A null pointer or a length below
  // 1 leaves the text empty, and it is still logged and returned.
  if (bytesLen >= 1 && bytesPtr != nullptr) text.assign(static_cast<const char*>(bytesPtr), bytesLen);
  // Comes after the copy, since bytesPtr is not used once classPtr has gone back to the library.
  QVlibWrap::DeletePtr(classPtr);
  XLog::LogWarning(text);
  return text;
}

// ---- QVlibLZMA ----

namespace {

// Moves a library buffer into a vector and hands the buffer back to the library.
XBytes TakeBuffer(void* ptr, int32_t len) {
  XBytes out;
  if (ptr != nullptr && len > 0) out.assign(static_cast<const uint8_t*>(ptr), static_cast<const uint8_t*>(ptr) + len);
  QVlibWrap::FreePtr(ptr);
  return out;
}

}  // namespace

// Level and bytes go to the library as they are; the caller's buffer is replaced only after
// success, so a false return leaves it untouched.
bool QVlibLZMA::CompressBuffer(XBytes& bufferBytes, int32_t compressLv) {
  void* out = nullptr;
  int32_t outLen = 0;
  // The library takes an int32 length, so the size is tested first: 2147483648 bytes would turn
  // negative in the cast. The || then skips the library call, and out is still null when it
  // reaches FreePtr.
  if (bufferBytes.size() > static_cast<size_t>(INT32_MAX) ||
      !QVlibWrap::BufferCompressLZMA(compressLv, bufferBytes.data(), static_cast<int32_t>(bufferBytes.size()), out,
                                     outLen)) {
    QVlibWrap::FreePtr(out);
    XLog::LogError("_Buffer CompressLZMA failed");
    return false;
  }
  bufferBytes = TakeBuffer(out, outLen);
  return true;
}

// The span looks into bufferBytes itself, so the result is gathered in a separate vector and moved
// in once decompression has succeeded.
bool QVlibLZMA::DecompressBuffer(XBytes& bufferBytes) {
  XBytes plain;
  if (!DecompressBuffer(std::span<const uint8_t>(bufferBytes), plain)) return false;
  bufferBytes = std::move(plain);
  return true;
}

// outBytes is assigned only on success. A successful call that reports no bytes gives an empty
// vector and still returns true.
bool QVlibLZMA::DecompressBuffer(std::span<const uint8_t> inBytes, XBytes& outBytes) {
  void* out = nullptr;
  int32_t outLen = 0;
  if (inBytes.size() > static_cast<size_t>(INT32_MAX) ||
      !QVlibWrap::BufferDecompressLZMA(inBytes.data(), static_cast<int32_t>(inBytes.size()), out, outLen)) {
    QVlibWrap::FreePtr(out);
    XLog::LogError("_Buffer DecompressLZMA failed");
    return false;
  }
  outBytes = TakeBuffer(out, outLen);
  return true;
}

// ---- QVlibProcess ----

void QVlibProcess::ProcessExitByID(uint32_t pid) {
  // 0 is what ProcessCreate returns when starting failed, so such a result can be passed on here
  // without effect.
  if (pid == 0) return;
  QVlibWrap::ProcessExitByID(pid);
}

uint32_t QVlibProcess::ProcessCreate(const std::string& command) { return QVlibWrap::ProcessCreate(command); }

uint32_t QVlibProcess::ProcessFindExist(const std::string& procName, bool bExitExtra) {
  return QVlibWrap::ProcessFindExist(procName, bExitExtra ? 1 : 0);
}
