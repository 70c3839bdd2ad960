/*
 * Describes the archive, version-record and helper-library classes to the script runtime, one
 * Wrap_ function per class, each a chain from BeginClass to End. Many members bind straight to the
 * C++ method; the free functions step in where a script call needs a write-path check, a choice by
 * argument count, or a conversion of bytes, text or lists. Those that write through a file path
 * ask Guard first and reach the real method only if it agrees, while the read wrappers pass
 * straight on. The version path they test lives in the object itself, so it is looked at again on
 * every call.
 */
#include "bindings/PakWraps.h"

#include <stdexcept>
#include <type_traits>

#include "core/script/ScriptClass.h"
#include "foundation/XLog.h"
#include "foundation/XPathGuard.h"
#include "foundation/XStream.h"
#include "pak/QVlibWrap.h"
#include "pak/XPakFile.h"
#include "pak/XPakFileHead.h"
#include "pak/XVersion.h"

using script::Ctor;

namespace bindings {

namespace {

using Opt = std::optional<std::string>;

// Every file a script makes the archive or version classes write is held to the writable
// folders fixed at start-up, whatever path a (downloaded) script hands in.
bool Guard(const char* who, const std::string& path) { return XPathGuard::Check(who, path).has_value(); }
// Resolves the path before the check, so that Guard judges the same file the method will use. With
// nil and a versionFilePath of "a/ver.txt" it gives "a/ver.txt"; with "b.txt" it gives "b.txt". A
// path that is present but empty counts as given and does not fall back.
std::string PathOr(const Opt& path, const std::string& fallback) { return path ? *path : fallback; }

// Byte buffers travel as script strings with their exact bytes; none gives nil.
Opt AsString(std::optional<XBytes> bytes) {
  // Absence and emptiness stay distinct: a missing buffer becomes nil, a buffer of zero bytes
  // becomes an empty string.
  if (!bytes) return std::nullopt;
  // Copied by range and not as a C string, so a zero byte does not end the text: the bytes 41 00
  // 42 arrive as a string of length 3.
  return std::string(bytes->begin(), bytes->end());
}

// ---- XVersion and its files. Members whose path is optional take it or leave it out; nil (or
// leaving it out) means the object's versionFilePath.
using V = XVersion;
using P = XPakVersion;
using A = XAppVersion;

// A pointer to a C++ method carries no default arguments, so the call without a path needs a
// function of its own. A refused path turns the call into a no-op, and with a void result the
// script gets no value that tells it so.
void CreatePakVersion0(P& v) {
  if (Guard("PakVer", v.versionFilePath)) v.CreatePakVersion();
}
// The optional itself is passed on, not the resolved path, which leaves the nil case to the
// method; PathOr only works out what Guard has to look at.
void CreatePakVersion1(P& v, const Opt& path) {
  if (Guard("PakVer", PathOr(path, v.versionFilePath))) v.CreatePakVersion(path);
}
// The && keeps the write from starting when the path is refused. The script sees false for a
// refusal just as for a write that returns false.
bool WritePakVersion0(P& v) { return Guard("PakVer", v.versionFilePath) && v.WritePakVersion(); }
bool WritePakVersion1(P& v, const Opt& path) {
  return Guard("PakVer", PathOr(path, v.versionFilePath)) && v.WritePakVersion(path);
}
// The read forms have no Guard because the folder rule concerns files being written.
bool ReadPakVersion0(P& v) { return v.ReadPakVersion(); }
bool ReadPakVersion1(P& v, const Opt& path) { return v.ReadPakVersion(path); }
// Either argument may be nil on its own and reaches the method as an empty optional, which differs
// from an empty text.
bool ReadPakVersion2(P& v, const Opt& path, const Opt& text) { return v.ReadPakVersion(path, text); }
bool ReadPakVersionBytes(P& v, const script::Bytes& bytes) { return v.ReadPakVersionBytes(bytes); }
// Takes no path argument, so the target is the object's own file and that is what gets checked;
// the other record is const.
bool RewritePakVersion(P& v, const P& that) {
  return Guard("PakVer", v.versionFilePath) && v.RewritePakVersion(that);
}
// The digit in the name counts the script's arguments: five values here, with the object's own
// path as the target, and a sixth for an explicit path in the next function.
bool UpdatePakVersion5(P& v, int32_t fileId, int32_t fileCnt, int32_t blockCount, int32_t partId,
                       const Opt& md5) {
  return Guard("PakVer", v.versionFilePath) && v.UpdatePakVersion(fileId, fileCnt, blockCount, partId, md5);
}
// The same path goes to Guard and to the update. A change that altered only one of them would let
// the check and the write refer to different files.
bool UpdatePakVersion6(P& v, int32_t fileId, int32_t fileCnt, int32_t blockCount, int32_t partId,
                       const Opt& md5, const Opt& path) {
  return Guard("PakVer", PathOr(path, v.versionFilePath)) &&
         v.UpdatePakVersion(fileId, fileCnt, blockCount, partId, md5, path);
}

// The app-version wrappers follow the pak ones step for step; the class and the tag handed to
// Guard differ. A change to the path rule has to be made in both groups.
void CreateAppVersion0(A& v) {
  if (Guard("AppVer", v.versionFilePath)) v.CreateAppVersion();
}
void CreateAppVersion1(A& v, const Opt& path) {
  if (Guard("AppVer", PathOr(path, v.versionFilePath))) v.CreateAppVersion(path);
}
bool WriteAppVersion0(A& v) { return Guard("AppVer", v.versionFilePath) && v.WriteAppVersion(); }
bool WriteAppVersion1(A& v, const Opt& path) {
  return Guard("AppVer", PathOr(path, v.versionFilePath)) && v.WriteAppVersion(path);
}
bool ReadAppVersion0(A& v) { return v.ReadAppVersion(); }
bool ReadAppVersion1(A& v, const Opt& path) { return v.ReadAppVersion(path); }
bool ReadAppVersion2(A& v, const Opt& path, const Opt& text) { return v.ReadAppVersion(path, text); }
bool ReadAppVersionBytes(A& v, const script::Bytes& bytes) { return v.ReadAppVersionBytes(bytes); }

// The records read a version text through the object (`ver:GetVerInt("3")`).
int32_t PakGetVerInt(JsonVersion_pak&, const Opt& v) { return JsonVersion_pak::GetVerInt(v); }
// The C++ function is static, but a colon call passes the object first. The unnamed parameter
// takes that object, so that "3" lands in v.
int32_t AppGetVerInt(JsonVersion_app&, const Opt& v) { return JsonVersion_app::GetVerInt(v); }
// The parsed record is moved to the heap under a shared pointer, so the script's handle can own
// it. A text that yields no record gives a null pointer.
std::shared_ptr<JsonVersion_app> LoadFromJson(const std::string& text) {
  auto loaded = JsonVersion_app::LoadFromJson(text);
  if (!loaded) return nullptr;
  return std::make_shared<JsonVersion_app>(std::move(*loaded));
}

// ---- XPakFile
using F = XPakFile;

// Guard wants a plain string, so an archive that has no path is presented to it as an empty one.
std::string PakPath(const F& pak) { return pak.GetPakFilePath().value_or(std::string()); }

// Only a read-write open is checked. With bReadWrite false the first test fails at once and Guard
// is not called, so an archive outside the writable folders can still be opened for reading.
bool OpenPakFile(F& pak, bool bReadWrite) {
  if (bReadWrite && !Guard("XPakFile", PakPath(pak))) return false;
  return pak.OpenPakFile(bReadWrite);
}
// This load takes the same read-write flag as OpenPakFile, so it has to apply the same rule;
// otherwise it would be a second way to a read-write archive without the check.
bool LoadPakFileHeadIndex(F& pak, bool bReadWrite) {
  if (bReadWrite && !Guard("XPakFile", PakPath(pak))) return false;
  return pak.LoadPakFileHeadIndex(bReadWrite);
}
// Checked for both values of bCreate, unlike the two functions above, where the flag decides
// whether Guard is asked.
bool BuildPakFile(F& pak, bool bCreate) {
  return Guard("XPakFile", PakPath(pak)) && pak.BuildPakFile(bCreate);
}
// The checked path is the destination. The archive itself is the source here, so its own path
// plays no part.
bool ExtractPakFileToLocal(F& pak, const std::string& localPath) {
  return Guard("XPakFile", localPath) && pak.ExtractPakFileToLocal(localPath);
}

// The next three functions give one script name three kinds of key: a bundle name, an index record
// or a number. All end in AsString, so a block that cannot be had reads as nil in each form.
Opt BlockByName(F& pak, const std::string& bundleName) { return AsString(pak.LoadPakBlockBytes(bundleName)); }
Opt BlockByIndex(F& pak, const F::IndexPtr& index) { return AsString(pak.LoadPakBlockBytes(index)); }
Opt BlockAt(F& pak, int32_t index) { return AsString(pak.LoadPakBlockBytes(index)); }
Opt ReadPakFileBytes(F& pak, int32_t readLen) { return AsString(pak.ReadPakFileBytes(readLen)); }

// A part file handed to a script is shared, so the archive dropping its list never frees it
// under the script's handle.
std::shared_ptr<F> FindPakExtra(F& pak, int32_t fileId) {
  // Starts out null, and the lookup's own result is not tested, so an id with no entry is reported
  // as a null pointer.
  std::shared_ptr<F> part;
  pak.GetPakExtraFiles().TryGetValue(fileId, part);
  return part;
}
// Only the parts are returned, without their ids, in a list of the script's own. Adding to or
// removing from that list does not reach the archive until it is assigned back, and
// SetPakExtraFiles must then work out the ids again.
std::vector<std::shared_ptr<F>> PakExtraFiles(F* pak) { return pak->GetPakExtraFiles().GetValueList(); }
// A part is found by the file id its index records name, which a part whose head was read
// carries itself; one not read yet takes its place in the list (the archive lists its parts by
// number).
void SetPakExtraFiles(F* pak, std::vector<std::shared_ptr<F>> parts) {
  // The new list is completed before it is handed over, so it replaces the old one as a whole; a
  // part left out by the script is no longer listed.
  XKeyValueList<int32_t, std::shared_ptr<F>> list;
  // Takes the parts {id 2, nil, id 0} to the keys 2 and 3: the first keeps its own id, the nil is
  // skipped, and the third falls back to its place. The nil still counts as a place, so later
  // parts do not move up.
  for (size_t i = 0; i < parts.size(); ++i) {
    if (!parts[i]) continue;
    // Places count from one, so an unread part at i = 0 is filed under 1. Zero means that no id
    // has been read yet and must not become a key.
    list.Add(parts[i]->pakFileId != 0 ? parts[i]->pakFileId : static_cast<int32_t>(i + 1), parts[i]);
  }
  pak->SetPakExtraFiles(std::move(list));
}

// The table lives inside the archive: the handle shares the archive's ownership.
std::shared_ptr<F::IndexTable> GetIndexHashTable(const std::shared_ptr<F>& pak) {
  // Tested first because the next line reads through the pointer.
  if (!pak) throw std::runtime_error("attempt to index GetIndexHashTable on a nil value");
  // The aliasing constructor shares the count of pak but points at the table. The archive thus
  // stays alive as long as a script holds the table, and the table is never deleted on its own.
  return std::shared_ptr<F::IndexTable>(pak, &pak->GetIndexHashTable());
}

// A script's own copy of a class constant, read and written as a static variable.
template <auto kConstant>
struct ScriptCopy {
  using C = std::remove_cvref_t<decltype(*kConstant)>;
  using T = std::conditional_t<std::is_same_v<C, const char*>, std::string, C>;
  // Each constant's address makes its own instantiation and so its own value, which starts from
  // the constant. A const char* constant is kept as std::string, so the copy owns whatever text a
  // script assigns.
  static inline T value = *kConstant;
  static T Get() { return value; }
  // Changes the copy alone: after a script sets FILE_VERSION, it reads back its own number while
  // H::FILE_VERSION in C++ is unchanged.
  static void Set(T v) { value = std::move(v); }
};

}  // namespace

// Every function here binds directly, with no adapter in between.
void Wrap_QVlibDLL(script::Registrar& r) {
  using Q = QVlibDLL;
  r.BeginClass<Q>("QVlibDLL")
      .Func<&Q::Test>("Test")
      .Func<&Q::InitQVlibDDL>("InitQVlibDDL")
      .Func<&Q::MemoryPoolHeapCount>("MemoryPoolHeapCount")
      .Func<&Q::MemoryPoolHeapAdd>("MemoryPoolHeapAdd")
      .Func<&Q::MemoryPoolInit>("MemoryPoolInit")
      .Func<&Q::MemoryPoolStatus>("MemoryPoolStatus")
      .New<Ctor<>>()
      .End();
}

// GetVerInt is bound through PakGetVerInt because of the object in front of its argument. The
// fields bind directly, so what a script assigns is not checked here.
void Wrap_JsonVersion_pak(script::Registrar& r) {
  using J = JsonVersion_pak;
  r.BeginClass<J, XJsonObj>("JsonVersion_pak")
      .Func<&J::ResetVersion>("ResetVersion")
      .Func<&J::CopyFrom>("CopyFrom")
      .Func<&J::SetBuildTime>("SetBuildTime")
      .Func<&J::AddBuildVersion>("AddBuildVersion")
      .Func<&PakGetVerInt>("GetVerInt")
      .Func<&J::FormatVersion>("FormatVersion")
      .Func<&J::FormatFullVersion>("FormatFullVersion")
      .New<Ctor<>>()
      .Var<&J::major>("major")
      .Var<&J::minor>("minor")
      .Var<&J::build>("build")
      .Var<&J::revision>("revision")
      .Var<&J::time>("time")
      .End();
}

// Differs from the pak record in having a code field and a LoadFromJson, and no CopyFrom.
void Wrap_JsonVersion_app(script::Registrar& r) {
  using J = JsonVersion_app;
  r.BeginClass<J, XJsonObj>("JsonVersion_app")
      .Func<&LoadFromJson>("LoadFromJson")
      .Choice<&J::ResetVersion>("ResetVersion")
      .Func<&J::SetBuildTime>("SetBuildTime")
      .Func<&J::AddBuildVersion>("AddBuildVersion")
      .Func<&AppGetVerInt>("GetVerInt")
      .Func<&J::FormatVersion>("FormatVersion")
      .Func<&J::FormatFullVersion>("FormatFullVersion")
      .New<Ctor<>>()
      .Var<&J::major>("major")
      .Var<&J::minor>("minor")
      .Var<&J::build>("build")
      .Var<&J::revision>("revision")
      .Var<&J::code>("code")
      .Var<&J::time>("time")
      .End();
}

// Functions listed together under one name are told apart by the call's arguments, for example
// none, one or two for ReadPakVersion. A new optional parameter in C++ therefore needs another
// wrapper in that list before scripts can use it.
void Wrap_XPakVersion(script::Registrar& r) {
  r.BeginClass<P, V>("XPakVersion")
      .Func<&P::IsThisPakPart>("IsThisPakPart")
      .Func<&P::IsSamePak>("IsSamePak")
      .Func<&P::CopyPakVersion>("CopyPakVersion")
      .Func<&RewritePakVersion>("RewritePakVersion")
      .Func<&P::WritePakVersionStream>("WritePakVersionStream")
      .Func<&P::ReadPakVersionStream>("ReadPakVersionStream")
      .Func<&CreatePakVersion0, &CreatePakVersion1>("CreatePakVersion")
      .Func<&WritePakVersion0, &WritePakVersion1>("WritePakVersion")
      .Func<&ReadPakVersionBytes>("ReadPakVersionBytes")
      .Func<&ReadPakVersion0, &ReadPakVersion1, &ReadPakVersion2>("ReadPakVersion")
      .Func<&P::AddPakVersion>("AddPakVersion")
      .Func<&P::SetBuildTime>("SetBuildTime")
      .Func<&UpdatePakVersion5, &UpdatePakVersion6>("UpdatePakVersion")
      .New<Ctor<>, Ctor<std::string>>()
      .Var<&P::pakFileId>("pakFileId")
      .Var<&P::pakFileCnt>("pakFileCnt")
      .Var<&P::pakBlockCnt>("pakBlockCnt")
      .Var<&P::pakPartId>("pakPartId")
      .Var<&P::pakMd5>("pakMd5")
      .End();
}

// OpenPakFile, LoadPakFileHeadIndex, BuildPakFile and ExtractPakFileToLocal must stay bound to the
// local wrappers, since binding the methods of F directly would skip the folder check.
// mPakExtraFiles is a getter and setter pair: reading gives a list of the parts, assigning files
// them under their ids again.
void Wrap_XPakFile(script::Registrar& r) {
  // The index records, the name hashes and the lookup table are not script-visible classes:
  // members handing them over give scripts opaque values (nil when there is none).
  r.BeginClass<F, XPakFileHead>("XPakFile")
      .Func<&F::GetPakFilePath>("GetPakFilePath")
      .Func<&GetIndexHashTable>("GetIndexHashTable")
      .Func<&F::DestroyPakFile>("DestroyPakFile")
      .Func<&F::IsSamePakFile>("IsSamePakFile")
      .Func<&F::GetAllPakFilePaths>("GetAllPakFilePaths")
      .Func<&F::CreatePakExtraList>("CreatePakExtraList")
      .Func<&FindPakExtra>("FindPakExtra")
      .Func<&F::LoadPakExtraHeadIndex>("LoadPakExtraHeadIndex")
      .Func<&F::LoadPakMainHeadIndex>("LoadPakMainHeadIndex")
      .Func<&F::ReadPakFileHead>("ReadPakFileHead")
      .Func<&F::LoadLocalPakFileHead>("LoadLocalPakFileHead")
      .Func<&LoadPakFileHeadIndex>("LoadPakFileHeadIndex")
      .Func<&F::IsPakIndexExist>("IsPakIndexExist")
      .Func<&F::FindPakIndex>("FindPakIndex")
      .Func<&F::ReadPakFileIndex>("ReadPakFileIndex")
      .Func<&BlockByName, &BlockByIndex, &BlockAt>("LoadPakBlockBytes")
      .Func<&OpenPakFile>("OpenPakFile")
      .Func<&F::SeekPakFile>("SeekPakFile")
      .Func<&F::GetPakFileLength>("GetPakFileLength")
      .Func<&ReadPakFileBytes>("ReadPakFileBytes")
      .Func<&ExtractPakFileToLocal>("ExtractPakFileToLocal")
      .Func<&BuildPakFile>("BuildPakFile")
      .Func<&F::FlushPakFileHead>("FlushPakFileHead")
      .Func<&F::WriteFakeBytes>("WriteFakeBytes")
      .Func<&F::LocalWritePakIndex>("LocalWritePakIndex")
      .Func<&F::LocalAppendPakBlock>("LocalAppendPakBlock")
      .Func<&F::FormatPakExtraPath>("FormatPakExtraPath")
      .New<Ctor<>, Ctor<std::string, bool>>()
      .Var<&PakExtraFiles, &SetPakExtraFiles>("mPakExtraFiles")
      .Var<&F::XPAK_INDEX_FLAG_NONE>("XPAK_INDEX_FLAG_NONE")
      .Var<&F::XPAK_INDEX_FLAG_DELETE>("XPAK_INDEX_FLAG_DELETE")
      .Var<&F::XPAK_INDEX_COUNT_RESERVED>("XPAK_INDEX_COUNT_RESERVED")
      .Var<&F::XPAK_FILE_ID_FIRST>("XPAK_FILE_ID_FIRST")
      .Var<&F::XPAK_FILE_ID_SECOND>("XPAK_FILE_ID_SECOND")
      .Var<&F::XPAK_INDEX_EXIST_NONE>("XPAK_INDEX_EXIST_NONE")
      .Var<&F::XPAK_INDEX_EXIST_IN_FILE>("XPAK_INDEX_EXIST_IN_FILE")
      .Var<&F::XPAK_INDEX_EXIST_IN_LIST>("XPAK_INDEX_EXIST_IN_LIST")
      .End();
}

// The shared version fields are not repeated here; they are listed under the parent class named in
// BeginClass.
void Wrap_XAppVersion(script::Registrar& r) {
  r.BeginClass<A, V>("XAppVersion")
      .Func<&CreateAppVersion0, &CreateAppVersion1>("CreateAppVersion")
      .Func<&WriteAppVersion0, &WriteAppVersion1>("WriteAppVersion")
      .Func<&ReadAppVersionBytes>("ReadAppVersionBytes")
      .Func<&ReadAppVersion0, &ReadAppVersion1, &ReadAppVersion2>("ReadAppVersion")
      .New<Ctor<>, Ctor<std::string>>()
      .End();
}

// Scripts can assign versionFilePath at any time, which is why the write wrappers check it at each
// call and not once at construction.
void Wrap_XVersion(script::Registrar& r) {
  r.BeginClass<V>("XVersion")
      .Func<&V::GetVersionFilePath>("GetVersionFilePath")
      .Func<&V::SetVersionFilePath>("SetVersionFilePath")
      .Func<&V::GetBuildTime>("GetBuildTime")
      .Func<&V::FormatVersionCode>("FormatVersionCode")
      .Func<&V::FormatVersion>("FormatVersion")
      .Func<&V::FormatFullVersion>("FormatFullVersion")
      .Func<&V::FormatVersionString>("FormatVersionString")
      .Func<&V::IsSameVersionString>("IsSameVersionString")
      .Func<&V::FillVersionByString>("FillVersionByString")
      .Func<&V::IsSameVersion>("IsSameVersion")
      .New<Ctor<>>()
      .Var<&V::versionString>("versionString")
      .Var<&V::major>("major")
      .Var<&V::minor>("minor")
      .Var<&V::build>("build")
      .Var<&V::revision>("revision")
      .Var<&V::code>("code")
      .Var<&V::buildtimestamp>("buildtimestamp")
      .Var<&V::buildtime>("buildtime")
      .Var<&V::versionFilePath>("versionFilePath")
      .End();
}

// The lower-case fields belong to one head and bind directly, whereas the upper-case constants go
// through ScriptCopy or, for FILE_LOGO_POS, are passed by value.
void Wrap_XPakFileHead(script::Registrar& r) {
  using H = XPakFileHead;
  // The logos, the file version, the flags and the head length define the stored format: what
  // scripts set there stays in their own copies, since the archives written afterwards would
  // be unreadable otherwise.
  r.BeginClass<H, P>("XPakFileHead")
      .Func<&H::ReadFileLogo>("ReadFileLogo")
      .Func<&H::WritePakFileHead>("WritePakFileHead")
      .Func<&H::ReadPakFileHead>("ReadPakFileHead")
      .Func<&H::CopyPakFileHead>("CopyPakFileHead")
      .Func<&H::BuildPakVersion>("BuildPakVersion")
      .New<Ctor<>>()
      .Const("FILE_LOGO_POS", H::FILE_LOGO_POS)
      .Var<&H::fileLogo>("fileLogo")
      .Var<&H::fileVersion>("fileVersion")
      .Var<&H::fileFlag>("fileFlag")
      .Var<&H::osLogo>("osLogo")
      .Var<&H::indexOffset>("indexOffset")
      .Var<&H::indexCount>("indexCount")
      .Var<&H::dataOffset>("dataOffset")
      .Var<&H::dataLength>("dataLength")
      .Var<&ScriptCopy<&H::FILE_LOGO>::Get, &ScriptCopy<&H::FILE_LOGO>::Set>("FILE_LOGO")
      .Var<&ScriptCopy<&H::FILE_LOGO_WORK>::Get, &ScriptCopy<&H::FILE_LOGO_WORK>::Set>("FILE_LOGO_WORK")
      .Var<&ScriptCopy<&H::FILE_VERSION>::Get, &ScriptCopy<&H::FILE_VERSION>::Set>("FILE_VERSION")
      .Var<&ScriptCopy<&H::OS_LOGO_SIZE>::Get, &ScriptCopy<&H::OS_LOGO_SIZE>::Set>("OS_LOGO_SIZE")
      .Var<&ScriptCopy<&H::XPAK_FILE_FLAG_NORMAL>::Get, &ScriptCopy<&H::XPAK_FILE_FLAG_NORMAL>::Set>(
          "XPAK_FILE_FLAG_NORMAL")
      .Var<&ScriptCopy<&H::XPAK_FILE_FLAG_LZMA>::Get, &ScriptCopy<&H::XPAK_FILE_FLAG_LZMA>::Set>(
          "XPAK_FILE_FLAG_LZMA")
      .Var<&ScriptCopy<&H::XPAK_FILE_HEAD_LENGTH>::Get, &ScriptCopy<&H::XPAK_FILE_HEAD_LENGTH>::Set>(
          "XPAK_FILE_HEAD_LENGTH")
      .End();
}

}  // namespace bindings
