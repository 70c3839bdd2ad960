#include "net/XNetStream.h"

std::string XNetStreamReader::VatraBuffer() {
  auto rest = Unread();
  std::string out(reinterpret_cast<const char*>(rest.data()), rest.size());
  mPosition = mBytes.size();
  return out;
}
