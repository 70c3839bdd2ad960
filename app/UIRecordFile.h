#pragma once
// The player's record of what the UI draws (zelmora --ui-record FILE): after each frame's canvas
// pass, one tab-separated line per graphic in draw order, each led by the frame number, below a
// header line that names the columns.

#include <fstream>
#include <string>

namespace ZelmoraBoot {

class UIRecordFile {
 public:
  // Opens (truncates) the file and follows the canvas pass of the current World; false when the
  // file cannot be written.
  bool Open(const std::string& path);
  ~UIRecordFile();

 private:
  void WriteFrame();

  std::ofstream mOut;
  std::string mLine;
  bool mSubscribed = false;
};

}  // namespace ZelmoraBoot
