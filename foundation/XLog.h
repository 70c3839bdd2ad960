#pragma once
// XLog: the one logging facade. Info lines print only in the editor or in develop mode; warnings
// and errors always print. Every operation may be called from any thread.
//
// The gate's inputs belong to higher layers (the editor flag of the platform profile, the develop
// mode test of the platform variables, the launcher's bundle-log match name); they reach this
// layer through hooks that those layers install at start-up. A missing hook answers false / "".

#include <atomic>
#include <charconv>
#include <concepts>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

// A script-writable text shared with logging threads: replaced as a whole, so a reader sees the
// old or the new text, never a mixture. A reader keeps its snapshot alive while it uses it; the
// lock is held only to copy or swap the pointer. Constant-initialised, so it is usable from any
// other static initialiser.
class XLogText {
 public:
  constexpr explicit XLogText(const char* initial) : mInitial(initial) {}
  XLogText(const XLogText&) = delete;
  XLogText& operator=(const XLogText&) = delete;

  std::shared_ptr<const std::string> Snapshot() const {
    std::lock_guard lock(mMutex);
    if (!mValue) mValue = std::make_shared<const std::string>(mInitial);
    return mValue;
  }
  std::string Get() const { return *Snapshot(); }
  void Set(std::string value) {
    auto next = std::make_shared<const std::string>(std::move(value));
    std::lock_guard lock(mMutex);
    mValue.swap(next);  // the old text is freed outside the lock, by `next`
  }
  // Test fixtures only: the first text again.
  void Reset() {
    std::shared_ptr<const std::string> old;
    std::lock_guard lock(mMutex);
    mValue.swap(old);
  }

 private:
  const char* mInitial;
  mutable std::mutex mMutex;
  mutable std::shared_ptr<const std::string> mValue;
};

namespace xlog_detail {

// The ordinary textual form of one part, appended to `out`; a null part adds nothing.
inline void Append(std::string& out, std::string_view v) { out.append(v); }
inline void Append(std::string& out, const std::string& v) { out.append(v); }
inline void Append(std::string& out, const char* v) {
  if (v) out.append(v);
}
inline void Append(std::string& out, std::nullptr_t) { (void)out; }
inline void Append(std::string& out, char v) { out.push_back(v); }
inline void Append(std::string& out, bool v) { out.append(v ? "True" : "False"); }

template <class T>
  requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
void Append(std::string& out, T v) {
  char buf[64];
  auto result = std::to_chars(buf, buf + sizeof(buf), v);
  out.append(buf, result.ptr);
}

template <class T>
  requires std::is_enum_v<T>
void Append(std::string& out, T v) {
  Append(out, static_cast<std::underlying_type_t<T>>(v));
}

template <class T>
void Append(std::string& out, const std::optional<T>& v) {
  if (v) Append(out, *v);
}

template <class T>
  requires requires(const T& t) {
    { t.ToString() } -> std::convertible_to<std::string_view>;
  }
void Append(std::string& out, const T& v) {
  out.append(v.ToString());
}

template <class... Parts>
std::string Concat(const Parts&... parts) {
  std::string out;
  (Append(out, parts), ...);
  return out;
}

template <class First, class... Rest>
std::string Join(std::string_view split, const First& first, const Rest&... rest) {
  std::string out;
  Append(out, first);
  ((out.append(split), Append(out, rest)), ...);
  return out;
}

}  // namespace xlog_detail

class XLog {
 public:
  // Published tags; no operation here adds them.
  static XLogText XLOG_TAG_NORMAL;
  static XLogText XLOG_TAG_WARNING;
  static XLogText XLOG_TAG_ERROR;
  // Separator between the parts of a multi-part info line, read anew at every call.
  static XLogText XLOG_SPLIT;

  // Hooks installed by higher layers. Each must be callable from any thread.
  using FlagTest = bool (*)();
  using TextSource = std::string (*)();
  static void SetEditorTest(FlagTest test);
  static void SetDevelopModeTest(FlagTest test);
  static void SetBundleLogMatchNameSource(TextSource source);

  // Sinks: straight to the engine console, no gate, no decoration.
  static void _MotorLog(std::string_view msg);
  static void _MotorLogWarning(std::string_view msg);
  static void _MotorLogError(std::string_view msg);

  // The editor test first; the develop mode test only when it fails.
  static bool IsLogOpen();

  // 1 to 7 parts; two or more are joined with XLOG_SPLIT. The gate is tested before any text is built.
  template <class... Parts>
    requires(sizeof...(Parts) >= 1 && sizeof...(Parts) <= 7)
  static void Log(const Parts&... parts) {
    if (!IsLogOpen()) return;
    if constexpr (sizeof...(Parts) == 1) {
      _MotorLog(xlog_detail::Concat(parts...));
    } else {
      auto split = XLOG_SPLIT.Snapshot();
      _MotorLog(xlog_detail::Join(*split, parts...));
    }
  }

  // 1 to 9 parts, concatenated with nothing between them; always printed.
  template <class... Parts>
    requires(sizeof...(Parts) >= 1 && sizeof...(Parts) <= 9)
  static void LogWarning(const Parts&... parts) {
    _MotorLogWarning(xlog_detail::Concat(parts...));
  }

  // 1 to 8 parts, concatenated with nothing between them; always printed.
  template <class... Parts>
    requires(sizeof...(Parts) >= 1 && sizeof...(Parts) <= 8)
  static void LogError(const Parts&... parts) {
    _MotorLogError(xlog_detail::Concat(parts...));
  }

  // msg followed by one "{file} : {type} : {method} | line = {n}\n" line per frame, innermost first.
  static void LogStack(std::string_view msg);
  static void LogStackWarning(std::string_view msg);
  static void LogStackError(std::string_view msg);
  // The stack listing text itself (what the three above print after msg).
  static std::string StackText(std::string_view msg);

  static void LogAnsiColorLog(std::string_view msg);
  // An empty colour stands for the default "c145ebbb".
  static void LogColorLog(std::string_view msg, std::string_view color = {});
  static void LogColorErrorLog(std::string_view msg, std::string_view color = {});

  static void LogBundleLog(std::string_view msg);
  static void LogSpriteAtlasLog(std::string_view msg);
  static void LogProcessLog(std::string_view msg);
  static void LogResBranchLog(std::string_view msg);

  // Whether bundleName contains matchName (ASCII case-insensitive); an empty matchName stands
  // for the launcher's bundle-log match name.
  static bool LogBundleIsMatchName(std::string_view bundleName, std::string_view matchName = {});
  static void LogBundleLogWithName(std::string_view bundleName, std::string_view msg);

 private:
  static std::atomic<FlagTest> gEditorTest;
  static std::atomic<FlagTest> gDevelopModeTest;
  static std::atomic<TextSource> gBundleLogMatchName;
};
