/*
 * Exposes the foundation layer to Lua scripts: engine constants, files, logging, MD5, time,
 * streams and math. A Wrap function takes a Registrar, opens a script class, chains its members
 * onto it and closes it with End. Where a C++ signature does not suit a script call, because of
 * default arguments, overloads, spans or a needed path check, a small adapter in the unnamed
 * namespace is registered in its place. The Traits specialisations at the top turn ordered text
 * lists and date values into Lua tables. Scripts can also read and replace one string list that is
 * held here.
 */
#include "bindings/FoundationWraps.h"

#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <utility>
#include <variant>
#include <vector>

#include "core/script/ScriptClass.h"
#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/ui/Image.h"
#include "engine/Mesh.h"
#include "engine/Physics.h"
#include "engine/RectTransform.h"
#include "engine/RenderTexture.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/Transform.h"
#include "foundation/XEngineConst.h"
#include "foundation/XFileUtil.h"
#include "foundation/XJsonUtil.h"
#include "foundation/XLog.h"
#include "foundation/XMath.h"
#include "foundation/XMd5.h"
#include "foundation/XPathGuard.h"
#include "foundation/XStream.h"
#include "foundation/XTime.h"
#include "foundation/XUtility.h"

using script::Ctor;
using script::Overload;

namespace script {
// An ordered text table reads as a script table (key -> value); a script table fills one.
template <>
struct Traits<XKeyValueList<std::string, std::string>> {
  using List = XKeyValueList<std::string, std::string>;
  // Nil passes as well as a table, in step with Check, which turns nil into an empty list.
  static bool Is(lua_State* L, int idx) { return lua_istable(L, idx) || lua_isnil(L, idx); }
  // Walks the table with lua_next and copies each pair into a new list. The order of the entries
  // is whatever lua_next yields, which Lua leaves unspecified, so a script table cannot carry an
  // order into the list. idx has to be an absolute position: the pushes below would make a
  // negative one point at something else.
  static List Check(lua_State* L, int idx) {
    List out;
    if (lua_isnoneornil(L, idx)) return out;
    // This call must not return, because lua_next below needs a real table at idx.
    if (!lua_istable(L, idx)) detail::ThrowType(L, idx, "table");
    // A nil key asks lua_next for the first entry; after that, each key left on the stack leads to
    // the next one.
    lua_pushnil(L);
    while (lua_next(L, idx) != 0) {
      // lua_next leaves the key at -2 and the value at -1. Both go through the string Traits, so a
      // key or value which that Check does not accept ends the conversion here.
      out.Add(Traits<std::string>::Check(L, -2), Traits<std::string>::Check(L, -1));
      // Drops the value only. The key has to stay on top for the next lua_next call, which pops it
      // and, at the end of the table, pushes nothing, so the stack ends as it began.
      lua_pop(L, 1);
    }
    return out;
  }
  // Leaves one new table on the stack. The position of an entry in the list is not stored, and if
  // a key occurs twice the later value replaces the earlier one: a=1, b=2, a=3 becomes {a=3, b=2}.
  static void Push(lua_State* L, const List& v) {
    // No array slots and Count() hash slots are reserved, so filling the table need not grow it
    // step by step.
    lua_createtable(L, 0, v.Count());
    for (int32_t i = 0; i < v.Count(); ++i) {
      Traits<std::string>::Push(L, v.GetKeyList()[static_cast<size_t>(i)]);
      Traits<std::string>::Push(L, v.GetValueList()[static_cast<size_t>(i)]);
      // With key and value pushed, the table sits at -3. The call pops both, which puts the table
      // back on top for the next round. A raw set is enough since the new table has no metatable.
      lua_rawset(L, -3);
    }
  }
};
// A calendar value reads as {Year, Month, Day, Hour, Minute, Second, Ticks}.
template <>
struct Traits<XDateTime> {
  // Only Push is defined here, so this conversion runs one way: a date goes out to a script as a
  // plain table, detached from the C++ value. Changing a field in the script changes nothing in
  // C++.
  static void Push(lua_State* L, const XDateTime& d) {
    // Seven is the number of fields listed below; keep the two in step when a field is added.
    lua_createtable(L, 0, 7);
    // Every field travels as a double, the usual Lua number type. Ticks needs the explicit cast,
    // and a double holds whole numbers exactly up to 2^53, that is 9007199254740992; beyond that
    // the nearest representable value is stored.
    const std::pair<const char*, double> fields[] = {{"Year", d.Year()},
                                                     {"Month", d.Month()},
                                                     {"Day", d.Day()},
                                                     {"Hour", d.Hour()},
                                                     {"Minute", d.Minute()},
                                                     {"Second", d.Second()},
                                                     {"Ticks", static_cast<double>(d.ticks)}};
    for (const auto& [name, value] : fields) {
      // The value goes on top of the table, so lua_setfield finds the table at -2 and pops the
      // value again.
      lua_pushnumber(L, value);
      lua_setfield(L, -2, name);
    }
  }
};
}  // namespace script

