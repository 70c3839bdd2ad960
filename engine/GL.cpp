#include "engine/GL.h"

#include <memory>
#include <utility>

#include "engine/Camera.h"
#include "engine/Graphics.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/Material.h"
#include "engine/RenderLog.h"
#include "engine/RenderTexture.h"
#include "engine/Time.h"

namespace engine {
namespace {

struct GLState {
  Matrix4x4 modelview = Matrix4x4::identity();
  Matrix4x4 projection = Matrix4x4::identity();
  std::vector<std::pair<Matrix4x4, Matrix4x4>> stack;
  Ref<Material> material;
  int pass = 0;
  int mode = -1;  // -1: not between Begin and End
  Vector2 uv;
  engine::Color color = engine::Color::white();
  std::vector<Vector3> vertices;
  std::vector<engine::Color> colors;
  std::vector<Vector2> uvs;
};

GLState& State() {
  static GLState state;
  return state;
}

std::deque<GLLineRecord>& Lines() {
  static std::deque<GLLineRecord> lines;
  return lines;
}

void KeepLines(const GLState& s, const Material* material) {
  auto& lines = Lines();
  const Camera* camera = Camera::current();
  GLLineRecord line;
  line.frame = Time::frameCount();
  line.cameraId = camera ? camera->GetInstanceID() : 0;
  line.materialId = material ? material->GetInstanceID() : 0;
  line.pass = s.pass;
  // A trailing odd vertex makes no line.
  for (std::size_t i = 0; i + 1 < s.vertices.size(); i += 2) {
    if (lines.size() == kMaxDrawRecords) lines.pop_front();
    line.color = s.colors[i];
    line.start = s.vertices[i];
    line.end = s.vertices[i + 1];
    lines.push_back(line);
  }
}

RenderTexture& Target() {
  RenderTexture* active = RenderTexture::active();
  return active ? *active : *Graphics::backBuffer();
}

}  // namespace

void GL::PushMatrix() {
  GLState& s = State();
  s.stack.emplace_back(s.modelview, s.projection);
}

void GL::PopMatrix() {
  GLState& s = State();
  if (s.stack.empty()) {
    Debug::LogError("GL.PopMatrix: no matrices pushed");
    return;
  }
  std::tie(s.modelview, s.projection) = s.stack.back();
  s.stack.pop_back();
}

void GL::LoadOrtho() {
  GLState& s = State();
  s.modelview = Matrix4x4::identity();
  s.projection = Matrix4x4::Ortho(0, 1, 0, 1, -1, 100);
}

void GL::LoadIdentity() { State().modelview = Matrix4x4::identity(); }
void GL::LoadProjectionMatrix(const Matrix4x4& m) { State().projection = m; }
void GL::MultMatrix(const Matrix4x4& m) { State().modelview = State().modelview * m; }
const Matrix4x4& GL::modelview() { return State().modelview; }
const Matrix4x4& GL::projection() { return State().projection; }

void GL::SetPassMaterial(Material* material, int pass) {
  GLState& s = State();
  s.material = Ref<Material>(material);
  s.pass = pass;
}

Material* GL::PassMaterial(int* pass) {
  GLState& s = State();
  if (pass) *pass = s.pass;
  return s.material.Get();
}

void GL::Begin(int mode) {
  GLState& s = State();
  s.mode = mode;
  s.vertices.clear();
  s.uvs.clear();
  s.colors.clear();
  s.uv = Vector2();
  s.color = engine::Color::white();
}

void GL::Color(engine::Color c) { State().color = c; }

void GL::TexCoord2(float x, float y) { State().uv = {x, y}; }

void GL::Vertex3(float x, float y, float z) {
  GLState& s = State();
  if (s.mode < 0) return;
  s.vertices.emplace_back(x, y, z);
  s.uvs.push_back(s.uv);
  if (s.mode == LINES) s.colors.push_back(s.color);
}

void GL::End() {
  ENGINE_ASSERT_MAIN_THREAD();
  GLState& s = State();
  if (s.mode < 0) return;
  if (s.mode == LINES) KeepLines(s, s.material.Get());
  RenderTexture& target = Target();
  RenderRecord r;
  r.frame = Time::frameCount();
  r.kind = RenderPassKind::Immediate;
  r.mode = s.mode;
  r.destination = target.name();
  r.destinationId = target.GetInstanceID();
  r.vertices = std::move(s.vertices);
  r.uvs = std::move(s.uvs);
  Material* material = s.material.Get();
  std::shared_ptr<const PropertySnapshot> props;
  Texture* source = nullptr;
  if (material) {
    props = material->Snapshot();
    source = material->mainTexture();
    r.shader = material->shaderName();
    r.pass = s.pass;
    r.keywords = material->shaderKeywords();
    r.properties = props;
    if (source) {
      r.source = source->name();
      r.sourceId = source->GetInstanceID();
    }
  }
  const int mode = s.mode;
  s.mode = -1;
  s.vertices.clear();
  s.uvs.clear();
  s.colors.clear();
  RenderLog::Append(std::move(r));
  if (mode == QUADS && material) Graphics::DrawPass(Graphics::ImageOf(source), target, material, s.pass, {}, props);
}

const std::deque<GLLineRecord>& GL::DrawnLines() { return Lines(); }

std::vector<GLLineRecord> GL::LinesOf(int cameraId, int frame) {
  std::vector<GLLineRecord> out;
  for (const GLLineRecord& l : Lines())
    if (l.cameraId == cameraId && l.frame == frame) out.push_back(l);
  return out;
}

void GL::ClearDrawnLines() { Lines().clear(); }

void GL::Clear(bool, bool clearColor, engine::Color backgroundColor) {
  RenderTexture& target = Target();
  RenderRecord r;
  r.frame = Time::frameCount();
  r.kind = RenderPassKind::Clear;
  r.destination = target.name();
  r.destinationId = target.GetInstanceID();
  r.clearFlags = clearColor ? 2 : 3;
  r.clearColor = backgroundColor;
  RenderLog::Append(std::move(r));
  if (clearColor) target.Fill(Color32(backgroundColor));
}

void GL::Reset() {
  State() = GLState{};
  Lines().clear();
}

}  // namespace engine
