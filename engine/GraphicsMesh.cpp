// Immediate mesh draws: recorded as what would go to the GPU.
#include "engine/GL.h"
#include "engine/Graphics.h"
#include "engine/MainThread.h"
#include "engine/Mesh.h"
#include "engine/RenderLog.h"
#include "engine/Time.h"

namespace engine {

void Graphics::DrawMeshNow(const Mesh& mesh, Vector3 position, const Quaternion& rotation) {
  ENGINE_ASSERT_MAIN_THREAD();
  (void)position, (void)rotation;  // placement matters only to a picture, which is not drawn here
  int pass = 0;
  Material* material = GL::PassMaterial(&pass);
  if (!material) return;
  RenderTexture* active = RenderTexture::active();
  RenderTexture& target = active ? *active : *backBuffer();
  RenderRecord r;
  r.frame = Time::frameCount();
  r.kind = RenderPassKind::MeshNow;
  r.source = mesh.name();
  r.sourceId = mesh.GetInstanceID();
  r.destination = target.name();
  r.destinationId = target.GetInstanceID();
  r.shader = material->shaderName();
  r.pass = pass;
  RenderLog::Append(std::move(r));
}

}  // namespace engine
