/*
 * Formats log lines and passes them to the engine's debug log at normal, warning or error level.
 * Normal lines appear only while IsLogOpen finds an installed test that returns true; warnings and
 * errors bypass that gate. The tests and the bundle name source are function pointers held in
 * atomics, so they can be installed while other threads log. Until a test is installed, normal
 * logging stays closed.
 */
#include "foundation/XLog.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <cstdlib>

#include "engine/Log.h"

// constinit guarantees that these exist before dynamic initialization begins, so static
// constructors elsewhere can already use them.
constinit XLogText XLog::XLOG_TAG_NORMAL{"[_QV_I] "};
constinit XLogText XLog::XLOG_TAG_WARNING{"[_QV_W] "};
constinit XLogText XLog::XLOG_TAG_ERROR{"[_QV_E] "};
constinit XLogText XLog::XLOG_SPLIT{" | "};

constinit std::atomic<XLog::FlagTest> XLog::gEditorTest{nullptr};
constinit std::atomic<XLog::FlagTest> XLog::gDevelopModeTest{nullptr};
constinit std::atomic<XLog::TextSource> XLog::gBundleLogMatchName{nullptr};

namespace {

constexpr std::string_view kDefaultColor = "c145ebbb";

// The color is given without '#', and an empty one selects the default. The fixed markup takes 17
// characters, so the reserve avoids regrowth.
std::string ColorLine(std::string_view msg, std::string_view color) {
  if (color.empty()) color = kDefaultColor;
  std::string line;
  line.reserve(msg.size() + color.size() + 24);
  line.append("<color=#").append(color).append(">").append(msg).append("</color>");
  return line;
}

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Tries each start position in turn, folding ASCII letters only; other bytes must match exactly.
// An empty part matches any text.
bool ContainsIgnoreCase(std::string_view text, std::string_view part) {
  if (part.size() > text.size()) return false;
  for (size_t i = 0; i + part.size() <= text.size(); ++i) {
    size_t j = 0;
    while (j < part.size() && FoldAscii(text[i + j]) == FoldAscii(part[j])) ++j;
    if (j == part.size()) return true;
  }
  return false;
}

// Splits a demangled "ns::Type::Method(args)" into the declaring type and the method name.
void SplitFunctionName(std::string_view full, std::string& type, std::string& method) {
  // Without a parenthesis find gives npos and substr keeps the whole name, which is the case for
  // plain C symbols.
  size_t paren = full.find('(');
  std::string_view name = full.substr(0, paren);
  // Skip a leading return type ("void ns::F") of template instances.
  size_t blank = name.rfind(' ');
  if (blank != std::string_view::npos && name.find('<') == std::string_view::npos) name = name.substr(blank + 1);
  size_t sep = name.rfind("::");
  // A free function outside a namespace has no qualifier, so its type part is left empty.
  if (sep == std::string_view::npos) {
    type.clear();
    method.assign(name);
  } else {
    type.assign(name.substr(0, sep));
    method.assign(name.substr(sep + 2));
  }
}

}  // namespace

// Release here pairs with the acquire loads in the readers, so whatever was set up before
// installing the test is visible when it is called. Passing null removes the test.
void XLog::SetEditorTest(FlagTest test) { gEditorTest.store(test, std::memory_order_release); }
void XLog::SetDevelopModeTest(FlagTest test) { gDevelopModeTest.store(test, std::memory_order_release); }
void XLog::SetBundleLogMatchNameSource(TextSource source) {
  gBundleLogMatchName.store(source, std::memory_order_release);
}

void XLog::_MotorLog(std::string_view msg) { engine::Debug::Log(msg); }
void XLog::_MotorLogWarning(std::string_view msg) { engine::Debug::LogWarning(msg); }
void XLog::_MotorLogError(std::string_view msg) { engine::Debug::LogError(msg); }

bool XLog::IsLogOpen() {
  // The pointer is loaded once into a local, so the null check and the call see the same function
  // even if another thread replaces it.
  if (FlagTest editor = gEditorTest.load(std::memory_order_acquire); editor && editor()) return true;
  FlagTest develop = gDevelopModeTest.load(std::memory_order_acquire);
  return develop && develop();
}

