/*
 * Turns each frame's drawing into tab-separated rows of a text file. Open writes the header and
 * binds WriteFrame to the World's camera phase; WriteFrame lets AppendFrame build the rows in a
 * buffer, then writes and flushes them. AppendFrame joins three sources: the render log since a
 * mark, the mesh renderers of the loaded scenes, and the lines recorded per camera. The log mark
 * has to move on after each frame, or the same draws would be listed again.
 */
#include "app/RenderRecordFile.h"

#include <algorithm>
#include <charconv>
#include <type_traits>
#include <variant>

#include "engine/Camera.h"
#include "engine/Event.h"
#include "engine/GL.h"
#include "engine/GameObject.h"
#include "engine/Mesh.h"
#include "engine/RenderLog.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Shader.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/ui/CanvasPass.h"

namespace ZelmoraBoot {

namespace {

// Shortest form that reads back as the same float ("0.1", "16", "-2.5e-07").
void AppendNumber(std::string& out, float v) {
  // A float in shortest form needs about 15 characters at most, so 32 leave room. If the
  // conversion failed all the same, the range would run from buf to buf and append nothing.
  char buf[32];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, ec == std::errc() ? p : buf);
}

void AppendVector(std::string& out, float x, float y, float z, float w) {
  out += '(';
  AppendNumber(out, x);
  out += ',';
  AppendNumber(out, y);
  out += ',';
  AppendNumber(out, z);
  out += ',';
  AppendNumber(out, w);
  out += ')';
}

void AppendTexture(std::string& out, const engine::Texture* texture) {
  out += texture && !texture->name().empty() ? texture->name() : std::string("-");
}

// The type held in the variant picks the format. The last branch takes whatever alternative is
// left and treats get() as a texture pointer, so a new kind of value needs its own branch above
// it.
template <class Value>
void AppendValue(std::string& out, const Value& value) {
  std::visit(
      [&out](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, float>) {
          AppendNumber(out, v);
        } else if constexpr (std::is_same_v<T, int>) {
          out += std::to_string(v);
        } else if constexpr (std::is_same_v<T, engine::Color>) {
          AppendVector(out, v.r, v.g, v.b, v.a);
        } else if constexpr (std::is_same_v<T, engine::Vector4>) {
          AppendVector(out, v.x, v.y, v.z, v.w);
        } else if constexpr (std::is_same_v<T, engine::Matrix4x4>) {
          out += '(';
          for (int i = 0; i < 16; ++i) {
            if (i > 0) out += ',';
            // The second index runs fastest: i = 6 gives v(1, 2).
            AppendNumber(out, v(i / 4, i % 4));
          }
          out += ')';
        } else if constexpr (std::is_same_v<T, std::vector<engine::Vector4>>) {
          out += '[';
          for (std::size_t i = 0; i < v.size(); ++i) {
            if (i > 0) out += ',';
            AppendVector(out, v[i].x, v[i].y, v[i].z, v[i].w);
          }
          out += ']';
        } else if constexpr (std::is_same_v<T, engine::TextureHandle>) {
          AppendTexture(out, v.texture.Get());
        } else {
          AppendTexture(out, v.get());
        }
      },
      value);
}

// Serves both a draw's properties and a renderer's property block, in the container's own order.
// The space goes before each pair but the first, so no blank trails the row.
template <class Values>
void AppendValues(std::string& out, const Values& values) {
  if (values.empty()) {
    out += '-';
    return;
  }
  bool first = true;
  for (const auto& [id, value] : values) {
    if (!first) out += ' ';
    first = false;
    out += engine::Shader::PropertyName(id);
    out += '=';
    AppendValue(out, value);
  }
}

// Sums over the sub-meshes: two with 36 and 6 indices give 42, none gives 0.
int IndexCount(const engine::Mesh& mesh) {
  int n = 0;
  for (const std::vector<int>& indices : mesh.DeviceSubMeshes()) n += static_cast<int>(indices.size());
  return n;
}

// Ends with a tab, so the caller goes straight on with the object column.
void AppendLead(std::string& out, const std::string& frame, const std::string& camera, const char* kind) {
  out += frame;
  out += '\t';
  out += camera.empty() ? std::string("-") : camera;
  out += '\t';
  out += kind;
  out += '\t';
}

std::string CameraName(const engine::Camera& camera) {
  const engine::GameObject* go = camera.gameObject();
  return go ? go->name() : std::string();
}

}  // namespace

// Leaves out the frame column, which Open puts in front. The order must match the fields
// AppendFrame writes: nine to a row, so eight tabs.
const char* RenderRecordFile::Header() { return "camera\tkind\tobject\tmaterial\tvertices\tindices\tlines\tvalues"; }

