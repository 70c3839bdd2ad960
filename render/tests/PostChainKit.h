// Shared ground of the post-processing chain's tests: the post shaders in the engine's set,
// each with a test kernel that stamps its pass into the image, a camera with the chain on a
// screen one tape wide, and the tape read back from the screen.
//
// A stamp kernel writes (code, pass, 0, 255) into pixel 0 of every row and moves the rest of
// the row one pixel to the right, so a row of the output lists the passes that made it, newest
// first; plain copies move nothing. The camera clears to kBackground, which ends the tape.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Graphics.h"
#include "engine/RenderLog.h"
#include "engine/Screen.h"
#include "engine/Shader.h"
#include "engine/ShaderKernels.h"
#include "engine/Texture2D.h"
#include "render/XPostKernels.h"
#include "render/XPostProcess.h"
#include "render/tests/RenderTestKit.h"

namespace posttest {

struct StampShader {
  const char* name;
  int passes;
  std::uint8_t code;
};

inline const std::vector<StampShader>& StampShaders() {
  static const std::vector<StampShader> shaders = {
      {"QV/PostProcess", 1, 10},
      {"QV/PostProcess/Bloom", 2, 11},
      {"QV/PostProcess/Dark", 1, 12},
      {"QV/PostProcess/Gray", 1, 13},
      {"QV/PostProcess/Saturation", 1, 14},
      {"QV/PostProcess/ChromaticDispersion", 1, 15},
      {"QV/PostProcess/RadialBlur", 1, 16},
      {"QV/PostProcess/RadialDark", 1, 17},
      {"QV/PostProcess/ColorGrading", 1, 18},
      {"QV/PostProcess/FilmGrain", 1, 19},
      {"QV/PostProcess/Fog", 3, 20},
      {"QV/PostProcess/FXAA", 2, 21},
      {"QV/PostProcess/BlitAlpha", 1, 22},
  };
  return shaders;
}

// The shader's short name ("Gray"; "Main" for the chain's own material).
inline std::string ShortName(const std::string& shader) {
  if (shader == "QV/PostProcess") return "Main";
  const auto slash = shader.rfind('/');
  return slash == std::string::npos ? shader : shader.substr(slash + 1);
}

inline engine::ShaderKernel Stamp(std::uint8_t code) {
  return [code](const engine::KernelInput& in, std::vector<engine::Color32>& out) {
    const int sw = in.source ? in.source->width() : 0, sh = in.source ? in.source->height() : 0;
    for (int y = 0; y < in.height; ++y) {
      for (int x = 0; x < in.width; ++x) {
        engine::Color32 c(0, 0, 0, 0);
        if (x == 0)
          c = engine::Color32(code, static_cast<std::uint8_t>(in.pass), 0, 255);
        else if (x - 1 < sw && y < sh)
          c = in.source->pixels()[static_cast<size_t>(y) * sw + (x - 1)];
        out[static_cast<size_t>(y) * in.width + x] = c;
      }
    }
  };
}

class PostFixture : public rendertest::RenderFixture {
 protected:
  static constexpr int kTape = 48;
  static inline const engine::Color kBackground{0.2f, 0.4f, 0.6f, 1.0f};

  PostFixture() {
    engine::Screen::SetResolution(kTape, 2, false);
    engine::Shader::AddToEngineSet(engine::Shader::Create("QV/PostProcess/MultiTap", {"_MainTex"}));
    for (const StampShader& s : StampShaders()) {
      engine::Shader::AddToEngineSet(engine::Shader::Create(s.name, {"_MainTex"}, s.passes));
      engine::ShaderKernels::Register(s.name, Stamp(s.code));
    }
    camGo = engine::GameObject::Create("PostCamera");
    cam = camGo->AddComponent<engine::Camera>();
    cam->set_clearFlags(engine::CameraClearFlags::SolidColor);
    cam->set_backgroundColor(kBackground);
    post = XPostProcess::Get(camGo);
  }
  ~PostFixture() override {
    if (engine::IsAlive(camGo)) engine::DestroyImmediate(camGo);
    for (const StampShader& s : StampShaders()) engine::ShaderKernels::Unregister(s.name);
    XPostKernels::Register();
    XPostProcess::DestroyXPostProcess();
  }

  void Frame() { world.Step(1.0f / 30.0f); }

  // Every effect flag but the camera shot's, written one by one.
  void AllEffectsOn() {
    for (int t = 1; t < static_cast<int>(XPostType::EnumCount); ++t)
      if (t != static_cast<int>(XPostType::CameraShot)) post->SetFlag(static_cast<XPostType>(t), true);
  }
  // Noise textures for the film grain, as if InitXPostProcess had loaded them.
  void GiveNoise(int count) {
    XPostProcess::FilmGrainNoiseTexures = std::make_shared<XPostProcess::TextureList>();
    for (int i = 0; i < count; ++i) {
      auto t = std::make_shared<engine::Texture2D>(4, 4);
      t->set_name("noise" + std::to_string(i));
      XPostProcess::FilmGrainNoiseTexures->push_back(t);
    }
  }

  // The passes that made the screen's first row, oldest first: "Gray:0".
  static std::vector<std::string> Tape() {
    const auto& px = engine::Graphics::backBuffer()->pixels();
    const engine::Color32 bg(kBackground);
    std::vector<std::string> out;
    for (int x = 0; x < kTape; ++x) {
      const engine::Color32 c = px[static_cast<size_t>(x)];
      if (c == bg) break;
      std::string name = "?" + std::to_string(c.r);
      for (const StampShader& s : StampShaders())
        if (s.code == c.r) name = ShortName(s.name);
      out.push_back(name + ":" + std::to_string(c.g));
    }
    return {out.rbegin(), out.rend()};
  }

  // The records appended since `mark`.
  static std::vector<engine::RenderRecord> Since(long long mark) {
    std::vector<engine::RenderRecord> out;
    for (const engine::RenderRecord* r : engine::RenderLog::Since(mark)) out.push_back(*r);
    return out;
  }
  // The passes through `shader` since `mark`.
  static std::vector<engine::RenderRecord> Passes(long long mark, const std::string& shader) {
    std::vector<engine::RenderRecord> out;
    for (const engine::RenderRecord& r : Since(mark))
      if (r.shader == shader) out.push_back(r);
    return out;
  }

  engine::GameObject* camGo = nullptr;
  engine::Camera* cam = nullptr;
  XPostProcess* post = nullptr;
};

}  // namespace posttest