namespace bindings {

namespace {

using C = XEngineConst;
// The five logo getters build a string from the constant's element range, so scripts receive
// ordinary text. ReadOnly calls them as functions instead of being given the constant itself.
std::string Logo_OS_LOGO_UNKNOWN() {
  return std::string(C::OS_LOGO_UNKNOWN.begin(), C::OS_LOGO_UNKNOWN.end());
}
std::string Logo_OS_LOGO_WIN() { return std::string(C::OS_LOGO_WIN.begin(), C::OS_LOGO_WIN.end()); }
std::string Logo_OS_LOGO_ANDROID() {
  return std::string(C::OS_LOGO_ANDROID.begin(), C::OS_LOGO_ANDROID.end());
}
std::string Logo_OS_LOGO_IOS() { return std::string(C::OS_LOGO_IOS.begin(), C::OS_LOGO_IOS.end()); }
std::string Logo_OS_LOGO_WEBGL() { return std::string(C::OS_LOGO_WEBGL.begin(), C::OS_LOGO_WEBGL.end()); }

// ---- XFileUtil: every destructive operation is held to the writable folders fixed at start-up,
// whatever path a (downloaded) script hands in.
using F = XFileUtil;
using Opt = XOptStringList;

// True when the path check returns a value. The wrappers below test it before they call XFileUtil,
// so a refused path means the file operation never starts and the script sees false, 0 or no
// effect, depending on the return type.
bool Guard(const std::string& path) { return XPathGuard::Check("XFileUtil", path).has_value(); }
// A copy checks its destination, the place it writes to. The source is not tested, so files can be
// copied from folders that are not writable. The number in the name is the count of script
// arguments, which tells the overloads apart.
bool FileCopy3(const std::string& s, const std::string& d, bool over) {
  return Guard(d) && F::FileCopy(s, d, over);
}
bool FileCopy4(const std::string& s, const std::string& d, bool over, bool asset) {
  return Guard(d) && F::FileCopy(s, d, over, asset);
}
bool FolderCopy3(const std::string& s, const std::string& d, bool clear) {
  return Guard(d) && F::FolderCopy(s, d, clear);
}
// The six option lists are passed through in the order given; only the destination path is looked
// at here.
bool FolderCopy9(const std::string& s, const std::string& d, bool clear, const Opt& a, const Opt& b,
                 const Opt& c, const Opt& e, const Opt& f, const Opt& g) {
  return Guard(d) && F::FolderCopy(s, d, clear, a, b, c, e, f, g);
}
// A refused destination returns 0, the same answer as a call that copied nothing, so the script
// cannot tell the two apart by the result.
int32_t FilesCopyFromCollect(const XStringList& files, const std::string& src, const std::string& dest) {
  return Guard(dest) ? F::FilesCopyFromCollect(files, src, dest) : 0;
}
// A move takes something away from the source as well as adding to the target, so both paths must
// pass. The && stops at the first refusal: if a is refused, b is not checked and nothing is moved.
bool DirectoryMove(const std::string& a, const std::string& b) {
  return Guard(a) && Guard(b) && F::DirectoryMove(a, b);
}
bool FileMove(const std::string& a, const std::string& b) {
  return Guard(a) && Guard(b) && F::FileMove(a, b);
}
// With no return value, a refused delete looks to the script like a delete that ran.
void FileDelete2(const std::string& p, bool meta) {
  if (Guard(p)) F::FileDelete(p, meta);
}
// The flag decides which path is checked. With asset false it is p itself; with asset true it is
// the result of ConvertAssetPath(p), because the path then names an asset and the check needs the
// converted location. XFileUtil is given the original p and the flag in both cases.
void FileDelete3(const std::string& p, bool meta, bool asset) {
  if (!asset && Guard(p))
    F::FileDelete(p, meta, asset);
  else if (asset)
    Guard(F::ConvertAssetPath(p)) ? F::FileDelete(p, meta, asset) : void();
}
// exceptTop is only handed on; the check covers p, the top of the tree that is to be emptied or
// removed.
void DirectoryDelete(const std::string& p, bool exceptTop) {
  if (Guard(p)) F::DirectoryDelete(p, exceptTop);
}
void DirectoryTryDelete(const std::string& p, bool exceptTop) {
  if (Guard(p)) F::DirectoryTryDelete(p, exceptTop);
}
void DirectoryCustomDelete(const std::string& p, bool ignoreTop, const Opt& names, const Opt& dirs,
                           bool ignoreCase) {
  if (Guard(p)) F::DirectoryCustomDelete(p, ignoreTop, names, dirs, ignoreCase);
}
// False stands both for a refused path and for a false result from XFileUtil. The limit is passed
// on as it is, with no range test at this level.
bool DirTryDeleteTopDirByCountLimit(const std::string& p, int cnt) {
  return Guard(p) && F::DirTryDeleteTopDirByCountLimit(p, cnt);
}
bool DirTryDeleteTopFileByCountLimit(const std::string& p, int cnt, const std::string& ext,
                                     const std::string& like) {
  return Guard(p) && F::DirTryDeleteTopFileByCountLimit(p, cnt, ext, like);
}
void DirectoryCreate(const std::string& p) {
  if (Guard(p)) F::DirectoryCreate(p);
}
// The write wrappers share one pattern: check the target, then return what XFileUtil reports. A
// false result can therefore mean a refused path or a failed write.
bool FileWriteUnicode(const std::string& p, const std::string& text) {
  return Guard(p) && F::FileWriteUnicode(p, text);
}
bool FileAppendText(const std::string& p, const std::string& text, bool bom) {
  return Guard(p) && F::FileAppendText(p, text, bom);
}
bool FileWriteText(const std::string& p, const std::string& text, bool bom) {
  return Guard(p) && F::FileWriteText(p, text, bom);
}
bool FileWriteBytes(const std::string& p, const script::Bytes& bytes) {
  return Guard(p) && F::FileWriteBytes(p, bytes);
}
// The path is checked before the texture is touched, and tex is passed on without a null test
// here.
bool SaveTexture2DToPNG(engine::Texture2D* tex, const std::string& p) {
  return Guard(p) && F::SaveTexture2DToPNG(tex, p);
}
bool SaveRenderTextureToPNG(engine::RenderTexture* rt, const std::string& p, engine::TextureFormat f, int w,
                            int h, int top, int bottom) {
  return Guard(p) && F::SaveRenderTextureToPNG(rt, p, f, w, h, top, bottom);
}
// Two functions stand in for one C++ call with a default argument. A function pointer does not
// carry default arguments, so each argument count that a script may use needs a function of its
// own.
bool FileExists1(const std::string& p) { return F::FileExists(p); }
bool FileExists2(const std::string& p, bool asset) { return F::FileExists(p, asset); }
// The container is taken by reference and filled in place, so the script passes in its own
// dictionary or list and reads the entries from that object afterwards. The int32_t result is
// handed back unchanged.
int32_t FileCollectDict(F::FileDict& dict, const std::string& path, const Opt& a, const Opt& b, const Opt& c,
                        const Opt& d, const Opt& e, const Opt& f, const Opt& g) {
  return F::FileCollectDict(dict, path, a, b, c, d, e, f, g);
}
int32_t FileCollectList(XStringList& list, const std::string& path, const Opt& a, const Opt& b, const Opt& c,
                        const Opt& d, const Opt& e, const Opt& f, const Opt& g) {
  return F::FileCollectList(list, path, a, b, c, d, e, f, g);
}
// Takes a list and a dictionary together, with bList passed on to XFileUtil; both arguments must
// be present whatever the flag says.
int32_t FileCollect(XStringList& list, F::FileDict& dict, const std::string& path, bool bList, const Opt& a,
                    const Opt& b, const Opt& c, const Opt& d, const Opt& e, const Opt& f, const Opt& g) {
  return F::FileCollect(list, dict, path, bList, a, b, c, d, e, f, g);
}
// Scripts have no char type, so the separator arrives as a string and only its first byte is used:
// "_-" splits at '_'. An empty string falls back to '/'.
std::string PathGetLastSplit(const std::string& p, const std::string& c) {
  return F::PathGetLastSplit(p, c.empty() ? '/' : c[0]);
}
// The scripts' own copy of the shared empty list: what they store there stays theirs, and the
// file operations (on workers too) keep handing out a list that is really empty.
XStringList gScriptStringListEmpty;
// Returns a copy. Adding to what a script has read does not alter the stored list; the script has
// to assign the list back, which goes through SetStringListEmpty.
XStringList GetStringListEmpty() { return gScriptStringListEmpty; }
void SetStringListEmpty(XStringList v) { gScriptStringListEmpty = std::move(v); }
// The limit is read with load and written with store, so a script may change it while another
// thread is reading it. No range is enforced on the new value.
int32_t GetReadLimit() { return F::XFILE_READ_BYTES_LIMIT.load(); }
void SetReadLimit(int32_t v) { F::XFILE_READ_BYTES_LIMIT.store(v); }

// ---- XLog: any script values as parts of the C++ log forms, which join them. nil adds nothing,
// booleans and numbers print as the C++ parts do; any other value is its script text, and a
// failing __tostring is the caller's script error.
struct ScriptPart {
  // The empty alternative comes first, so a default ScriptPart means nil and ReadPart has nothing
  // to set for it.
  std::variant<std::monostate, bool, double, std::string> value;
  // Builds the text afresh on each call by passing the held alternative to the matching
  // xlog_detail::Append. The nil alternative appends nothing and gives an empty string.
  std::string ToString() const {
    std::string out;
    std::visit(
        [&out](const auto& v) {
          // The test has to be made at compile time: with a plain if, Append would also have to
          // compile for the empty alternative. decay_t strips the const reference from v so that
          // the types can compare equal.
          if constexpr (!std::is_same_v<std::decay_t<decltype(v)>, std::monostate>)
            xlog_detail::Append(out, v);
        },
        value);
    return out;
  }
};

// The part at i; false with the error text in `error` when its __tostring failed.
bool ReadPart(lua_State* L, int i, ScriptPart& part, std::string& error) {
  // Switching on the exact type matters, since lua_isnumber and lua_isstring also accept values
  // that merely convert. Here the string "10" stays text and the number 10 goes through the number
  // form.
  switch (lua_type(L, i)) {
    case LUA_TNIL:
    case LUA_TNONE:
      return true;
    case LUA_TBOOLEAN:
      part.value = lua_toboolean(L, i) != 0;
      return true;
    case LUA_TNUMBER:
      part.value = static_cast<double>(lua_tonumber(L, i));
      return true;
    case LUA_TSTRING: {
      size_t n = 0;
      const char* s = lua_tolstring(L, i, &n);
      // Built with the length from Lua, so a zero byte inside the string does not cut it short.
      part.value = std::string(s, n);
      return true;
    }
    default:
      break;
  }
  // When the field exists it is pushed and the branch is entered; when it does not, nothing is
  // pushed and the else branch makes the default text.
  if (luaL_getmetafield(L, i, "__tostring")) {
    lua_pushvalue(L, i);
    // The function and its one argument are popped and a single value takes their place, either
    // the result or the error. The protected call keeps a failing __tostring from jumping out past
    // the C++ objects in the callers.
    if (lua_pcall(L, 1, 1, 0) != 0) {
      const char* e = lua_tostring(L, -1);
      // The error value can be something other than text, such as a table, and lua_tostring then
      // returns null; the fixed message stands in for it. The text is copied before the pop, since
      // Lua owns the buffer only while the value is reachable.
      error = e ? e : "error in __tostring";
      lua_pop(L, 1);
      return false;
    }
  } else {
    // Without __tostring the text is the type name and an address, for instance "table: " followed
    // by the pointer, much as Lua's own tostring prints it.
    lua_pushfstring(L, "%s: %p", luaL_typename(L, i), lua_topointer(L, i));
  }
  size_t n = 0;
  const char* s = lua_tolstring(L, -1, &n);
  // Both branches above leave exactly one value on top. If __tostring returned something that is
  // neither a string nor a number, s is null and the part becomes empty text.
  part.value = std::string(s ? s : "", s ? n : 0);
  lua_pop(L, 1);
  return true;
}

// Picks the XLog function at compile time, so one script entry point can serve all three levels.
enum class LogKind { Info, Warning, Error };

// Turns the runtime vector into a real argument list: indices 0, 1, 2 expand to Log(parts[0],
// parts[1], parts[2]). The vector must hold at least as many parts as there are indices, which
// EmitCount makes sure of. The constexpr branches compile only the call that belongs to K.
template <LogKind K, size_t... I>
void EmitParts(const std::vector<ScriptPart>& parts, std::index_sequence<I...>) {
  if constexpr (K == LogKind::Info)
    XLog::Log(parts[I]...);
  else if constexpr (K == LogKind::Warning)
    XLog::LogWarning(parts[I]...);
  else
    XLog::LogError(parts[I]...);
}

// Finds the call form whose argument count equals the size of the vector. For 3 parts, only N = 2
// matches, and EmitParts runs with indices 0 to 2; the other steps do nothing. All counts up to
// the maximum are compiled, so XLog must accept each of them for this kind.
template <LogKind K, size_t... N>
void EmitCount(const std::vector<ScriptPart>& parts, std::index_sequence<N...>) {
  // one C++ form per count: 1 to the kind's maximum
  ((parts.size() == N + 1 ? EmitParts<K>(parts, std::make_index_sequence<N + 1>{}) : void()), ...);
}

// Log (1 to 7 parts), LogWarning (1 to 9) and LogError (1 to 8). Upvalue 1: the full name.
template <LogKind K, size_t Max>
int LogParts(lua_State* L) {
  // Declared outside the block below, so the message outlives the parts and is still there when
  // the error is raised.
  std::string error;
  {
    // The block exists for its end: the vector and its strings are destroyed there, before
    // RaiseCaught. A Lua error may leave by a long jump that runs no destructors.
    const int n = lua_gettop(L);
    // The count is tested even when info logging is off, so a wrong call is reported either way.
    // nil arguments count: Log(nil) has one part and passes, Log() has none and fails, and a tenth
    // part to LogWarning fails too.
    if (n < 1 || static_cast<size_t>(n) > Max) {
      const char* full = lua_tostring(L, lua_upvalueindex(1));
      error = std::string("invalid arguments to method: ") + (full ? full : "?");
    } else if (K != LogKind::Info || XLog::IsLogOpen()) {
      // One slot per argument, including nil ones, keeps the positions: Log("a", nil, "b") uses
      // the three-part form with an empty middle part.
      std::vector<ScriptPart> parts(static_cast<size_t>(n));
      bool ok = true;
      // Lua counts arguments from 1 and the vector from 0. The loop stops at the first part that
      // fails, so its message is the one reported and nothing is logged.
      for (int i = 1; i <= n && ok; ++i) ok = ReadPart(L, i, parts[static_cast<size_t>(i - 1)], error);
      if (ok) {
        // A C++ exception must not travel through Lua's C frames, so its text is kept and turned
        // into a script error after the block.
        try {
          EmitCount<K>(parts, std::make_index_sequence<Max>{});
        } catch (const std::exception& e) {
          error = e.what();
        }
      }
    }
  }
  if (error.empty()) return 0;
  return script::detail::RaiseCaught(L, error);
}

// The colour and name-match pairs below give each argument count its own function; the shorter one
// leaves the last argument to XLog's default. The string_view parameters are only borrowed for the
// length of the call.
void ColorLog1(std::string_view m) { XLog::LogColorLog(m); }
void ColorLog2(std::string_view m, std::string_view c) { XLog::LogColorLog(m, c); }
void ColorErr1(std::string_view m) { XLog::LogColorErrorLog(m); }
void ColorErr2(std::string_view m, std::string_view c) { XLog::LogColorErrorLog(m, c); }
bool MatchName1(std::string_view b) { return XLog::LogBundleIsMatchName(b); }
bool MatchName2(std::string_view b, std::string_view m) { return XLog::LogBundleIsMatchName(b, m); }
// The address of the text object is a template argument, so each XLOG_ variable gets its own plain
// function with no lookup at run time. Reading and writing go through Get and Set, not through the
// object directly.
template <XLogText* T>
std::string GetText() {
  return T->Get();
}
// Takes the text by value and moves it on, which saves a second copy.
template <XLogText* T>
void SetText(std::string v) {
  T->Set(std::move(v));
}

// ---- XMd5: byte arrays as script strings
std::string Md5FromBytes(const script::Bytes& b) { return XMd5::md5FromBytes(b); }
script::Bytes Md5FromBytesToBytes(const script::Bytes& b) { return XMd5::md5FromBytesToBytes(b); }
std::string Md5Format(const script::Bytes& b) { return XMd5::md5Format(b); }
// Texts first (script strings and nil), then byte-array objects.
bool Md5CompareTexts(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  return XMd5::md5Compare(a, b);
}
// Making the spans by hand selects the byte form of md5Compare rather than the one for texts.
bool Md5CompareBytes(const script::Bytes& a, const script::Bytes& b) {
  return XMd5::md5Compare(std::span<const uint8_t>(a), std::span<const uint8_t>(b));
}

// ---- XStream
using S = XStream;
// The one-argument form writes the whole array; the longer one passes index and count on, with no
// bounds test at this level.
void WriteBytes1(S* s, const script::Bytes& b) { s->WriteBytes(b); }
void WriteBytes3(S* s, const script::Bytes& b, int32_t index, int32_t count) {
  s->WriteBytes(b, index, count);
}
// Scripts give the origin as a number, which is turned into the C++ enum first. The offset is a
// signed 64-bit value, so it can be negative.
void Seek(S* s, int64_t offset, int32_t origin) { s->Seek(offset, XStream::IntToSeekOrigin(origin)); }
// The unnamed first parameter takes the stream of a method-style call and is not used. The number
// goes to the enum and back, so a script sees the value that Seek would work with.
int32_t IntToSeekOrigin(S*, int32_t v) { return static_cast<int32_t>(XStream::IntToSeekOrigin(v)); }
// A missing text is an argument error, and nothing is written.
void WriteString(S* s, const std::optional<std::string>& v, bool endZero) {
  // An empty string is not a missing one: it has a value, passes this test and goes on to be
  // written, with endZero still applied.
  if (!v) throw std::invalid_argument("WriteString: the text is missing");
  s->WriteString(*v, endZero);
}
// The result stays optional, so a read that gives no text can be told apart from one that gives an
// empty text.
std::optional<std::string> ReadStrToZero(S* s, int32_t limit) { return s->ReadStrToZero(limit); }
// Takes no stream, so it is called on the class and not on an object. It makes a reader but
// returns it as an XStream pointer with shared ownership.
std::shared_ptr<XStream> NewStreamByInput(const script::Bytes& bytes) {
  return std::make_shared<XStreamReader>(bytes);
}
// A character travels as a number because Lua has no char16_t. The cast keeps the low 16 bits: 65
// writes 'A', and 65601, which is 65536 + 65, writes 'A' as well.
void WriteChar(S* s, int32_t c) { s->WriteChar(static_cast<char16_t>(c)); }
// Widening an unsigned 16-bit unit gives 0 to 65535, never a negative number.
int32_t ReadChar(S* s) { return static_cast<int32_t>(s->ReadChar()); }

// Registers the stream members for three script classes from one place. The flags choose the
// groups: XStreamWriter passes only writes, XStreamReader only reads, and XStream all three. The
// template keyword in the calls is needed because the builder type B is itself a template
// parameter.
template <class T, class B>
void StreamMembers(B& b, bool reads, bool writes, bool all) {
  if (all) {
    b.template Func<&IntToSeekOrigin>("IntToSeekOrigin")
        .template Func<&S::SetReadBigEndian>("SetReadBigEndian")
        .template Func<&S::IsReadBigEndian>("IsReadBigEndian");
  }
  // Registered whatever the flags are: closing, length, position, seeking and taking the content
  // out apply to readers and writers alike.
  b.template Func<&S::Dispose>("Dispose")
      .template Func<&S::GetStream>("GetStream")
      .template Func<&S::GetLength>("GetLength")
      .template Func<&S::GetPosition>("GetPosition")
      .template Func<&S::GetLeftReadLength>("GetLeftReadLength")
      .template Func<&Seek>("Seek")
      .template Func<&S::SeekToBegin>("SeekToBegin")
      .template Func<&S::SeekToEnd>("SeekToEnd")
      .template Func<&S::StreamToBytes>("StreamToBytes");
  // Flush belongs with writing, so a class registered for reading alone does not list it.
  if (writes || all) b.template Func<&S::Flush>("Flush");
  if (reads) {
    b.template Func<&S::ReadToEnd>("ReadToEnd")
        .template Func<&S::ReadByte>("ReadByte")
        .template Func<&S::ReadBytes>("ReadBytes")
        .template Func<&ReadChar>("ReadChar")
        .template Func<&S::ReadChars>("ReadChars")
        .template Func<&S::ReadBoolean>("ReadBoolean")
        .template Func<&S::ReadSingle>("ReadSingle")
        .template Func<&S::ReadDouble>("ReadDouble")
        .template Func<&S::ReadInt16>("ReadInt16")
        .template Func<&S::ReadUInt16>("ReadUInt16")
        .template Func<&S::ReadInt32>("ReadInt32")
        .template Func<&S::ReadUInt32>("ReadUInt32")
        .template Func<&S::ReadInt64>("ReadInt64")
        .template Func<&S::ReadUInt64>("ReadUInt64");
  }
  if (writes) {
    // WriteBytes combines two adapters under one script name, told apart by their argument count.
    // WriteChar goes through its adapter for the number cast, while most of the others bind
    // straight to the stream's own methods.
    b.template Func<&S::WriteByte>("WriteByte")
        .template Func<&WriteBytes1, &WriteBytes3>("WriteBytes")
        .template Func<&WriteChar>("WriteChar")
        .template Func<&S::WriteChars>("WriteChars")
        .template Func<&S::WriteBoolean>("WriteBoolean")
        .template Func<&S::WriteSingle>("WriteSingle")
        .template Func<&S::WriteDouble>("WriteDouble")
        .template Func<&S::WriteInt32>("WriteInt32")
        .template Func<&S::WriteUInt32>("WriteUInt32")
        .template Func<&S::WriteInt64>("WriteInt64")
        .template Func<&S::WriteUInt64>("WriteUInt64");
  }
  if (all) {
    // These members are listed on XStream only. ReadString is overloaded in C++, so its address is
    // ambiguous until Overload names the form that takes a bool.
    b.template Func<&S::ReadAlign>("ReadAlign")
        .template Func<&S::WriteAlign>("WriteAlign")
        .template Func<Overload<std::string (S::*)(bool)>(&S::ReadString)>("ReadString")
        .template Func<&WriteString>("WriteString")
        .template Func<&ReadStrToZero>("ReadStrToZero")
        .template Func<&NewStreamByInput>("NewStreamByInput");
  }
}

// ---- XMath: default arguments as overloads by count, the corner array as an array object
using M = XMath;
using engine::Vector3;
// Each short form leaves y to the default argument in XMath; each long form passes the height of
// the plane. Keeping the short call free of a literal means the default is defined in one place.
Vector3 CamCross1(const engine::Transform& t) { return M::CalcCameraToPlaneYCrossPoint(t); }
Vector3 CamCross2(const engine::Transform& t, float y) { return M::CalcCameraToPlaneYCrossPoint(t, y); }
Vector3 LineCross2(Vector3 o, Vector3 d) { return M::CalcLineToPlaneYCrossPoint(o, d); }
Vector3 LineCross3(Vector3 o, Vector3 d, float y) { return M::CalcLineToPlaneYCrossPoint(o, d, y); }
Vector3 ScreenCross3(const engine::Camera& c, float x, float y) {
  return M::CalcScreenToPlaneYCrossPoint(c, x, y);
}
Vector3 ScreenCross4(const engine::Camera& c, float x, float y, float py) {
  return M::CalcScreenToPlaneYCrossPoint(c, x, y, py);
}
// Copies the corners into a vector in the order XMath returns them, since the bindings hand a
// vector to scripts as an array object.
std::vector<Vector3> CornersOnY(const engine::BoxCollider& b, bool clockwise) {
  auto a = M::GetBoxColliderCornerOnY(b, clockwise);
  return std::vector<Vector3>(a.begin(), a.end());
}
using D = XDoubleCalc;
// The five forms take a start value, a flag and then one to five int and float pairs. The name
// gives the total argument count: 2 + 2 × 1 = 4 up to 2 + 2 × 5 = 12. A script must give complete
// pairs, as an odd count matches none of them.
int64_t Calc4(int64_t v, bool f, int o1, float v1) { return D::CalcLongVal(v, f, o1, v1); }
int64_t Calc6(int64_t v, bool f, int o1, float v1, int o2, float v2) {
  return D::CalcLongVal(v, f, o1, v1, o2, v2);
}
int64_t Calc8(int64_t v, bool f, int o1, float v1, int o2, float v2, int o3, float v3) {
  return D::CalcLongVal(v, f, o1, v1, o2, v2, o3, v3);
}
int64_t Calc10(int64_t v, bool f, int o1, float v1, int o2, float v2, int o3, float v3, int o4, float v4) {
  return D::CalcLongVal(v, f, o1, v1, o2, v2, o3, v3, o4, v4);
}
int64_t Calc12(int64_t v, bool f, int o1, float v1, int o2, float v2, int o3, float v3, int o4, float v4,
               int o5, float v5) {
  return D::CalcLongVal(v, f, o1, v1, o2, v2, o3, v3, o4, v4, o5, v5);
}

}  // namespace

// Three kinds of value are registered here. Const receives the value itself at registration, while
// Var and ReadOnly are given the member's address; Var also allows a script to assign, so its
// entries can change at run time and C++ code reading them sees the new value.
void Wrap_XEngineConst(script::Registrar& r) {
  r.BeginClass<C>("XEngineConst")
      .Func<&C::GetProjRootDir>("GetProjRootDir")
      .Func<&C::GetProjCodeRoot>("GetProjCodeRoot")
      .Func<&C::GetProjCodeLuaPath>("GetProjCodeLuaPath")
      .Func<&C::GetProjCodeLua_MainDebugPath>("GetProjCodeLua_MainDebugPath")
      .Func<&C::GetProjCodeLuaAppPath>("GetProjCodeLuaAppPath")
      .Func<&C::GetProjCodeLua_VatraPath>("GetProjCodeLua_VatraPath")
      .Func<&C::GetProjCodeLuaAppMapSettingsPath>("GetProjCodeLuaAppMapSettingsPath")
      .Func<&C::GetProjCodeLuaAppConfPath>("GetProjCodeLuaAppConfPath")
      .Func<&C::GetAssetsBuildLuaBytesPath>("GetAssetsBuildLuaBytesPath")
      .Func<&C::GetAssetsCodeRoot>("GetAssetsCodeRoot")
      .Func<&C::GetAssetsCodeCSRoot>("GetAssetsCodeCSRoot")
      .Func<&C::GetAssetsCodeCS_XLuaPath>("GetAssetsCodeCS_XLuaPath")
      .Func<&C::GetAssetsCodeCS_XLua_SrcGeneratePath>("GetAssetsCodeCS_XLua_SrcGeneratePath")
      .Func<&C::GetAssetsResRoot>("GetAssetsResRoot")
      .Func<&C::GetAssetsResCSRoot>("GetAssetsResCSRoot")
      .Func<&C::GetAssetsResCS_XLuaPath>("GetAssetsResCS_XLuaPath")
      .Func<&C::GetAssetsResCS_XLua_VatraPath>("GetAssetsResCS_XLua_VatraPath")
      .Func<&C::GetAssetsResCS_XLua_BaseTypePath>("GetAssetsResCS_XLua_BaseTypePath")
      .Func<&C::GetAssetsResCS_XLua_InjectionPath>("GetAssetsResCS_XLua_InjectionPath")
      .Func<&C::FormatFontBundle>("FormatFontBundle")
      .Func<&C::IsLuaSingleBundle>("IsLuaSingleBundle")
      .New<Ctor<>>()
      .Const("ScreenDesignAspectWidth", C::ScreenDesignAspectWidth)
      .Const("ScreenDesignAspectHeight", C::ScreenDesignAspectHeight)
      .Const("OSID_UNKNOWN", C::OSID_UNKNOWN)
      .Const("OSID_WIN", C::OSID_WIN)
      .Const("OSID_ANDROID", C::OSID_ANDROID)
      .Const("OSID_IOS", C::OSID_IOS)
      .Const("OSID_WEBGL", C::OSID_WEBGL)
      .Var<&C::AssetsResCS_XLua_Vatra_CSPath>("AssetsResCS_XLua_Vatra_CSPath")
      .Var<&C::BundleName_Shaders>("BundleName_Shaders")
      .Var<&C::ShaderAssetName>("ShaderAssetName")
      .Var<&C::BundleName_XBehavTree>("BundleName_XBehavTree")
      .Var<&C::BundleName_TexxMeta>("BundleName_TexxMeta")
      .Var<&C::BundleName_Fonts>("BundleName_Fonts")
      .Var<&C::BundleFormat_FontTag>("BundleFormat_FontTag")
      .Var<&C::BundleName_Lua>("BundleName_Lua")
      .Var<&C::BundleName_Lua_conf>("BundleName_Lua_conf")
      .Var<&C::BundleName_Lua_protobuf>("BundleName_Lua_protobuf")
      .Var<&C::BundleName_Lua_wnd>("BundleName_Lua_wnd")
      .Var<&C::BundleHead_Lua_mapsettings>("BundleHead_Lua_mapsettings")
      .Var<&C::TextCharacterSpacing>("TextCharacterSpacing")
      .Var<&C::TextWordSpacing>("TextWordSpacing")
      .Var<&C::TextBold>("TextBold")
      .ReadOnly<&C::ScreenDesignWidth>("ScreenDesignWidth")
      .ReadOnly<&C::ScreenDesignHeight>("ScreenDesignHeight")
      .ReadOnly<&C::Layer_UI>("Layer_UI")
      .ReadOnly<&C::Layer_TMP>("Layer_TMP")
      .ReadOnly<&C::AppName>("AppName")
      .ReadOnly<&C::Zelmora_EventSystem>("Zelmora_EventSystem")
      .ReadOnly<&C::Zelmora_XProcess>("Zelmora_XProcess")
      .ReadOnly<&C::Zelmora_XSDK>("Zelmora_XSDK")
      .ReadOnly<&C::Zelmora_XMotor>("Zelmora_XMotor")
      .ReadOnly<&C::Zelmora_XUIRoot>("Zelmora_XUIRoot")
      .ReadOnly<&C::Zelmora_UICamera>("Zelmora_UICamera")
      .ReadOnly<&C::UICanvas>("UICanvas")
      .ReadOnly<&C::Zelmora_UICanvas>("Zelmora_UICanvas")
      .ReadOnly<&C::BlackSceneName>("BlackSceneName")
      .ReadOnly<&C::LoadingSceneName>("LoadingSceneName")
      .ReadOnly<&C::SceneResourceName>("SceneResourceName")
      .ReadOnly<&C::LightmapDir>("LightmapDir")
      .ReadOnly<&C::LightmapTitle>("LightmapTitle")
      .ReadOnly<&C::TagBaker>("TagBaker")
      .ReadOnly<&C::OS_UNKNOWN>("OS_UNKNOWN")
      .ReadOnly<&C::OS_WIN>("OS_WIN")
      .ReadOnly<&C::OS_ANDROID>("OS_ANDROID")
      .ReadOnly<&C::OS_IOS>("OS_IOS")
      .ReadOnly<&C::OS_WEBGL>("OS_WEBGL")
      .ReadOnly<&Logo_OS_LOGO_UNKNOWN>("OS_LOGO_UNKNOWN")
      .ReadOnly<&Logo_OS_LOGO_WIN>("OS_LOGO_WIN")
      .ReadOnly<&Logo_OS_LOGO_ANDROID>("OS_LOGO_ANDROID")
      .ReadOnly<&Logo_OS_LOGO_IOS>("OS_LOGO_IOS")
      .ReadOnly<&Logo_OS_LOGO_WEBGL>("OS_LOGO_WEBGL")
      .ReadOnly<&C::ARCH_32>("ARCH_32")
      .ReadOnly<&C::ARCH_64>("ARCH_64")
      .ReadOnly<&C::XBuildDirName>("XBuildDirName")
      .ReadOnly<&C::XCacheDirName>("XCacheDirName")
      .ReadOnly<&C::XDotCacheDirName>("XDotCacheDirName")
      .ReadOnly<&C::XSymbolDirName>("XSymbolDirName")
      .ReadOnly<&C::XSpriteAtlasBakDirName>("XSpriteAtlasBakDirName")
      .ReadOnly<&C::XCdnDirName>("XCdnDirName")
      .ReadOnly<&C::XCdnPaksDirName>("XCdnPaksDirName")
      .ReadOnly<&C::SVN_MASTER>("SVN_MASTER")
      .ReadOnly<&C::SVN_BRANCH>("SVN_BRANCH")
      .ReadOnly<&C::SVN_BRANCH_ROOT>("SVN_BRANCH_ROOT")
      .ReadOnly<&C::LocalApplicationX>("LocalApplicationX")
      .ReadOnly<&C::LocalAppCefSubDir>("LocalAppCefSubDir")
      .ReadOnly<&C::LocalAppCefHostName>("LocalAppCefHostName")
      .ReadOnly<&C::LocalMmfPixelsName>("LocalMmfPixelsName")
      .ReadOnly<&C::LocalMmfDirName>("LocalMmfDirName")
      .ReadOnly<&C::LocalCefCacheDirName>("LocalCefCacheDirName")
      .ReadOnly<&C::LocalCefLogDirName>("LocalCefLogDirName")
      .ReadOnly<&C::LocalAssetDirName>("LocalAssetDirName")
      .ReadOnly<&C::LocalAssetCodeForResDirName>("LocalAssetCodeForResDirName")
      .ReadOnly<&C::LocalAssetResDirName>("LocalAssetResDirName")
      .ReadOnly<&C::LocalAssetResDirPath>("LocalAssetResDirPath")
      .ReadOnly<&C::LocalRootToAssetsDepth>("LocalRootToAssetsDepth")
      .ReadOnly<&C::LocalSimulatorToAssetsDepth>("LocalSimulatorToAssetsDepth")
      .ReadOnly<&C::LocalCmdErrKeyword>("LocalCmdErrKeyword")
      .ReadOnly<&C::LocalWorkPathWin>("LocalWorkPathWin")
      .ReadOnly<&C::LocalUserPathOSX>("LocalUserPathOSX")
      .ReadOnly<&C::LocalWorkPathOSX>("LocalWorkPathOSX")
      .ReadOnly<&C::LocalXLogDirName>("LocalXLogDirName")
      .ReadOnly<&C::LocalXBuildLuaDirName>("LocalXBuildLuaDirName")
      .ReadOnly<&C::LocalAppBackUpThisFolder>("LocalAppBackUpThisFolder")
      .ReadOnly<&C::LocalSysPrefix>("LocalSysPrefix")
      .ReadOnly<&C::LocalDevPrefix>("LocalDevPrefix")
      .ReadOnly<&C::LocalAppProjectDirName>("LocalAppProjectDirName")
      .ReadOnly<&C::LocalAppSimulatorDirName>("LocalAppSimulatorDirName")
      .ReadOnly<&C::LocalAppSymbolsDirName>("LocalAppSymbolsDirName")
      .ReadOnly<&C::LocalBundlesRoot>("LocalBundlesRoot")
      .ReadOnly<&C::LocalStreamBundlesRoot>("LocalStreamBundlesRoot")
      .ReadOnly<&C::LocalAssetsDirName>("LocalAssetsDirName")
      .ReadOnly<&C::LocalPartsRootName>("LocalPartsRootName")
      .ReadOnly<&C::LocalPakPartPrefix>("LocalPakPartPrefix")
      .ReadOnly<&C::LocalSymDirName>("LocalSymDirName")
      .ReadOnly<&C::LocalResMapDir>("LocalResMapDir")
      .ReadOnly<&C::LocalResSettingsDir>("LocalResSettingsDir")
      .ReadOnly<&C::LocalOutputDir>("LocalOutputDir")
      .ReadOnly<&C::LocalPrefabDir>("LocalPrefabDir")
      .ReadOnly<&C::LocalBakeDir>("LocalBakeDir")
      .ReadOnly<&C::LocalBakeSaveDir>("LocalBakeSaveDir")
      .ReadOnly<&C::LocalBakeEditDir>("LocalBakeEditDir")
      .ReadOnly<&C::LocalMaterialDir>("LocalMaterialDir")
      .ReadOnly<&C::LocalIgnorePrefix>("LocalIgnorePrefix")
      .ReadOnly<&C::LocalFolderSource>("LocalFolderSource")
      .ReadOnly<&C::LocalFolderEtc>("LocalFolderEtc")
      .ReadOnly<&C::LocalFolderEffect>("LocalFolderEffect")
      .ReadOnly<&C::LocalFolderModel>("LocalFolderModel")
      .ReadOnly<&C::LocalFolderPost>("LocalFolderPost")
      .ReadOnly<&C::LocalFolderEditor>("LocalFolderEditor")
      .ReadOnly<&C::LocalAudioDir>("LocalAudioDir")
      .ReadOnly<&C::LocalFolderPlatform>("LocalFolderPlatform")
      .ReadOnly<&C::LocalFolderWX_WASM_SDK>("LocalFolderWX_WASM_SDK")
      .ReadOnly<&C::LocalSpineDir>("LocalSpineDir")
      .ReadOnly<&C::LocalSpineRPDir>("LocalSpineRPDir")
      .ReadOnly<&C::LocalSpineBundleHead>("LocalSpineBundleHead")
      .ReadOnly<&C::imgRGBA32>("imgRGBA32")
      .ReadOnly<&C::importCustom>("importCustom")
      .ReadOnly<&C::LocalResFontDir>("LocalResFontDir")
      .ReadOnly<&C::LocalResFontLngDir>("LocalResFontLngDir")
      .ReadOnly<&C::LocalFontFolderName>("LocalFontFolderName")
      .ReadOnly<&C::LocalFontaraDir>("LocalFontaraDir")
      .ReadOnly<&C::LocalBehavTreeDir>("LocalBehavTreeDir")
      .ReadOnly<&C::LocalAssetResSkillPath>("LocalAssetResSkillPath")
      .ReadOnly<&C::LocalSkillControllerDir>("LocalSkillControllerDir")
      .ReadOnly<&C::LocalTexAtlasRP>("LocalTexAtlasRP")
      .ReadOnly<&C::LocalTexAtlas2D>("LocalTexAtlas2D")
      .ReadOnly<&C::LocalTexMeta2D>("LocalTexMeta2D")
      .ReadOnly<&C::LocalTex2D_Dir>("LocalTex2D_Dir")
      .ReadOnly<&C::LocalTex2D_Section>("LocalTex2D_Section")
      .ReadOnly<&C::LocalTexSP_Dir>("LocalTexSP_Dir")
      .ReadOnly<&C::LocalTexTag_ui>("LocalTexTag_ui")
      .ReadOnly<&C::LocalTexTag_wnd>("LocalTexTag_wnd")
      .ReadOnly<&C::LocalTexTag_stage>("LocalTexTag_stage")
      .ReadOnly<&C::LocalTexTag_scene>("LocalTexTag_scene")
      .ReadOnly<&C::LocalTexTag_stageguide>("LocalTexTag_stageguide")
      .ReadOnly<&C::LocalTexTag_stagebig>("LocalTexTag_stagebig")
      .ReadOnly<&C::LocalTexTag_stagethumbnail>("LocalTexTag_stagethumbnail")
      .ReadOnly<&C::LocalTexTag_stagecardx>("LocalTexTag_stagecardx")
      .ReadOnly<&C::LocalTexTag_stagecardy>("LocalTexTag_stagecardy")
      .ReadOnly<&C::LocalTexSingle>("LocalTexSingle")
      .ReadOnly<&C::LocalTexSingle_SubPath>("LocalTexSingle_SubPath")
      .ReadOnly<&C::LocalTexSingle_SubBundle>("LocalTexSingle_SubBundle")
      .ReadOnly<&C::LocalAutoSingle_SubBundle>("LocalAutoSingle_SubBundle")
      .ReadOnly<&C::LocalResUIDir>("LocalResUIDir")
      .ReadOnly<&C::LocalResUITexx2DDir>("LocalResUITexx2DDir")
      .ReadOnly<&C::LocalResUITexxBundleHead>("LocalResUITexxBundleHead")
      .ReadOnly<&C::LocalResUIPrefabDir>("LocalResUIPrefabDir")
      .ReadOnly<&C::LocalResUIPrefabWndDir>("LocalResUIPrefabWndDir")
      .ReadOnly<&C::LocalResUIPrefabWndBundleHead>("LocalResUIPrefabWndBundleHead")
      .ReadOnly<&C::LocalResRPPrefabWndDir>("LocalResRPPrefabWndDir")
      .ReadOnly<&C::LocalResTSDir>("LocalResTSDir")
      .ReadOnly<&C::LocalResTSTexx2DDir>("LocalResTSTexx2DDir")
      .ReadOnly<&C::LocalResTSTexxBundleHead>("LocalResTSTexxBundleHead")
      .ReadOnly<&C::LocalResRPDir>("LocalResRPDir")
      .ReadOnly<&C::LocalResRPTexx2DDir>("LocalResRPTexx2DDir")
      .ReadOnly<&C::LocalResRPTexxBundleHead>("LocalResRPTexxBundleHead")
      .ReadOnly<&C::LocalResRPZxxDir>("LocalResRPZxxDir")
      .ReadOnly<&C::UpdateAppVerFullName>("UpdateAppVerFullName")
      .ReadOnly<&C::XPakVerFullName>("XPakVerFullName")
      .ReadOnly<&C::UpdateDirName>("UpdateDirName")
      .ReadOnly<&C::UpdateCacheDirName>("UpdateCacheDirName")
      .ReadOnly<&C::UpdateCacheFileExt>("UpdateCacheFileExt")
      .ReadOnly<&C::LocalSettingsDirName>("LocalSettingsDirName")
      .ReadOnly<&C::XShaderVarExt>("XShaderVarExt")
      .ReadOnly<&C::XSpriteAtlasExt>("XSpriteAtlasExt")
      .ReadOnly<&C::XPrefabExt>("XPrefabExt")
      .ReadOnly<&C::XBundleExt>("XBundleExt")
      .ReadOnly<&C::XPakIndexExt>("XPakIndexExt")
      .ReadOnly<&C::XPakFileExt>("XPakFileExt")
      .ReadOnly<&C::PngExt>("PngExt")
      .ReadOnly<&C::ExeExt>("ExeExt")
      .ReadOnly<&C::ResDirLuaName>("ResDirLuaName")
      .ReadOnly<&C::ResDirResName>("ResDirResName")
      .ReadOnly<&C::XPakDirName>("XPakDirName")
      .ReadOnly<&C::XPakSysDirName>("XPakSysDirName")
      .ReadOnly<&C::XPakReservedDirName>("XPakReservedDirName")
      .ReadOnly<&C::XPakAndroidBin>("XPakAndroidBin")
      .ReadOnly<&C::XPakFileTitle>("XPakFileTitle")
      .ReadOnly<&C::XPakFileFullName>("XPakFileFullName")
      .ReadOnly<&C::XPakIndexFullName>("XPakIndexFullName")
      .ReadOnly<&C::XPakPfFullName>("XPakPfFullName")
      .ReadOnly<&C::XAndroidApkKeyPath>("XAndroidApkKeyPath")
      .ReadOnly<&C::XAndroidApkKeyHead>("XAndroidApkKeyHead")
      .ReadOnly<&C::PAK_PARTID_FULL>("PAK_PARTID_FULL")
      .ReadOnly<&C::PAK_PARTID_FIRST>("PAK_PARTID_FIRST")
      .ReadOnly<&C::IgnoreExt>("IgnoreExt")
      .ReadOnly<&C::IgnoreFolder>("IgnoreFolder")
      .ReadOnly<&C::CodeDirName>("CodeDirName")
      .ReadOnly<&C::CodeBuildDirName>("CodeBuildDirName")
      .ReadOnly<&C::CodeLuaDirName>("CodeLuaDirName")
      .ReadOnly<&C::CodeCSDirName>("CodeCSDirName")
      .ReadOnly<&C::LuaFrameworkName>("LuaFrameworkName")
      .ReadOnly<&C::name_map_conf>("name_map_conf")
      .ReadOnly<&C::Lua_Main>("Lua_Main")
      .ReadOnly<&C::Lua_Main_Debug>("Lua_Main_Debug")
      .ReadOnly<&C::PATTERN_RES_FILETITLE>("PATTERN_RES_FILETITLE")
      .ReadOnly<&C::PATTERN_UNICODE>("PATTERN_UNICODE")
      .ReadOnly<&C::BundleNameTopHead>("BundleNameTopHead")
      .ReadOnly<&C::ResFileListJson>("ResFileListJson")
      .ReadOnly<&C::ResFileListIndex>("ResFileListIndex")
      .ReadOnly<&C::ResManifestLuaName>("ResManifestLuaName")
      .ReadOnly<&C::ResManifestResName>("ResManifestResName")
      .ReadOnly<&C::ResManifestResBundleName>("ResManifestResBundleName")
      .ReadOnly<&C::FontBundleSingle>("FontBundleSingle")
      .ReadOnly<&C::LuaBundleSingle>("LuaBundleSingle")
      .ReadOnly<&C::LuaBundleSingle_WebGL>("LuaBundleSingle_WebGL")
      .ReadOnly<&C::FirstPakBundles>("FirstPakBundles")
      .End();
}

// Names without the F:: prefix are the adapters above, and the operations that write, move or
// delete are registered through them. A new operation of that sort needs an adapter with Guard
// too, because binding the F:: function directly leaves the path check out.
void Wrap_XFileUtil(script::Registrar& r) {
  r.BeginClass<F>("XFileUtil")
      .Func<&F::ConvertAssetPath>("ConvertAssetPath")
      .Func<&FileCopy3, &FileCopy4>("FileCopy")
      .Func<&FolderCopy3, &FolderCopy9>("FolderCopy")
      .Func<&F::PathToFolderAndFile>("PathToFolderAndFile")
      .Func<&F::PathFixLongPath>("PathFixLongPath")
      .Func<&F::PathHavDirSeparator>("PathHavDirSeparator")
      .Func<&F::PathDelFileExt>("PathDelFileExt")
      .Func<&F::PathDelDirSeparator>("PathDelDirSeparator")
      .Func<&F::PathAddDirSeparator>("PathAddDirSeparator")
      .Func<&F::PathDelLastDirSection>("PathDelLastDirSection")
      .Func<&F::PathDelFirstDirSection>("PathDelFirstDirSection")
      .Func<&F::PathGetFirstDirSection>("PathGetFirstDirSection")
      .Func<&F::PathGetLastDirSection>("PathGetLastDirSection")
      .Func<&PathGetLastSplit>("PathGetLastSplit")
      .Func<&F::PathConcat>("PathConcat")
      .Func<&F::VersionStrToInts>("VersionStrToInts")
      .Func<&FilesCopyFromCollect>("FilesCopyFromCollect")
      .Func<&FileCollectDict>("FileCollectDict")
      .Func<&FileCollectList>("FileCollectList")
      .Func<&FileCollect>("FileCollect")
      .Func<&F::FileFind>("FileFind")
      .Func<&F::GetFileSize>("GetFileSize")
      .Func<&F::DirectoryExists>("DirectoryExists")
      .Func<&FileExists1, &FileExists2>("FileExists")
      .Func<&FileDelete2, &FileDelete3>("FileDelete")
      .Func<&DirectoryMove>("DirectoryMove")
      .Func<&FileMove>("FileMove")
      .Func<&F::FileReadBundleManifest>("FileReadBundleManifest")
      .Func<&F::DirectoryTopFileList>("DirectoryTopFileList")
      .Func<&DirTryDeleteTopDirByCountLimit>("DirTryDeleteTopDirByCountLimit")
      .Func<&F::DirTryFindTopFiles>("DirTryFindTopFiles")
      .Func<&DirTryDeleteTopFileByCountLimit>("DirTryDeleteTopFileByCountLimit")
      .Func<&DirectoryTryDelete>("DirectoryTryDelete")
      .Func<&DirectoryCustomDelete>("DirectoryCustomDelete")
      .Func<&DirectoryDelete>("DirectoryDelete")
      .Func<&DirectoryCreate>("DirectoryCreate")
      .Func<&FileWriteUnicode>("FileWriteUnicode")
      .Func<&FileAppendText>("FileAppendText")
      .Func<&FileWriteText>("FileWriteText")
      .Func<&FileWriteBytes>("FileWriteBytes")
      .Func<&F::FileReadText>("FileReadText")
      .Func<&SaveTexture2DToPNG>("SaveTexture2DToPNG")
      .Func<&SaveRenderTextureToPNG>("SaveRenderTextureToPNG")
      .New<Ctor<>>()
      .Var<&GetReadLimit, &SetReadLimit>("XFILE_READ_BYTES_LIMIT")
      .Var<&GetStringListEmpty, &SetStringListEmpty>("StringListEmpty")
      .End();
}

// The three main log functions are registered with Named as raw Lua functions, because their
// argument count and types vary. The numbers 7, 9 and 8 are the most parts each accepts; raising
// one makes EmitCount compile a longer call, which XLog then has to support.
void Wrap_XLog(script::Registrar& r) {
  r.BeginClass<XLog>("XLog")
      .Func<&XLog::IsLogOpen>("IsLogOpen")
      .Named("Log", &LogParts<LogKind::Info, 7>)
      .Named("LogWarning", &LogParts<LogKind::Warning, 9>)
      .Named("LogError", &LogParts<LogKind::Error, 8>)
      .Func<&XLog::LogStack>("LogStack")
      .Func<&XLog::LogStackWarning>("LogStackWarning")
      .Func<&XLog::LogStackError>("LogStackError")
      .Func<&XLog::LogAnsiColorLog>("LogAnsiColorLog")
      .Func<&ColorLog1, &ColorLog2>("LogColorLog")
      .Func<&ColorErr1, &ColorErr2>("LogColorErrorLog")
      .Func<&XLog::LogBundleLog>("LogBundleLog")
      .Func<&XLog::LogSpriteAtlasLog>("LogSpriteAtlasLog")
      .Func<&XLog::LogProcessLog>("LogProcessLog")
      .Func<&XLog::LogResBranchLog>("LogResBranchLog")
      .Func<&MatchName1, &MatchName2>("LogBundleIsMatchName")
      .Func<&XLog::LogBundleLogWithName>("LogBundleLogWithName")
      .New<Ctor<>>()
      .Var<&GetText<&XLog::XLOG_TAG_NORMAL>, &SetText<&XLog::XLOG_TAG_NORMAL>>("XLOG_TAG_NORMAL")
      .Var<&GetText<&XLog::XLOG_TAG_WARNING>, &SetText<&XLog::XLOG_TAG_WARNING>>("XLOG_TAG_WARNING")
      .Var<&GetText<&XLog::XLOG_TAG_ERROR>, &SetText<&XLog::XLOG_TAG_ERROR>>("XLOG_TAG_ERROR")
      .Var<&GetText<&XLog::XLOG_SPLIT>, &SetText<&XLog::XLOG_SPLIT>>("XLOG_SPLIT")
      .End();
}

// In md5Compare the order of the two adapters matters: the text form is listed before the byte
// form, as a script string could serve for either.
void Wrap_XMd5(script::Registrar& r) {
  r.BeginClass<XMd5>("XMd5")
      .Func<&Md5CompareTexts, &Md5CompareBytes>("md5Compare")
      .Func<&Md5Format>("md5Format")
      .Func<&XMd5::md5FromString>("md5FromString")
      .Func<&Md5FromBytesToBytes>("md5FromBytesToBytes")
      .Func<&XMd5::md5StringToBytes>("md5StringToBytes")
      .Func<&Md5FromBytes>("md5FromBytes")
      .Func<&XMd5::md5CompareFile>("md5CompareFile")
      .Func<&XMd5::md5FromFile>("md5FromFile")
      .Func<&XMd5::md5FromFileToBytes>("md5FromFileToBytes")
      .New<Ctor<>>()
      .End();
}

// Binds XTime's functions directly, without adapters; any that return an XDateTime reach the
// script as a table through the Traits at the top.
void Wrap_XTime(script::Registrar& r) {
  r.BeginClass<XTime>("XTime")
      .Func<&XTime::GetTimestamp>("GetTimestamp")
      .Func<&XTime::GetTimeMilliSeconds>("GetTimeMilliSeconds")
      .Func<&XTime::GetTimeTick>("GetTimeTick")
      .Func<&XTime::TimestampTightToLocal>("TimestampTightToLocal")
      .Func<&XTime::TightLocalToTimestamp>("TightLocalToTimestamp")
      .Func<&XTime::TimestampToLocalDateTime>("TimestampToLocalDateTime")
      .Func<&XTime::TimestampFormatLocal>("TimestampFormatLocal")
      .Func<&XTime::TimestampToLocalDateZero>("TimestampToLocalDateZero")
      .Func<&XTime::TimestampToUTCDateTime>("TimestampToUTCDateTime")
      .Func<&XTime::TimestampToUTCDateZero>("TimestampToUTCDateZero")
      .Func<&XTime::TimestampFormatUTC>("TimestampFormatUTC")
      .New<Ctor<>>()
      .End();
}

// Offers only an empty constructor, so a script can create the object and pass it around but finds
// no members registered on it here.
void Wrap_XJsonObj(script::Registrar& r) { r.BeginClass<XJsonObj>("XJsonObj").New<Ctor<>>().End(); }

// Names XStream as the base class and registers the common and writing groups on top. It is
// created empty, without arguments.
void Wrap_XStreamWriter(script::Registrar& r) {
  auto b = r.BeginClass<XStreamWriter, XStream>("XStreamWriter");
  StreamMembers<XStreamWriter>(b, false, true, false);
  b.New<Ctor<>>().End();
}

// Has every member group but no constructor. A script gets an object by creating a reader or a
// writer, or by calling NewStreamByInput.
void Wrap_XStream(script::Registrar& r) {
  auto b = r.BeginClass<XStream>("XStream");
  StreamMembers<XStream>(b, true, true, true);
  b.End();
}

// The mirror image of the writer: common and reading groups, no Flush. It can be created empty or
// over a byte array, depending on whether an argument is given.
void Wrap_XStreamReader(script::Registrar& r) {
  auto b = r.BeginClass<XStreamReader, XStream>("XStreamReader");
  StreamMembers<XStreamReader>(b, true, false, false);
  b.New<Ctor<>, Ctor<script::Bytes>>().End();
}

}  // namespace bindings

