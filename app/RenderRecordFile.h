#pragma once
// The player's record of what the cameras draw (zelmora --render-record FILE): after each frame's
// cameras, tab-separated lines led by the frame number, below a header line that names the
// columns (frame, camera, kind, object, material, vertices, indices, lines, values). Kinds:
//   mesh      a queued mesh draw a camera recorded (object: the mesh's name; material: the
//             material's shader; values: the material's properties as the draw took them)
//   renderer  a mesh renderer of a loaded scene, enabled on an active object whose layer a running
//             camera's culling mask holds, with a mesh on its filter (object: its path; material:
//             its first material's shader; values: its property block). The engine keeps no
//             record of these, so the file lists what each camera would draw of them.
//   lines     the immediate-mode lines a running camera drew in the frame through one material
//             (material: the material's instance id, 0 for none; lines: their count)
// A column that does not apply to a kind holds "-". Values are "name=value" separated by spaces
// in property-id order: numbers bare, vectors and colours "(x,y,z,w)", arrays "[(..),(..)]",
// matrices by their 16 numbers, textures by name ("-" for none).

#include <fstream>
#include <string>

namespace ZelmoraBoot {

class RenderRecordFile {
 public:
  // Opens (truncates) the file and follows the cameras phase of the current World; false when
  // the file cannot be written or no World runs.
  bool Open(const std::string& path);
  ~RenderRecordFile();

  // The header line (no newline).
  static const char* Header();
  // The current frame's lines (each ending in a newline) after `out`; mesh draws are those the
  // render log took after `logMark` (a value of RenderLog::appended()).
  static void AppendFrame(long long logMark, std::string& out);

 private:
  void WriteFrame();

  std::ofstream mOut;
  std::string mText;
  long long mLogMark = 0;
  bool mSubscribed = false;
};

}  // namespace ZelmoraBoot
