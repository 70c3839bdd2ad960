#pragma once
// Passes over render targets: blits (plain, through a material's pass, multi-tap), texture
// copies and the screen as a back-buffer texture. Each pass appends a record to the RenderLog
// and leaves its picture in the destination: a plain blit copies (bilinear between sizes), a
// pass through a shader with a CPU kernel runs the kernel, any other pass hands its source's
// image on unchanged. Pictures are computed when first read (PixelImage). Main thread only.
//
// Queued mesh draws (DrawMesh, DrawMeshInstanced) are what the cameras would draw of the scene:
// each is recorded by the render of a camera that sees its layer, and rasterised on the CPU only
// into a target texture and through a shader with a surface kernel (ShaderKernels).

#include <memory>
#include <span>
#include <vector>

#include "engine/Material.h"
#include "engine/Matrix4x4.h"
#include "engine/PixelImage.h"
#include "engine/Quaternion.h"
#include "engine/RenderTexture.h"
#include "engine/Texture.h"

namespace engine {

class Camera;
class Mesh;

class Graphics {
 public:
  // The screen as a texture ("BackBuffer"), Screen::width() x Screen::height(); made anew,
  // cleared, when the screen's size has changed.
  static RenderTexture* backBuffer();

  // A plain copy of `source` into `dest` (null: the screen), which becomes the active target.
  static void Blit(Texture* source, RenderTexture* dest);
  // Through the material's pass (-1: every pass, the last one's picture remaining); the source
  // becomes the material's "_MainTex". No material means a plain copy.
  static void Blit(Texture* source, RenderTexture* dest, Material* material, int pass = -1);
  // Through the material with the source sampled at each of the texel offsets.
  static void BlitMultiTap(Texture* source, RenderTexture* dest, Material* material,
                           std::span<const Vector2> offsets);
  // Copies the whole picture; both must have the same size (an error is logged otherwise).
  static void CopyTexture(Texture* source, Texture* dest);

  // The picture a texture shows: a render target's own image, a 2D texture's pixels.
  static std::shared_ptr<const PixelImage> ImageOf(Texture* texture);
  // Puts `image` into `target` the way a pass through `material` (null: plain) would.
  static void DrawPass(const std::shared_ptr<const PixelImage>& image, RenderTexture& target, Material* material,
                       int pass, std::vector<Vector2> taps,
                       const std::shared_ptr<const PropertySnapshot>& properties);

  // Draws the mesh at once with the pass Material::SetPass made current, placed at the position
  // with the rotation, into the active target: a MeshNow record. Nothing without a pass. A pass
  // whose shader has a surface kernel also draws the mesh's pixels, through GL's projection and
  // model-view matrices.
  static void DrawMeshNow(const Mesh& mesh, Vector3 position, const Quaternion& rotation);

  // Queues the mesh, placed by the matrix and drawn with the material on the layer, for this
  // frame: with `camera` null every camera that renders in the rest of the frame records it; with
  // a camera, that camera's next render in the frame records it once. A camera records a draw
  // after its clear, when its culling mask holds the layer, as a Mesh record. Draws still queued
  // when the frame's cameras are done are dropped.
  static void DrawMesh(Mesh* mesh, const Matrix4x4& matrix, Material* material, int layer,
                       Camera* camera = nullptr);
  // Draws queued and not yet dropped (tests).
  static int queuedMeshCount();
  // Queues `count` instances of the sub-mesh, one per matrix (object to world), as DrawMesh
  // queues one draw; the render that takes it keeps a MeshInstanced record. Throws
  // std::invalid_argument for a missing mesh or material, a sub-mesh or count outside what is
  // given, a layer outside 0..31, or a material that does not enable instancing, and
  // std::logic_error on a device without instanced drawing. Shadows are not drawn here, so the
  // draw takes no shadow settings.
  static void DrawMeshInstanced(Mesh* mesh, int submeshIndex, Material* material, std::span<const Matrix4x4> matrices,
                                int count, int layer = 0, Camera* camera = nullptr);

 private:
  friend class Camera;
  friend class World;
  // Records the queued draws the camera sees into its picture; with `pixels`, those whose shader
  // has a surface kernel are drawn into it (instanced ones not where the device profile makes
  // instanced draws draw nothing).
  static void RecordQueuedMeshes(Camera& camera, RenderTexture& picture, bool pixels);
  // The end of the frame's cameras: the queue empties.
  static void DropQueuedMeshes();
  // The sub-mesh's triangles through each matrix (object to clip) into the target's picture.
  static void DrawMeshPixels(RenderTexture& target, const Mesh& mesh, int submesh, const Material& material,
                             std::shared_ptr<const SurfaceKernel> kernel, std::span<const Matrix4x4> objectToClip);
  static void Reset();
};

}  // namespace engine
