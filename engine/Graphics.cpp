/*
 * Runs render passes by logging them and then giving the destination a new picture. The blits
 * settle on a live target, append a RenderRecord and hand the source's image to DrawPass, which
 * runs a kernel, shares the image or resamples it. Mesh draws take another path: they wait in a
 * static queue until RecordQueuedMeshes turns them into records, and sometimes pixels, for a
 * rendering camera. The queue and the back buffer are function-local statics shared by these
 * methods, and Reset clears both along with the log.
 */
#include "engine/Graphics.h"

#include <stdexcept>
#include <string>
#include <typeinfo>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/Mesh.h"
#include "engine/RenderLog.h"
#include "engine/Screen.h"
#include "engine/ShaderKernels.h"
#include "engine/SystemInfo.h"
#include "engine/Texture2D.h"
#include "engine/Time.h"

namespace engine {
namespace {

struct QueuedMesh {
  Ref<Mesh> mesh;
  Matrix4x4 matrix;
  Ref<Material> material;
  int layer = 0;
  // forOneCamera is kept apart from the reference, so a draw meant for one camera is not taken for
  // a draw for all if that camera goes away while the draw is queued.
  Ref<Camera> camera;  // empty for every camera
  bool forOneCamera = false;
  // An instanced draw: the sub-mesh through each of the matrices (the first is `matrix`).
  bool instanced = false;
  int submesh = 0;
  std::vector<Matrix4x4> instances;
};

std::vector<QueuedMesh>& MeshQueue() {
  static std::vector<QueuedMesh> queue;
  return queue;
}

std::shared_ptr<RenderTexture>& BackBufferSlot() {
  static std::shared_ptr<RenderTexture> slot;
  return slot;
}

// Turns a raw pointer into shared ownership; lock() gives null when no shared_ptr owns the
// texture.
std::shared_ptr<Texture> SharedOf(Texture* texture) {
  if (!texture) return nullptr;
  return std::static_pointer_cast<Texture>(texture->weak_from_this().lock());
}

// Folds a destroyed texture into null, so callers have one case to test.
Texture* Live(Texture* t) { return t && !t->IsDestroyed() ? t : nullptr; }

int MainTexId() {
  static const int id = Shader::PropertyToID("_MainTex");
  return id;
}

// Without a source, the source name and id keep the record's defaults. The target is a reference,
// so callers must have chosen a live one first.
RenderRecord Record(RenderPassKind kind, Texture* source, RenderTexture& target) {
  RenderRecord r;
  r.frame = Time::frameCount();
  r.kind = kind;
  if (source) {
    r.source = source->name();
    r.sourceId = source->GetInstanceID();
  }
  r.destination = target.name();
  r.destinationId = target.GetInstanceID();
  return r;
}

// The snapshot is passed in rather than taken here, so a blit's record and its kernel share the
// same property values.
void Describe(RenderRecord& r, Material& material, int pass, std::shared_ptr<const PropertySnapshot> props) {
  r.shader = material.shaderName();
  r.pass = pass;
  r.keywords = material.shaderKeywords();
  r.properties = std::move(props);
}

}  // namespace

// The slot owns the texture and the caller gets a bare pointer. Fetch it again instead of keeping
// it, since a later call after a resize replaces the texture.
RenderTexture* Graphics::backBuffer() {
  auto& slot = BackBufferSlot();
  const int w = Screen::width(), h = Screen::height();
  if (!slot || slot->IsDestroyed() || slot->width() != w || slot->height() != h) {
    slot = std::make_shared<RenderTexture>(w, h, 24, RenderTextureFormat::ARGB32);
    slot->set_name("BackBuffer");
    slot->Create();
  }
  return slot.get();
}

std::shared_ptr<const PixelImage> Graphics::ImageOf(Texture* texture) {
  if (!Live(texture)) return nullptr;
  // The exact type test settles plain render textures without a dynamic_cast; classes derived from
  // RenderTexture reach the cast below.
  if (typeid(*texture) == typeid(RenderTexture)) return static_cast<RenderTexture*>(texture)->image();
  if (auto* rt = dynamic_cast<RenderTexture*>(texture)) return rt->image();
  if (auto* t2 = dynamic_cast<Texture2D*>(texture)) {
    // Pixels that may not be read are stood in for by transparent black of the same size, so a
    // pass still gets an image with the right dimensions.
    if (!t2->isReadable()) return PixelImage::Solid(t2->width(), t2->height(), Color32(0, 0, 0, 0));
    return PixelImage::FromPixels(t2->width(), t2->height(), t2->GetPixels32());
  }
  return PixelImage::Solid(texture->width(), texture->height(), Color32(0, 0, 0, 0));
}

void Graphics::DrawPass(const std::shared_ptr<const PixelImage>& image, RenderTexture& target, Material* material,
                        int pass, std::vector<Vector2> taps,
                        const std::shared_ptr<const PropertySnapshot>& properties) {
  const int w = target.width(), h = target.height();
  std::shared_ptr<const ShaderKernel> kernel = material ? material->Kernel() : nullptr;
  if (kernel) {
    // A negative pass selects the last one: with three passes, -1 becomes 2.
    const int kernelPass = pass < 0 ? material->passCount() - 1 : pass;
    // The kernel is handed a plain pointer to the properties, so an empty snapshot fills in when
    // the caller has none.
    auto props = properties ? properties : std::make_shared<const PropertySnapshot>();
    // The work runs later, when the picture is read, so the lambda owns what it needs: shared
    // pointers to the kernel, image and properties, and its own keywords and taps. Capturing the
    // material instead would let later changes to it alter this pass.
    target.SetImage(PixelImage::Deferred(
        w, h, image ? image->depth() : 0,
        [kernel, image, props, keywords = material->shaderKeywords(), taps = std::move(taps), kernelPass, w,
         h](std::vector<Color32>& out) {
          KernelInput in;
          // Null when the pass has no source image, so a kernel must allow for that.
          in.source = image.get();
          in.width = w;
          in.height = h;
          in.pass = kernelPass;
          in.properties = props.get();
          in.keywords = &keywords;
          in.taps = &taps;
          (*kernel)(in, out);
        }));
    return;
  }
  if (!image) return;  // nothing to hand on: the target keeps its picture
  if (image->width() == w && image->height() == h) {
    // Sizes match, so the target shares the const image and no pixels are copied.
    target.SetImage(image);
  } else if (image->solidColor()) {
    // One colour stays that colour at any size, which spares the resampling.
    target.SetImage(PixelImage::Solid(w, h, *image->solidColor()));
  } else {
    target.SetImage(PixelImage::Deferred(w, h, image->depth(), [image, w, h](std::vector<Color32>& out) {
      ShaderKernels::Resample(*image, w, h, out);
    }));
  }
}

void Graphics::Blit(Texture* source, RenderTexture* dest) {
  ENGINE_ASSERT_MAIN_THREAD();
  source = Live(source);
  RenderTexture* target = dest && !dest->IsDestroyed() ? dest : backBuffer();
  // Gets dest as passed, not the resolved target: a null active target stands for the screen, and
  // DrawMeshNow reads it that way.
  RenderTexture::set_active(dest);
  RenderRecord r = Record(RenderPassKind::Blit, source, *target);
  r.shader = "Hidden/BlitCopy";
  r.pass = 0;
  RenderLog::Append(std::move(r));
  DrawPass(ImageOf(source), *target, nullptr, 0, {}, nullptr);
}

void Graphics::Blit(Texture* source, RenderTexture* dest, Material* material, int pass) {
  // Falls back before anything is recorded, so the log shows a plain Blit and not a BlitMaterial.
  if (!material || material->IsDestroyed()) {
    Blit(source, dest);
    return;
  }
  ENGINE_ASSERT_MAIN_THREAD();
  source = Live(source);
  RenderTexture* target = dest && !dest->IsDestroyed() ? dest : backBuffer();
  RenderTexture::set_active(dest);
  // Must come before Snapshot(), or the snapshot would hold the previous texture. The change stays
  // on the caller's material; with no source, its earlier "_MainTex" remains in use.
  if (source) material->SetTexture(MainTexId(), SharedOf(source));
  auto props = material->Snapshot();
  RenderRecord r = Record(RenderPassKind::BlitMaterial, source, *target);
  Describe(r, *material, pass, props);
  RenderLog::Append(std::move(r));
  DrawPass(ImageOf(source), *target, material, pass, {}, props);
}

void Graphics::BlitMultiTap(Texture* source, RenderTexture* dest, Material* material,
                            std::span<const Vector2> offsets) {
  ENGINE_ASSERT_MAIN_THREAD();
  // Unlike Blit there is no plain fallback: the call logs an error, adds no record and leaves the
  // active target as it was.
  if (!material || material->IsDestroyed()) {
    Debug::LogError("Graphics.BlitMultiTap: no material");
    return;
  }
  source = Live(source);
  RenderTexture* target = dest && !dest->IsDestroyed() ? dest : backBuffer();
  RenderTexture::set_active(dest);
  if (source) material->SetTexture(MainTexId(), SharedOf(source));
  auto props = material->Snapshot();
  RenderRecord r = Record(RenderPassKind::BlitMultiTap, source, *target);
  Describe(r, *material, 0, props);
  r.taps.assign(offsets.begin(), offsets.end());
  // Copied before the record is moved into the log, since r.taps can't be relied on afterwards.
  // The offsets span is just a view of the caller's memory, which a deferred kernel could outlive.
  std::vector<Vector2> taps = r.taps;
  RenderLog::Append(std::move(r));
  DrawPass(ImageOf(source), *target, material, 0, std::move(taps), props);
}

void Graphics::CopyTexture(Texture* source, Texture* dest) {
  ENGINE_ASSERT_MAIN_THREAD();
  source = Live(source);
  dest = Live(dest);
  // Either texture missing ends the call quietly; a size mismatch, by contrast, is logged. The
  // active target is left alone in every case.
  if (!source || !dest) return;
  if (source->width() != dest->width() || source->height() != dest->height()) {
    Debug::LogError("Graphics.CopyTexture: source " + std::to_string(source->width()) + "x" +
                    std::to_string(source->height()) + " and destination " + std::to_string(dest->width()) + "x" +
                    std::to_string(dest->height()) + " differ in size");
    return;
  }
  RenderRecord r;
  r.frame = Time::frameCount();
  r.kind = RenderPassKind::CopyTexture;
  r.source = source->name();
  r.sourceId = source->GetInstanceID();
  r.destination = dest->name();
  r.destinationId = dest->GetInstanceID();
  RenderLog::Append(std::move(r));
  auto image = ImageOf(source);
  // A render target shares the source's image, while a readable 2D texture has the pixels written
  // into it at once. Other destinations get the record but no new pixels.
  if (auto* rt = dynamic_cast<RenderTexture*>(dest)) {
    rt->SetImage(image);
  } else if (auto* t2 = dynamic_cast<Texture2D*>(dest); t2 && t2->isReadable()) {
    t2->SetPixels32(image->pixels());
  }
}

// Missing or destroyed arguments drop the draw silently. The layer is not checked here;
// RecordQueuedMeshes skips values outside 0..31.
void Graphics::DrawMesh(Mesh* mesh, const Matrix4x4& matrix, Material* material, int layer, Camera* camera) {
  ENGINE_ASSERT_MAIN_THREAD();
  if (!mesh || mesh->IsDestroyed() || !material || material->IsDestroyed()) return;
  if (camera && camera->IsDestroyed()) return;
  QueuedMesh q;
  q.mesh = Ref<Mesh>(mesh);
  q.matrix = matrix;
  q.material = Ref<Material>(material);
  q.layer = layer;
  q.camera = Ref<Camera>(camera);
  q.forOneCamera = camera != nullptr;
  MeshQueue().push_back(std::move(q));
}

int Graphics::queuedMeshCount() { return static_cast<int>(MeshQueue().size()); }

// The checks come before the queue is touched, so a call that throws leaves it unchanged.
void Graphics::DrawMeshInstanced(Mesh* mesh, int submeshIndex, Material* material,
                                 std::span<const Matrix4x4> matrices, int count, int layer, Camera* camera) {
  ENGINE_ASSERT_MAIN_THREAD();
  if (!SystemInfo::supportsInstancing())
    throw std::logic_error("DrawMeshInstanced: the device does not support instanced drawing");
  if (!mesh || mesh->IsDestroyed()) throw std::invalid_argument("DrawMeshInstanced: the mesh is missing");
  if (!material || material->IsDestroyed()) throw std::invalid_argument("DrawMeshInstanced: the material is missing");
  if (!material->enableInstancing())
    throw std::invalid_argument("DrawMeshInstanced: material '" + material->name() + "' does not enable instancing");
  if (submeshIndex < 0 || submeshIndex >= mesh->subMeshCount())
    throw std::invalid_argument("DrawMeshInstanced: sub-mesh " + std::to_string(submeshIndex) + " is outside mesh '" +
                                mesh->name() + "'");
  if (count < 0 || static_cast<std::size_t>(count) > matrices.size())
    throw std::invalid_argument("DrawMeshInstanced: count " + std::to_string(count) + " is outside the " +
                                std::to_string(matrices.size()) + " matrices given");
  if (layer < 0 || layer > 31)
    throw std::invalid_argument("DrawMeshInstanced: layer " + std::to_string(layer) + " is outside 0..31");
  // Must precede matrices[0], because an empty span has no first element.
  if (count == 0 || (camera && camera->IsDestroyed())) return;
  QueuedMesh q;
  q.mesh = Ref<Mesh>(mesh);
  q.matrix = matrices[0];
  q.material = Ref<Material>(material);
  q.layer = layer;
  q.camera = Ref<Camera>(camera);
  q.forOneCamera = camera != nullptr;
  q.instanced = true;
  q.submesh = submeshIndex;
  // Copies the first count matrices, so the caller may reuse its array straight away.
  q.instances.assign(matrices.begin(), matrices.begin() + count);
  MeshQueue().push_back(std::move(q));
}

void Graphics::RecordQueuedMeshes(Camera& camera, RenderTexture& picture, bool pixels) {
  auto& queue = MeshQueue();
  std::vector<QueuedMesh> drawn;
  // Splits the queue before drawing. With A for every camera, B for this one and C for another,
  // drawn receives A and B and the queue keeps A and C. B is used up even if the culling mask
  // rejects it below.
  std::erase_if(queue, [&](const QueuedMesh& q) {
    if (q.forOneCamera && q.camera.Get() != &camera) return false;
    drawn.push_back(q);
    return q.forOneCamera;  // a draw for one camera is that camera's once
  });
  // Products apply right to left: worldToClip * m places the mesh in the world, then in view
  // space, then projects it.
  const Matrix4x4 worldToClip = camera.projectionMatrix() * camera.worldToCameraMatrix();
  for (const QueuedMesh& q : drawn) {
    Mesh* mesh = q.mesh.Get();
    Material* material = q.material.Get();
    // The mesh or material may have gone since the draw was queued. The range test also keeps the
    // shift on the next line valid.
    if (!mesh || !material || q.layer < 0 || q.layer > 31) continue;
    // Layer 5, for example, tests the bit with value 32.
    if ((camera.cullingMask() & (1 << q.layer)) == 0) continue;
    RenderRecord r;
    r.frame = Time::frameCount();
    r.kind = q.instanced ? RenderPassKind::MeshInstanced : RenderPassKind::Mesh;
    r.source = mesh->name();
    r.sourceId = mesh->GetInstanceID();
    r.destination = picture.name();
    r.destinationId = picture.GetInstanceID();
    // The material is read now, not when the draw was queued, so changes made in between show in
    // the record.
    Describe(r, *material, -1, material->Snapshot());
    r.matrix = q.matrix;
    r.layer = q.layer;
    r.camera = camera.gameObject() ? camera.gameObject()->name() : std::string();
    r.instances = q.instanced ? static_cast<int>(q.instances.size()) : 1;
    r.vertexCount = mesh->vertexCount();
    for (const std::vector<int>& indices : mesh->DeviceSubMeshes()) r.indexCount += static_cast<int>(indices.size());
    RenderLog::Append(std::move(r));
    // From here on it is about pixels; the record above stays even when nothing is rasterised.
    if (!pixels || (q.instanced && !SystemInfo::deviceProfile().instancedDrawsDraw)) continue;
    auto kernel = ShaderKernels::FindSurface(material->shaderName());
    if (!kernel) continue;
    std::vector<Matrix4x4> toClip;
    if (q.instanced) {
      toClip.reserve(q.instances.size());
      for (const Matrix4x4& m : q.instances) toClip.push_back(worldToClip * m);
    } else {
      toClip.push_back(worldToClip * q.matrix);
    }
    DrawMeshPixels(picture, *mesh, q.submesh, *material, std::move(kernel), toClip);
  }
}

void Graphics::DropQueuedMeshes() { MeshQueue().clear(); }

// Releasing the slot makes the next backBuffer() call build a new texture.
void Graphics::Reset() {
  MeshQueue().clear();
  BackBufferSlot().reset();
  RenderLog::Clear();
}

}  // namespace engine
