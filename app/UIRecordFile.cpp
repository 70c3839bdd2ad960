/*
 * Writes the canvas pass's records to a text file, one row per record: Open binds WriteFrame to
 * the pass's recorded event, and the destructor unbinds it.
 */
#include "app/UIRecordFile.h"

#include "engine/Event.h"
#include "engine/Time.h"
#include "engine/ui/CanvasPass.h"

namespace ZelmoraBoot {

bool UIRecordFile::Open(const std::string& path) {
  mOut.open(path, std::ios::binary | std::ios::trunc);
  if (!mOut) return false;
  mOut << "frame\t" << engine::CanvasPass::Header() << '\n';
  // Bound by address, so the object must stay in place while subscribed.
  engine::CanvasPass::recorded() += engine::Callback<void()>::Bind(this, &UIRecordFile::WriteFrame);
  mSubscribed = true;
  return true;
}

UIRecordFile::~UIRecordFile() {
  if (mSubscribed) engine::CanvasPass::recorded() -= engine::Callback<void()>::Bind(this, &UIRecordFile::WriteFrame);
}

void UIRecordFile::WriteFrame() {
  const std::string frame = std::to_string(engine::Time::frameCount());
  for (const engine::CanvasRecord& r : engine::CanvasPass::records()) {
    // The member buffer is reused from row to row.
    mLine.clear();
    mLine += frame;
    mLine += '\t';
    engine::CanvasPass::AppendLine(r, mLine);
    mLine += '\n';
    mOut << mLine;
  }
  mOut.flush();
}

}  // namespace ZelmoraBoot
