/*
 * Answers platform questions by asking the engine anew on each call and keeping no state, with the
 * engine's profile mapped to the local Kind and the folder paths passed through.
 */
#include "core/XEngineVarientPlatform.h"

#include <filesystem>
#include <system_error>

#include "engine/Application.h"

XVarientPlatform::Kind XVarientPlatform::Current() {
  switch (engine::Application::platform()) {
    case engine::RuntimePlatform::Android: return Kind::Android;
    case engine::RuntimePlatform::IPhonePlayer: return Kind::IOS;
    case engine::RuntimePlatform::WebGLPlayer: return Kind::WebGL;
    case engine::RuntimePlatform::WindowsPlayer: return Kind::WindowsPlayer;
    case engine::RuntimePlatform::WindowsEditor: return Kind::WindowsEditor;
    case engine::RuntimePlatform::OSXEditor: return Kind::OSXEditor;
    case engine::RuntimePlatform::OSXPlayer: return Kind::OSXPlayer;
  }
  // A profile without a case above lands here and counts as Android, so a newly supported platform
  // needs its own case.
  return Kind::Android;
}

bool XVarientPlatform::IsEditor() { return engine::Application::isEditor(); }
std::string XVarientPlatform::DataPath() { return engine::Application::dataPath(); }
std::string XVarientPlatform::StreamingAssetsPath() { return engine::Application::streamingAssetsPath(); }
std::string XVarientPlatform::PersistentDataPath() { return engine::Application::persistentDataPath(); }
std::string XVarientPlatform::TemporaryCachePath() { return engine::Application::temporaryCachePath(); }

std::string XVarientPlatform::CurrentDirectory() {
  std::error_code ec;
  auto dir = std::filesystem::current_path(ec);
  // The error_code overload reports failure through ec instead of throwing, so a failed lookup
  // yields an empty string.
  return ec ? std::string() : dir.generic_string();
}
