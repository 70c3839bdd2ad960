#pragma once
// Stored key-value settings: integers, floats and strings by key, kept in memory and written
// to "PlayerPrefs.json" in the persistent-data folder by Save (and when the application quits).
// A save replaces the file atomically: a temporary file in the same folder is written, flushed
// to disk and renamed over the old one, so a failed or interrupted save leaves the old settings.

#include <string>
#include <string_view>

namespace engine {

class PlayerPrefs {
 public:
  static void SetInt(const std::string& key, int value);
  static int GetInt(const std::string& key, int defaultValue = 0);
  static void SetFloat(const std::string& key, float value);
  static float GetFloat(const std::string& key, float defaultValue = 0.0f);
  static void SetString(const std::string& key, const std::string& value);
  static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  // Writes the settings when they changed since the last load or save; false (and an error in
  // the log) when the file could not be written.
  static bool Save();
  // The settings file.
  static std::string FilePath();

 private:
  friend class World;
  // Forgets the settings in memory; the next use reads the file again.
  static void Reset();
};

}  // namespace engine
