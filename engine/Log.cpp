/*
 * Sends each console line to the registered handlers and, when echo is on, to stderr. Log,
 * LogWarning, LogError and LogException go through Write, which works on a copy of the handler
 * list taken under the registry's lock. LogCapture is built on the same handlers: it registers one
 * in its constructor, stores lines under its own mutex and unregisters in its destructor.
 */
#include "engine/Log.h"

#include <atomic>
#include <cstdio>
#include <utility>

namespace engine {
namespace {

struct Registry {
  std::mutex mutex;
  std::vector<std::pair<int, LogHandler>> handlers;
  int nextId = 1;
  std::atomic<bool> echo{false};
};

Registry& GetRegistry() {
  static Registry registry;
  return registry;
}

const char* TypeName(LogType type) {
  switch (type) {
    case LogType::Error:
      return "Error";
    case LogType::Assert:
      return "Assert";
    case LogType::Warning:
      return "Warning";
    case LogType::Log:
      return "Log";
    case LogType::Exception:
      return "Exception";
  }
  return "Log";
}

}  // namespace

namespace Debug {

void Write(LogType type, std::string_view message) {
  Registry& r = GetRegistry();
  // Relaxed order is enough because the flag guards no other data.
  if (r.echo.load(std::memory_order_relaxed)) {
    // The precision limits the print to the view's length, as a string_view need not end in a zero
    // byte.
    std::fprintf(stderr, "[%s] %.*s\n", TypeName(type), static_cast<int>(message.size()), message.data());
  }
  // Copy the handlers so one may log or unregister without deadlocking the console.
  std::vector<std::pair<int, LogHandler>> handlers;
  {
    std::lock_guard lock(r.mutex);
    handlers = r.handlers;
  }
  // Runs over the copy, so a handler added during the loop misses this message and one removed
  // still gets it.
  for (auto& [id, handler] : handlers) {
    try {
      handler(message, std::string_view{}, type);
    } catch (...) {
      // A failing handler must not take the logging thread down.
    }
  }
}

void Log(std::string_view message) { Write(LogType::Log, message); }
void LogWarning(std::string_view message) { Write(LogType::Warning, message); }
void LogError(std::string_view message) { Write(LogType::Error, message); }
void LogException(std::string_view message) { Write(LogType::Exception, message); }

int AddLogHandler(LogHandler handler) {
  Registry& r = GetRegistry();
  std::lock_guard lock(r.mutex);
  // Ids count up and are not reused, so an old id does not remove a later handler.
  int id = r.nextId++;
  r.handlers.emplace_back(id, std::move(handler));
  return id;
}

void RemoveLogHandler(int id) {
  Registry& r = GetRegistry();
  std::lock_guard lock(r.mutex);
  std::erase_if(r.handlers, [id](const auto& entry) { return entry.first == id; });
}

void SetEcho(bool echo) { GetRegistry().echo.store(echo, std::memory_order_relaxed); }

}  // namespace Debug

LogCapture::LogCapture() {
  // The handler holds this, so it is tied to one object; a copied LogCapture would share mHandler
  // and record nothing itself.
  mHandler = Debug::AddLogHandler([this](std::string_view message, std::string_view, LogType type) {
    std::lock_guard lock(mMutex);
    mLines.push_back({type, std::string(message)});
  });
}

LogCapture::~LogCapture() { Debug::RemoveLogHandler(mHandler); }

std::vector<LogCapture::Line> LogCapture::Lines() const {
  std::lock_guard lock(mMutex);
  return mLines;
}

std::vector<std::string> LogCapture::Texts() const {
  std::lock_guard lock(mMutex);
  std::vector<std::string> out;
  for (const Line& line : mLines) out.push_back(line.text);
  return out;
}

std::vector<std::string> LogCapture::Texts(LogType type) const {
  std::lock_guard lock(mMutex);
  std::vector<std::string> out;
  for (const Line& line : mLines) {
    if (line.type == type) out.push_back(line.text);
  }
  return out;
}

bool LogCapture::Contains(std::string_view fragment) const {
  std::lock_guard lock(mMutex);
  for (const Line& line : mLines) {
    // An empty fragment is found in any line, so it matches as soon as one line exists.
    if (line.text.find(fragment) != std::string::npos) return true;
  }
  return false;
}

bool LogCapture::Contains(LogType type, std::string_view fragment) const {
  std::lock_guard lock(mMutex);
  for (const Line& line : mLines) {
    if (line.type == type && line.text.find(fragment) != std::string::npos) return true;
  }
  return false;
}

void LogCapture::Clear() {
  std::lock_guard lock(mMutex);
  mLines.clear();
}

}  // namespace engine
