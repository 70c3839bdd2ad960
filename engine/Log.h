#pragma once
// The engine console: info, warning and error lines and a log-message event.
// Thread-safe: any thread may log; handlers run on the logging thread, in registration order.

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

using LogHandler = std::function<void(std::string_view message, std::string_view stackTrace, LogType type)>;

namespace Debug {
void Log(std::string_view message);
void LogWarning(std::string_view message);
void LogError(std::string_view message);
void LogException(std::string_view message);
void Write(LogType type, std::string_view message);

// Registers a handler of the log-message event; the result removes it again.
int AddLogHandler(LogHandler handler);
void RemoveLogHandler(int id);

// Whether lines also go to stderr (the player turns this on; tests leave it off).
void SetEcho(bool echo);
}  // namespace Debug

// Records every console line while alive: the tests' window on the log.
class LogCapture {
 public:
  struct Line {
    LogType type;
    std::string text;
  };
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<Line> Lines() const;
  // Texts of one type (or all when type is empty).
  std::vector<std::string> Texts() const;
  std::vector<std::string> Texts(LogType type) const;
  bool Contains(std::string_view fragment) const;
  bool Contains(LogType type, std::string_view fragment) const;
  void Clear();

 private:
  mutable std::mutex mMutex;
  std::vector<Line> mLines;
  int mHandler = 0;
};

}  // namespace engine
