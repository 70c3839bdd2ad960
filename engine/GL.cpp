/*
 * Keeps the immediate-mode state and turns a Begin..End span into one RenderRecord. Matrices and
 * the current pass live in one function-local static, the open draw and the kept lines in gDraw.
 * Vertices go into the ring for LINES and into vectors for other modes; End closes the draw,
 * appends its record and, for QUADS with a material, runs the pass. Reading lines back joins ring
 * points with the per-draw and per-colour entries by line number. Line entries take the material
 * current at Begin, render records the one current at End.
 */
#include "engine/GL.h"

#include <algorithm>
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
};

GLState& State() {
  static GLState state;
  return state;
}

// The back buffer is dereferenced unchecked, so it must exist whenever no render target is active.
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
  // Both matrices are copied out before pop_back, which ends the life of the pair they come from.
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

namespace {

// Drops the entries no kept line needs any more (the one in force at `firstKept` stays),
// in batches so that the vectors settle at a capacity and stop allocating.
template <class Entries>
void Trim(Entries& entries, long long firstKept) {
  auto inForce = std::upper_bound(entries.begin(), entries.end(), firstKept,
                                  [](long long n, const auto& e) { return n < e.firstLine; });
  if (inForce == entries.begin()) return;
  const auto unused = std::prev(inForce) - entries.begin();
  // Erasing shifts the entries that stay, so it waits until at least half can go: 40 unused of 80
  // are erased, 40 of 100 are not.
  if (unused >= 32 && unused * 2 >= static_cast<std::ptrdiff_t>(entries.size()))
    entries.erase(entries.begin(), entries.begin() + unused);
}

// Adds an entry from firstLine on, or replaces the last one when no line has used it yet.
template <class Entries, class Entry>
void Note(Entries& entries, const Entry& entry) {
  // Keeps firstLine strictly ascending, which the binary searches need. Two colour changes before
  // the same line leave one entry, the later.
  if (!entries.empty() && entries.back().firstLine >= entry.firstLine) {
    entries.back() = entry;
    return;
  }
  entries.push_back(entry);
}

}  // namespace

long long GL::OpenPoints() {
  const Draw& d = gDraw;
  if (d.mode != LINES) return 0;
  // After a wrap the cursor can lie before drawStart, and the wrap count makes up for the negative
  // difference. In a ring of 10 with drawStart at 8, four vertices leave the cursor at 2: 10 + (2
  // - 8) = 4.
  return d.wraps * static_cast<long long>(kPointRing) + (d.cursor - d.drawStart);
}

long long GL::FirstKeptLine() {
  const Draw& d = gDraw;
  const auto kept = static_cast<long long>(kMaxDrawRecords);
  // An open draw's line slots past the spare one held the oldest kept lines.
  const long long written = (OpenPoints() + 1) / 2;
  return std::max(d.keptFrom, d.drawn - kept + std::clamp(written - 1, 0LL, kept));
}

void GL::NoteLineColor() {
  // The line number rounds up past a half-written line: after 3 points the new colour starts at
  // drawn + 2, as it does after 4.
  Draw& d = gDraw;
  // A line already begun keeps the colour of its first vertex.
  Note(d.colors, gl_detail::LineColor{d.drawn + (OpenPoints() + 1) / 2, d.color});
}

void GL::AddVertex(float x, float y, float z) {
  // Both vectors grow together, so uvs[i] belongs to vertices[i]; the current coordinate repeats
  // until TexCoord2 changes it.
  gDraw.vertices.emplace_back(x, y, z);
  gDraw.uvs.push_back(gDraw.uv);
}

void GL::Begin(int mode) {
  Draw& d = gDraw;
  // An earlier draw never ended keeps no lines; the kept lines it wrote over are gone.
  if (d.mode == LINES) {
    // Must come before the cursor and wrap count are reset, since FirstKeptLine works out from
    // them how much was overwritten.
    d.keptFrom = FirstKeptLine();
    d.cursor = d.drawStart;
    d.wraps = 0;
    while (!d.draws.empty() && d.draws.back().firstLine >= d.drawn) d.draws.pop_back();
    while (!d.colors.empty() && d.colors.back().firstLine >= d.drawn) d.colors.pop_back();
  }
  d.mode = mode;
  d.vertices.clear();
  d.uvs.clear();
  d.uv = Vector2();
  d.color = engine::Color::white();
  if (mode != LINES) return;
  if (d.points.empty()) {
    // Sized once and not resized later, so the raw pointers into the ring stay valid from draw to
    // draw.
    d.points.resize(kPointRing);
    d.cursor = d.drawStart = d.points.data();
    d.ringEnd = d.points.data() + kPointRing;
  }
  d.wraps = 0;
  const GLState& s = State();
  const Camera* camera = Camera::current();
  const Material* material = s.material.Get();
  // An earlier LINES draw that ended without a complete line began at this same number, so its
  // entry is replaced.
  Note(d.draws, gl_detail::LineDraw{d.drawn, Time::frameCount(), camera ? camera->GetInstanceID() : 0,
                                    material ? material->GetInstanceID() : 0, s.pass});
  Note(d.colors, gl_detail::LineColor{d.drawn, d.color});
}