namespace bindings {

// Quantize and Float45dot have forms that differ in parameter type rather than count, so Overload
// spells out each signature to pick it. The plane-crossing functions use the adapters above and
// are told apart by argument count.
void Wrap_XMath(script::Registrar& r) {
  r.BeginClass<M>("XMath")
      .Func<&M::Abs>("Abs")
      .Func<Overload<Vector3 (*)(Vector3, Vector3)>(&M::Quantize),
            Overload<Vector3 (*)(Vector3, float)>(&M::Quantize)>("Quantize")
      .Func<&M::GetWorldBounds>("GetWorldBounds")
      .Func<Overload<float (*)(float, int)>(&M::Float45dot),
            Overload<Vector3 (*)(Vector3, int)>(&M::Float45dot)>("Float45dot")
      .Func<&M::Double45dot>("Double45dot")
      .Func<&CornersOnY>("GetBoxColliderCornerOnY")
      .Func<&M::GetBoxColliderVertPos>("GetBoxColliderVertPos")
      .Func<&M::Angle2Radian>("Angle2Radian")
      .Func<&M::Radian2Angle>("Radian2Angle")
      .Func<&M::CalcTriAngleLine>("CalcTriAngleLine")
      .Func<&M::CalcSpritePosYByAngle>("CalcSpritePosYByAngle")
      .Func<&M::CalcPlanePosToCamPos>("CalcPlanePosToCamPos")
      .Func<&CamCross1, &CamCross2>("CalcCameraToPlaneYCrossPoint")
      .Func<&LineCross2, &LineCross3>("CalcLineToPlaneYCrossPoint")
      .Func<&ScreenCross3, &ScreenCross4>("CalcScreenToPlaneYCrossPoint")
      .Func<&M::IsPointInWorldRect>("IsPointInWorldRect")
      .Func<&M::IsLineCrossCircle>("IsLineCrossCircle")
      .Func<&M::CalPlaneLineIntersectPoint>("CalPlaneLineIntersectPoint")
      .New<Ctor<>>()
      .End();
}

// The five adapters become one script function, chosen by how many arguments are given. Add, Sub,
// Mul and Div are registered as constants, so a script can use their names in place of bare
// numbers.
void Wrap_XDoubleCalc(script::Registrar& r) {
  r.BeginClass<D>("XDoubleCalc")
      .Func<&Calc4, &Calc6, &Calc8, &Calc10, &Calc12>("CalcLongVal")
      .New<Ctor<>>()
      .Const("Add", D::Add)
      .Const("Sub", D::Sub)
      .Const("Mul", D::Mul)
      .Const("Div", D::Div)
      .End();
}

}  // namespace bindings
