#pragma once
// Immediate-mode drawing into the active render target (none: the screen): a matrix stack, the
// pass a material made current (Material::SetPass), and vertices with texture coordinates
// between Begin and End. End records the draw (RenderPassKind::Immediate); a QUADS draw puts
// the material's "_MainTex" through the pass into the target, as a full-screen quad does (a
// shader kernel runs, any other pass hands the picture on).
// A LINES draw keeps each line (the camera rendering, or none, the frame, the pass's material
// and pass, the colour, the end points) among the latest kMaxDrawRecords lines: the end points
// go as they come into a ring reused frame to frame, the rest once per draw and per colour
// change; its render record names its range of lines instead of carrying vertices. Other
// modes' records carry their vertices and coordinates. Main thread only.

#include <cstddef>
#include <vector>

#include "engine/Color.h"
#include "engine/DebugDraw.h"
#include "engine/Matrix4x4.h"
#include "engine/Vector.h"

namespace engine {

class Material;
struct RenderRecord;

struct GLLineRecord {
  int frame = 0;
  int cameraId = 0;    // the camera rendering when the line was drawn, 0 for none
  int materialId = 0;  // of the pass's material, 0 for none
  int pass = 0;
  engine::Color color;
  Vector3 start;
  Vector3 end;
};

namespace gl_detail {

// What every line from firstLine on shares, up to the next entry.
struct LineDraw {
  long long firstLine = 0;
  int frame = 0;
  int cameraId = 0;
  int materialId = 0;
  int pass = 0;
};
struct LineColor {
  long long firstLine = 0;
  engine::Color color;
};

// GL's state, here so that its hot calls inline: the draw between Begin and End, and the kept
// lines. Lines are numbered from the first ever drawn; `drawn` counts the lines of ended draws,
// and the kept ones are the latest kMaxDrawRecords of them from keptFrom on. The end points
// sit in a ring, two a line; an open draw writes from drawStart on and counts its lines at its
// end. The ring holds one line more than it keeps, so a line being written never overwrites a
// kept one.
struct Draw {
  int mode = -1;  // -1: not between Begin and End
  Vector2 uv;
  engine::Color color = engine::Color::white();
  std::vector<Vector3> vertices;  // of other modes, reused draw to draw
  std::vector<Vector2> uvs;
  std::vector<Vector3> points;  // the ring, sized on the first LINES draw, then reused
  Vector3* cursor = nullptr;    // where the next end point goes
  Vector3* ringEnd = nullptr;
  Vector3* drawStart = nullptr;  // the first end point of line number `drawn`
  long long wraps = 0;           // of the cursor during the open draw
  long long drawn = 0;
  long long keptFrom = 0;
  std::vector<LineDraw> draws;  // ascending firstLine, trimmed as lines leave
  std::vector<LineColor> colors;
};

}  // namespace gl_detail

class GL {
 public:
  static constexpr int LINES = 1;
  static constexpr int TRIANGLES = 4;
  static constexpr int QUADS = 7;

  static void PushMatrix();
  // Without a pushed pair: an error in the log, nothing changes.
  static void PopMatrix();
  // An orthographic projection over the unit square (0..1 in x and y), identity model-view.
  static void LoadOrtho();
  static void LoadIdentity();
  static void LoadProjectionMatrix(const Matrix4x4& m);
  static void MultMatrix(const Matrix4x4& m);
  static const Matrix4x4& modelview();
  static const Matrix4x4& projection();

  // Takes the frame, the camera rendering and the pass's material and pass for the draw.
  static void Begin(int mode);
  static void TexCoord2(float x, float y) { gDraw.uv = {x, y}; }
  // The colour of the vertices that follow (white after Begin).
  static void Color(engine::Color c) {
    gDraw.color = c;
    if (gDraw.mode == LINES) NoteLineColor();
  }
  // Inline: a grid draws thousands a frame. A line's colour is its first vertex's; a trailing
  // odd vertex makes no line.
  static void Vertex3(float x, float y, float z) {
    Draw& d = gDraw;
    if (d.mode == LINES) {
      *d.cursor = {x, y, z};
      if (++d.cursor == d.ringEnd) {
        d.cursor = d.points.data();
        ++d.wraps;
      }
    } else if (d.mode >= 0) {
      AddVertex(x, y, z);
    }
  }
  static void Vertex(Vector3 v) { Vertex3(v.x, v.y, v.z); }
  static void End();
  // Fills the active target with the colour when clearColor (depth is not kept here).
  static void Clear(bool clearDepth, bool clearColor, engine::Color backgroundColor);

  // The kept lines of LINES draws, oldest first.
  static std::vector<GLLineRecord> DrawnLines();
  // The kept lines one camera drew in one frame.
  static std::vector<GLLineRecord> LinesOf(int cameraId, int frame);
  // The kept lines of one LINES draw's render record (none for other records).
  static std::vector<GLLineRecord> LinesOf(const RenderRecord& draw);
  static void ClearDrawnLines();

  // The material and pass that Material::SetPass made current.
  static void SetPassMaterial(Material* material, int pass);
  // That material (null when none or destroyed) and its pass.
  static Material* PassMaterial(int* pass = nullptr);

 private:
  friend class World;
  static void Reset();

  static constexpr std::size_t kPointRing = 2 * (kMaxDrawRecords + 1);

  using Draw = gl_detail::Draw;
  static constinit inline Draw gDraw{};

  // End points the open draw has written.
  static long long OpenPoints();
  static long long FirstKeptLine();
  // Calls visit(record) for the ended lines numbered from..to-1 that are kept, in order.
  template <class Visit>
  static void VisitLines(long long from, long long to, Visit visit);
  // A colour change inside a LINES draw, from its next line on.
  static void NoteLineColor();
  // A vertex of a draw other than LINES (kept for its record).
  static void AddVertex(float x, float y, float z);
};

}  // namespace engine