void GL::End() {
  ENGINE_ASSERT_MAIN_THREAD();
  Draw& d = gDraw;
  if (d.mode < 0) return;
  GLState& s = State();
  RenderTexture& target = Target();
  RenderRecord r;
  r.frame = Time::frameCount();
  r.kind = RenderPassKind::Immediate;
  r.mode = d.mode;
  r.destination = target.name();
  r.destinationId = target.GetInstanceID();
  if (d.mode == LINES) {
    const long long points = OpenPoints();
    if (points % 2) {  // the trailing odd vertex is dropped
      if (d.cursor == d.points.data()) d.cursor = d.ringEnd;
      --d.cursor;
    }
    r.firstLine = d.drawn;
    r.lineCount = static_cast<int>(points / 2);
    d.drawn += points / 2;
    // The next draw starts where this one stopped. Dropping an odd vertex keeps this slot even, so
    // a line's two points never straddle the ring's end.
    d.drawStart = d.cursor;
    d.wraps = 0;
  } else {
    r.vertices = d.vertices;
    r.uvs = d.uvs;
  }
  Material* material = s.material.Get();
  std::shared_ptr<const PropertySnapshot> props;
  Texture* source = nullptr;
  if (material) {
    // One snapshot serves both the record and DrawPass, so the log holds the same property values
    // the pass is given.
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
  const int mode = d.mode;
  // Closed before trimming, so that FirstKeptLine sees no open points; the mode is copied first
  // because the QUADS test below still needs it.
  d.mode = -1;
  d.vertices.clear();
  d.uvs.clear();
  if (mode == LINES) {
    Trim(d.draws, FirstKeptLine());
    Trim(d.colors, FirstKeptLine());
  }
  RenderLog::Append(std::move(r));
  if (mode == QUADS && material) Graphics::DrawPass(Graphics::ImageOf(source), target, material, s.pass, {}, props);
}

template <class Visit>
void GL::VisitLines(long long from, long long to, Visit visit) {
  const Draw& d = gDraw;
  from = std::max(from, FirstKeptLine());
  to = std::min(to, d.drawn);
  if (from >= to) return;
  // Finds the first entry beyond `from`; the one before it is in force there. Trim leaves that
  // entry in place for every kept line.
  auto after = [from](const auto& entries) {
    return std::upper_bound(entries.begin(), entries.end(), from,
                            [](long long n, const auto& e) { return n < e.firstLine; });
  };
  auto draw = after(d.draws);
  auto color = after(d.colors);
  // The end points of line `from`, counted back from the first of line `drawn`.
  const auto head = static_cast<std::size_t>(d.drawStart - d.points.data());
  const auto back = static_cast<std::size_t>(2 * (d.drawn - from));
  // In a ring of 10 with the head at 2, 7 lines drawn and `from` 4, back is 6 and reading starts
  // at 2 + 10 - 6 = 6. Kept lines span less than the ring, so one wrap is enough.
  std::size_t at = head >= back ? head - back : head + kPointRing - back;
  for (long long n = from; n < to; ++n) {
    while (draw != d.draws.end() && draw->firstLine <= n) ++draw;
    while (color != d.colors.end() && color->firstLine <= n) ++color;
    const gl_detail::LineDraw& dr = *std::prev(draw);
    GLLineRecord line{dr.frame, dr.cameraId, dr.materialId, dr.pass, std::prev(color)->color, d.points[at],
                      d.points[at + 1]};
    visit(line);
    at += 2;
    if (at == kPointRing) at = 0;
  }
}

std::vector<GLLineRecord> GL::DrawnLines() {
  std::vector<GLLineRecord> out;
  VisitLines(0, gDraw.drawn, [&](const GLLineRecord& l) { out.push_back(l); });
  return out;
}

std::vector<GLLineRecord> GL::LinesOf(int cameraId, int frame) {
  std::vector<GLLineRecord> out;
  VisitLines(0, gDraw.drawn, [&](const GLLineRecord& l) {
    if (l.cameraId == cameraId && l.frame == frame) out.push_back(l);
  });
  return out;
}

std::vector<GLLineRecord> GL::LinesOf(const RenderRecord& draw) {
  std::vector<GLLineRecord> out;
  if (draw.kind != RenderPassKind::Immediate || draw.mode != LINES) return out;
  // VisitLines clips the range, so an old record yields fewer lines than its lineCount, or none,
  // once later draws have overwritten them.
  VisitLines(draw.firstLine, draw.firstLine + draw.lineCount, [&](const GLLineRecord& l) { out.push_back(l); });
  return out;
}

void GL::ClearDrawnLines() { gDraw.keptFrom = gDraw.drawn; }  // an open draw keeps its lines: they count at its end

void GL::Clear(bool, bool clearColor, engine::Color backgroundColor) {
  RenderTexture& target = Target();
  RenderRecord r;
  r.frame = Time::frameCount();
  r.kind = RenderPassKind::Clear;
  r.destination = target.name();
  r.destinationId = target.GetInstanceID();
  r.clearFlags = clearColor ? 2 : 3;
  r.clearColor = backgroundColor;
  // Logged even when no colour is filled.
  RenderLog::Append(std::move(r));
  if (clearColor) target.Fill(Color32(backgroundColor));
}

void GL::Reset() {
  State() = GLState{};
  Draw& d = gDraw;
  d.mode = -1;
  d.vertices.clear();
  d.uvs.clear();
  // Drops the points of an open draw but leaves the ring allocated for the next one.
  d.cursor = d.drawStart;
  d.wraps = 0;
  d.keptFrom = d.drawn;  // the numbering goes on, so older records find nothing
  // With keptFrom equal to drawn, VisitLines returns before it looks for an entry, so empty lists
  // do no harm.
  d.draws.clear();
  d.colors.clear();
}

}  // namespace engine
