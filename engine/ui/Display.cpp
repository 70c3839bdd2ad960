/*
 * Keeps one static list of displays and maps desktop positions onto it. Entry 0 always exists and
 * is refreshed from the screen whenever displays() is called, while added entries keep the size
 * they were given until Reset drops them.
 */
#include "engine/ui/Display.h"

#include "engine/Screen.h"

namespace engine {
namespace {

std::vector<Display>& List() {
  static std::vector<Display> list(1);
  return list;
}

}  // namespace

const std::vector<Display>& Display::displays() {
  auto& list = List();
  list[0].systemWidth = Screen::width();
  list[0].systemHeight = Screen::height();
  return list;
}

int Display::AddDisplay(int width, int height) {
  Display d;
  d.systemWidth = width;
  d.systemHeight = height;
  List().push_back(d);
  return static_cast<int>(List().size()) - 1;
}

Vector3 Display::RelativeMouseAt(Vector3 p) {
  const auto& list = displays();
  if (list.size() < 2) return {};
  float left = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const float width = static_cast<float>(list[i].systemWidth);
    // Edges are half-open, so neighbours never both match. With widths 800 and 1024, x = 800 falls
    // on display 1, and x = 900 gives (100, y, 1).
    if (p.x >= left && p.x < left + width && p.y >= 0 && p.y < static_cast<float>(list[i].systemHeight))
      return {p.x - left, p.y, static_cast<float>(i)};
    left += width;
  }
  return {};
}

void Display::Reset() { List().resize(1); }

}  // namespace engine