bool RenderRecordFile::Open(const std::string& path) {
  engine::World* world = engine::World::Current();
  // Tested before the open, which truncates: without a World an existing file keeps its contents.
  if (!world) return false;
  mOut.open(path, std::ios::binary | std::ios::trunc);
  if (!mOut) return false;
  mOut << "frame\t" << Header() << '\n';
  // Draws logged before this point stay out of the first frame's rows.
  mLogMark = engine::RenderLog::appended();
  // The callback holds this object's address, so the object must not move until the destructor has
  // unbound it.
  world->cameraPhase() += engine::Callback<void()>::Bind(this, &RenderRecordFile::WriteFrame);
  mSubscribed = true;
  return true;
}

RenderRecordFile::~RenderRecordFile() {
  // The World may already be gone, and its camera phase with it; then there is nothing to unbind.
  if (engine::World* world = engine::World::Current(); world && mSubscribed)
    world->cameraPhase() -= engine::Callback<void()>::Bind(this, &RenderRecordFile::WriteFrame);
}

void RenderRecordFile::WriteFrame() {
  mText.clear();
  AppendFrame(mLogMark, mText);
  mLogMark = engine::RenderLog::appended();
  mOut << mText;
  mOut.flush();
}

void RenderRecordFile::AppendFrame(long long logMark, std::string& out) {
  const int frameCount = engine::Time::frameCount();
  const std::string frame = std::to_string(frameCount);
  for (const engine::RenderRecord* r : engine::RenderLog::Since(logMark)) {
    if (r->kind != engine::RenderPassKind::Mesh && r->kind != engine::RenderPassKind::MeshInstanced) continue;
    AppendLead(out, frame, r->camera, "mesh");
    out += r->source.empty() ? std::string("-") : r->source;
    out += '\t';
    out += r->shader.empty() ? std::string("-") : r->shader;
    out += '\t';
    out += std::to_string(r->vertexCount);
    out += '\t';
    out += std::to_string(r->indexCount);
    out += "\t-\t";
    // No property set and an empty one both end up as "-".
    if (r->properties) {
      AppendValues(out, r->properties->values);
    } else {
      out += '-';
    }
    out += '\n';
  }

  // The scenes' mesh renderers, gathered once for every camera.
  struct Drawn {
    const engine::GameObject* object;
    const engine::MeshRenderer* renderer;
    const engine::Mesh* mesh;
  };
  std::vector<Drawn> drawn;
  for (int i = 0; i < engine::SceneManager::sceneCount(); ++i) {
    const engine::Scene scene = engine::SceneManager::GetSceneAt(i);
    if (!scene.isLoaded()) continue;
    for (const engine::GameObject* root : scene.GetRootGameObjects()) {
      root->VisitSubtree(false, [&drawn](const engine::GameObject* go) {
        const auto* renderer = go->GetComponent<engine::MeshRenderer>();
        const auto* filter = go->GetComponent<engine::MeshFilter>();
        // Both components and a mesh are required here, so the camera loop below can use the
        // pointers without testing them again.
        if (renderer && renderer->enabled() && filter && filter->sharedMesh())
          drawn.push_back({go, renderer, filter->sharedMesh()});
        return true;
      });
    }
  }

  for (const engine::Camera* camera : engine::Camera::allCameras()) {
    const std::string name = CameraName(*camera);
    for (const Drawn& d : drawn) {
      const int layer = d.object->layer();
      // The range test comes first because shifting an int by a negative count or by 32 and more
      // is undefined. Layer 5, for example, tests mask bit 32.
      if (layer < 0 || layer > 31 || (camera->cullingMask() & (1 << layer)) == 0) continue;
      AppendLead(out, frame, name, "renderer");
      out += engine::CanvasPass::ObjectPath(d.object);
      out += '\t';
      const engine::Material* material = d.renderer->sharedMaterial();
      out += material ? material->shaderName() : std::string("-");
      out += '\t';
      out += std::to_string(d.mesh->vertexCount());
      out += '\t';
      out += std::to_string(IndexCount(*d.mesh));
      out += "\t-\t";
      AppendValues(out, d.renderer->propertyBlock().values());
      out += '\n';
    }
    // Lines by material, in the order each material first drew.
    std::vector<std::pair<int, int>> byMaterial;
    // A vector with a linear search keeps the order of first use, which a map sorted by id would
    // lose. Lines with material ids 7, 3, 7 become (7, 2) and (3, 1).
    for (const engine::GLLineRecord& line : engine::GL::LinesOf(camera->GetInstanceID(), frameCount)) {
      auto it = std::find_if(byMaterial.begin(), byMaterial.end(),
                             [&line](const std::pair<int, int>& m) { return m.first == line.materialId; });
      if (it == byMaterial.end()) {
        byMaterial.emplace_back(line.materialId, 1);
      } else {
        ++it->second;
      }
    }
    for (const auto& [materialId, count] : byMaterial) {
      AppendLead(out, frame, name, "lines");
      out += "-\t";
      out += std::to_string(materialId);
      out += "\t-\t-\t";
      out += std::to_string(count);
      out += "\t-\n";
    }
  }
}

}  // namespace ZelmoraBoot
