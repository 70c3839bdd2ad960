#pragma once
// XImageCompressUtil: the name rule of compressed pictures ("<title>__wh__<width>x<height>.png")
// and the development machine's check that every size text file has its picture.

#include <string>
#include <vector>

class XImageCompressUtil {
 public:
  static inline std::string oriSizeSplitSymbol = "__wh__";
  static inline char oriSizeSplitSubSymbol = 'x';

  // The picture's name without extension and without its size, in lower case.
  static std::string GetFileNameWithoutSizeInfo(const std::string& fileName);
  // Logs every ".txt" under the picture folders of the project's resource folder that has no
  // picture beside it; on a phone, where the folders do not exist, only the end line.
  static void CheckTexxMetaAssetAndTxt();

 private:
  static inline const std::vector<std::string> texx2DExtensions{".png", ".tga"};
};
