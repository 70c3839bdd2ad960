/*
 * Keeps the settings in one process-wide map that is filled from the file on first use. Setters,
 * getters and deletions all go through Load(), changes mark the state dirty, and Save() turns the
 * map into text and swaps the file. The JSON layout itself is left to prefs::Parse and
 * prefs::Serialize.
 */
#include "engine/PlayerPrefs.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>
#include <variant>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/PlayerPrefsFormat.h"

namespace engine {
namespace {

// The file's layout is in PlayerPrefsFormat.h.
constexpr std::uintmax_t kMaxFileBytes = 16u << 20;  // settings files are small; refuse a huge one

using prefs::Value;

struct PrefsState {
  bool loaded = false;
  bool dirty = false;
  prefs::Values values;
};

PrefsState& S() {
  static PrefsState s;
  return s;
}

void Load() {
  PrefsState& s = S();
  if (s.loaded) return;
  // Set before reading, so a missing or refused file is tried once and leaves the map empty until
  // Reset().
  s.loaded = true;
  s.values.clear();
  if (Application::persistentDataPath().empty()) return;  // no World: nothing stored yet
  const std::string path = PlayerPrefs::FilePath();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return;
  auto size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxFileBytes) {
    Debug::LogError("PlayerPrefs: can't read " + path + ": too large or unreadable");
    return;
  }
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  auto values = prefs::Parse(buffer.str());
  if (!values) {
    Debug::LogError("PlayerPrefs: can't read " + path + ": not a settings file");
    return;
  }
  s.values = std::move(*values);
}

void Set(const std::string& key, Value value) {
  ENGINE_ASSERT_MAIN_THREAD();
  Load();
  // A key holds one value of one type: setting a string over an integer replaces the integer.
  S().values[key] = std::move(value);
  S().dirty = true;
}

template <class T>
T Get(const std::string& key, T fallback) {
  ENGINE_ASSERT_MAIN_THREAD();
  Load();
  auto it = S().values.find(key);
  if (it == S().values.end()) return fallback;
  // The stored type must match exactly, with no conversion: GetFloat on a key written by SetInt
  // returns the fallback.
  if (auto* v = std::get_if<T>(&it->second)) return *v;
  return fallback;
}

bool WriteAtomically(const std::string& path, const std::string& text) {
  // Kept beside the target because a rename can't cross file systems.
  const std::string temp = path + ".tmp";
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) {
    Debug::LogError("PlayerPrefs: can't write " + temp);
    return false;
  }
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // fflush hands the buffered bytes to the system before fsync can push them to disk. With ok last
  // in each condition, every step still runs after a failure, so the file is always closed.
  ok = std::fflush(f) == 0 && ok;
  ok = ::fsync(::fileno(f)) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  std::error_code ec;
  if (ok) {
    std::filesystem::rename(temp, path, ec);
    ok = !ec;
  }
  if (!ok) {
    std::filesystem::remove(temp, ec);
    Debug::LogError("PlayerPrefs: can't save " + path);
  }
  return ok;
}

}  // namespace

std::string PlayerPrefs::FilePath() { return Application::persistentDataPath() + "/PlayerPrefs.json"; }

void PlayerPrefs::SetInt(const std::string& key, int value) { Set(key, value); }
int PlayerPrefs::GetInt(const std::string& key, int defaultValue) { return Get<int>(key, defaultValue); }
void PlayerPrefs::SetFloat(const std::string& key, float value) { Set(key, value); }
float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
  return Get<float>(key, defaultValue);
}
void PlayerPrefs::SetString(const std::string& key, const std::string& value) { Set(key, value); }
std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
  return Get<std::string>(key, defaultValue);
}

bool PlayerPrefs::HasKey(const std::string& key) {
  Load();
  return S().values.count(key) != 0;
}

void PlayerPrefs::DeleteKey(const std::string& key) {
  Load();
  // Deleting a key that isn't there leaves the state unchanged, so it causes no write.
  if (S().values.erase(key)) S().dirty = true;
}

void PlayerPrefs::DeleteAll() {
  Load();
  S().values.clear();
  S().dirty = true;
}

bool PlayerPrefs::Save() {
  ENGINE_ASSERT_MAIN_THREAD();
  PrefsState& s = S();
  // Every change calls Load() first, so an unloaded state has nothing to save.
  if (!s.loaded || !s.dirty) return true;
  if (Application::persistentDataPath().empty()) {
    Debug::LogError("PlayerPrefs: no persistent data folder to save in");
    return false;
  }
  std::string text = prefs::Serialize(s.values);
  if (!WriteAtomically(FilePath(), text)) return false;
  // Cleared only after the file is in place, so a failed save is tried again by the next call.
  s.dirty = false;
  return true;
}

// Drops loaded, dirty and values together; changes not yet saved are lost.
void PlayerPrefs::Reset() { S() = PrefsState{}; }

}  // namespace engine