// Appends one line per stack frame, up to 64, starting with this function's own frame. A frame
// that cannot be resolved still gets a line, with empty parts.
std::string XLog::StackText(std::string_view msg) {
  std::string text(msg);
  void* frames[64];
  int count = backtrace(frames, 64);
  for (int i = 0; i < count; ++i) {
    std::string file, type, method;
    Dl_info info{};
    if (dladdr(frames[i], &info) != 0) {
      if (info.dli_fname) {
        std::string_view path = info.dli_fname;
        size_t slash = path.rfind('/');
        file.assign(slash == std::string_view::npos ? path : path.substr(slash + 1));
      }
      if (info.dli_sname) {
        int status = 0;
        char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
        // Names that are not mangled C++ make the demangler fail, and the raw symbol is used
        // instead. The parts are copied into strings here, so the buffer can be freed next.
        SplitFunctionName(status == 0 && demangled ? demangled : info.dli_sname, type, method);
        // The demangler allocates with malloc, so free is the matching release; null after a
        // failure is fine.
        std::free(demangled);
      }
    }
    // Source lines need debug information this listing does not read: 0 stands for unavailable.
    text.append(file).append(" : ").append(type).append(" : ").append(method).append(" | line = 0\n");
  }
  return text;
}

void XLog::LogStack(std::string_view msg) {
  // Tested before StackText, so a closed log does not pay for walking and resolving the stack.
  if (!IsLogOpen()) return;
  _MotorLog(StackText(msg));
}
void XLog::LogStackWarning(std::string_view msg) { _MotorLogWarning(StackText(msg)); }
void XLog::LogStackError(std::string_view msg) { _MotorLogError(StackText(msg)); }

void XLog::LogAnsiColorLog(std::string_view msg) {
  if (!IsLogOpen()) return;
  std::string line = "\\033[1;92m";
  line.append(msg).append("\\033[0m");
  _MotorLog(line);
}

void XLog::LogColorLog(std::string_view msg, std::string_view color) {
  if (!IsLogOpen()) return;
  _MotorLog(ColorLine(msg, color));
}

void XLog::LogColorErrorLog(std::string_view msg, std::string_view color) {
  _MotorLogError(ColorLine(msg, color));
}

void XLog::LogBundleLog(std::string_view msg) {
  // LogColorLog tests again, but checking here first avoids building the joined text when the log
  // is closed.
  if (!IsLogOpen()) return;
  LogColorLog(xlog_detail::Concat("[BundleLog] ", msg), "c145ebbb");
}
void XLog::LogSpriteAtlasLog(std::string_view msg) {
  if (!IsLogOpen()) return;
  LogColorLog(xlog_detail::Concat("[SpriteAtlasLog] ", msg), "c145ebff");
}
void XLog::LogProcessLog(std::string_view msg) {
  if (!IsLogOpen()) return;
  LogColorLog(xlog_detail::Concat("[Process] ", msg), "169168ff");
}
void XLog::LogResBranchLog(std::string_view msg) {
  if (!IsLogOpen()) return;
  LogColorLog(xlog_detail::Concat("[ResBranch] ", msg), "467798ff");
}

bool XLog::LogBundleIsMatchName(std::string_view bundleName, std::string_view matchName) {
  // Declared outside the branch because matchName may become a view into it and is read until the
  // return.
  std::string launcherName;
  if (matchName.empty()) {
    if (TextSource source = gBundleLogMatchName.load(std::memory_order_acquire)) launcherName = source();
    matchName = launcherName;
  }
  // An empty search text would match every bundle, so it counts as no match.
  if (bundleName.empty() || matchName.empty()) return false;
  return ContainsIgnoreCase(bundleName, matchName);
}

void XLog::LogBundleLogWithName(std::string_view bundleName, std::string_view msg) {
  LogColorErrorLog(xlog_detail::Concat("[BundleLog] MatchName:", bundleName, " | ", msg), "ffd258bb");
}
