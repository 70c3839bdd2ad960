/*
 * Queues blits between render textures and replays them in the order they were added. Replaying
 * leaves the queue as it is, so the same commands run again at the next call.
 */
#include "engine/CommandBuffer.h"

#include "engine/Graphics.h"
#include "engine/MainThread.h"
#include "engine/RenderLog.h"
#include "engine/Time.h"

namespace engine {

void CommandBuffer::Blit(RenderBuffer source, RenderBuffer dest) {
  mCommands.push_back({Ref<RenderTexture>(source.target), source.kind, Ref<RenderTexture>(dest.target)});
}

void CommandBuffer::Execute(const Camera&) const {
  ENGINE_ASSERT_MAIN_THREAD();
  for (const Command& c : mCommands) {
    RenderTexture* src = c.source.Get();
    RenderTexture* dst = c.dest.Get();
    // Checked before the record is built, so a skipped command leaves no trace in the log.
    if (!src || !dst) continue;
    RenderRecord r;
    r.frame = Time::frameCount();
    r.kind = RenderPassKind::Blit;
    r.source = src->name();
    r.sourceId = src->GetInstanceID();
    r.destination = dst->name();
    r.destinationId = dst->GetInstanceID();
    r.shader = "Hidden/BlitCopy";
    r.pass = 0;
    r.commandBuffer = name();
    r.sourceBuffer = c.sourceKind == RenderBuffer::Kind::Depth ? "Depth" : "Color";
    // Logged ahead of the draw, so records keep the order of the passes.
    RenderLog::Append(std::move(r));
    Graphics::DrawPass(src->image(), *dst, nullptr, 0, {}, nullptr);
  }
}

}  // namespace engine
