// Immediate mesh draws, and the pixels of mesh draws through a shader with a surface kernel.
#include "engine/GL.h"
#include "engine/Graphics.h"
#include "engine/MainThread.h"
#include "engine/Mesh.h"
#include "engine/RenderLog.h"
#include "engine/SoftRasterizer.h"
#include "engine/Time.h"

namespace engine {

// Draws over the target's present picture: it copies the pixels out, rasterises the sub-mesh once
// per matrix into the copy, then installs the result as a new image. A sub-mesh index out of range
// leaves the target unchanged.
void Graphics::DrawMeshPixels(RenderTexture& target, const Mesh& mesh, int submesh, const Material& material,
                              std::shared_ptr<const SurfaceKernel> kernel, std::span<const Matrix4x4> objectToClip) {
  // The device's copy of the mesh: an unreadable mesh draws too.
  const auto& subMeshes = mesh.DeviceSubMeshes();
  if (submesh < 0 || static_cast<std::size_t>(submesh) >= subMeshes.size()) return;
  const auto& positions = mesh.DeviceVertices();
  const auto& uv = mesh.DeviceUv();
  const auto& colors = mesh.DeviceColors();
  std::vector<RasterVertex> verts(positions.size());
  for (std::size_t i = 0; i < positions.size(); ++i) {
    verts[i].position = positions[i];
    // The uv and colour lists may be shorter than the positions; vertices past their end keep
    // RasterVertex's defaults.
    if (i < uv.size()) verts[i].uv = uv[i];
    if (i < colors.size()) verts[i].color = colors[i];
  }
  std::vector<Color32> pixels = target.pixels();
  SoftRasterizer raster(pixels, target.width(), target.height());
  raster.SetTexture(material.mainTexture());
  raster.SetSurface(std::move(kernel), material.Snapshot());
  // One rasteriser and one write-back serve the whole batch, so the pixels are moved out after the
  // last instance is drawn.
  for (const Matrix4x4& m : objectToClip) raster.DrawTriangles(m, verts, subMeshes[static_cast<std::size_t>(submesh)]);
  target.SetImage(PixelImage::FromPixels(target.width(), target.height(), std::move(pixels)));
}

void Graphics::DrawMeshNow(const Mesh& mesh, Vector3 position, const Quaternion& rotation) {
  ENGINE_ASSERT_MAIN_THREAD();
  int pass = 0;
  Material* material = GL::PassMaterial(&pass);
  // Without a current pass nothing is recorded or drawn.
  if (!material) return;
  RenderTexture* active = RenderTexture::active();
  // No active target means the screen, matching what a Blit to null leaves behind.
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
  if (auto kernel = ShaderKernels::FindSurface(material->shaderName())) {
    // Read right to left: the mesh is rotated and moved at unit scale, then taken through GL's
    // model-view and projection matrices.
    const Matrix4x4 m = GL::projection() * GL::modelview() * Matrix4x4::TRS(position, rotation, Vector3::one());
    // The span views the local m, which outlives the call; this path draws sub-mesh 0.
    DrawMeshPixels(target, mesh, 0, *material, std::move(kernel), std::span(&m, 1));
  }
}

}  // namespace engine
