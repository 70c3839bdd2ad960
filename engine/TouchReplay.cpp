/*
 * Turns recorded touch text into touch lists grouped by frame and injects them into the input
 * while the World runs. Load reads a file and passes its text to Parse, which checks each line and
 * hands over the result only when the whole text is accepted. TouchReplayPlayer injects frame 1 in
 * its constructor and each later frame from a camera-phase callback in the frame before it. The
 * player owns the State that tracks progress; the callback holds it weakly.
 */
#include "engine/TouchReplay.h"

#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <system_error>
#include <utility>

#include "engine/Time.h"
#include "engine/World.h"

namespace engine {
namespace {

constexpr std::array<std::pair<std::string_view, TouchPhase>, 5> kPhases = {{
    {"Began", TouchPhase::Began},
    {"Moved", TouchPhase::Moved},
    {"Stationary", TouchPhase::Stationary},
    {"Ended", TouchPhase::Ended},
    {"Canceled", TouchPhase::Canceled},
}};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Splits a line (comment removed) into at most `max` fields; false when it holds more.
template <std::size_t N>
bool Fields(std::string_view line, std::array<std::string_view, N>& out, std::size_t& count) {
  count = 0;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i == line.size()) break;
    std::size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    // Tested only once a further field has been found, so N fields followed by blanks still pass.
    if (count == N) return false;
    out[count++] = line.substr(start, i - start);
  }
  return true;
}

bool ParseInt(std::string_view text, int low, int high, int& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses text that parses only in part, such as "12a"; a number too large for int
  // is refused through ec.
  return ec == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

bool ParseCoord(std::string_view text, float& value) {
  // The fixed format takes no exponent: "1e3" stops at the "e" and fails the whole-text check.
  // from_chars does accept "inf" and "nan", hence the isfinite test.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  return ec == std::errc() && end == text.data() + text.size() && std::isfinite(value) &&
         std::fabs(value) <= TouchReplay::kMaxCoord;
}

bool ParsePhase(std::string_view text, TouchPhase& phase) {
  for (const auto& [name, value] : kPhases) {
    if (name == text) {
      phase = value;
      return true;
    }
  }
  return false;
}

}  // namespace

bool TouchReplay::Parse(std::string_view text, TouchReplay& out, std::string& error) {
  if (text.size() > kMaxBytes) {
    error = "more than " + std::to_string(kMaxBytes) + " bytes";
    return false;
  }
  // Filled locally and moved into `out` at the very end, so that a refusal halfway leaves the
  // caller's replay as it was.
  TouchReplay replay;
  struct Last {
    bool seen = false;
    Vector2 position;
  };
  // Last known position of each finger, indexed by finger number; ParseInt's range check on the
  // finger keeps the index inside the array.
  std::array<Last, kMaxFinger + 1> last{};
  int lineNo = 0;
  int lastFrame = 0;
  std::size_t pos = 0;
  auto fail = [&](const std::string& what) {
    error = "line " + std::to_string(lineNo) + ": " + what;
    return false;
  };
  while (pos < text.size()) {
    ++lineNo;
    std::size_t end = text.find('\n', pos);
    std::string_view line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    pos = end == std::string_view::npos ? text.size() : end + 1;
    // Measured on the raw line, so a comment and a trailing "\r" count towards the limit.
    if (line.size() > kMaxLineBytes) return fail("longer than " + std::to_string(kMaxLineBytes) + " bytes");
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Runs before the comment is cut off, so a control byte inside a comment refuses the text too.
    for (char c : line)
      if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return fail("control byte");
    if (std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);

    std::array<std::string_view, 6> f;
    std::size_t n = 0;
    if (!Fields(line, f, n)) return fail("more than 6 fields");
    if (n == 0) continue;
    if (n < 5) return fail("expected frame, finger, phase, x, y [taps]");

    int frame = 0, finger = 0, taps = 1;
    Touch touch;
    if (!ParseInt(f[0], 1, kMaxFrame, frame)) return fail("bad frame '" + std::string(f[0]) + "'");
    if (frame < lastFrame) return fail("frame " + std::to_string(frame) + " after frame " + std::to_string(lastFrame));
    if (!ParseInt(f[1], 0, kMaxFinger, finger)) return fail("bad finger '" + std::string(f[1]) + "'");
    if (!ParsePhase(f[2], touch.phase)) return fail("bad phase '" + std::string(f[2]) + "'");
    if (!ParseCoord(f[3], touch.position.x)) return fail("bad x '" + std::string(f[3]) + "'");
    if (!ParseCoord(f[4], touch.position.y)) return fail("bad y '" + std::string(f[4]) + "'");
    if (n == 6 && !ParseInt(f[5], 1, kMaxTaps, taps)) return fail("bad tap count '" + std::string(f[5]) + "'");

    // Frame numbers never go down, so comparing with the last entry is enough to gather all
    // touches of a frame in one place.
    if (replay.frames.empty() || replay.frames.back().frame != frame) replay.frames.push_back({frame, {}});
    auto& touches = replay.frames.back().touches;
    for (const Touch& t : touches)
      if (t.fingerId == finger) return fail("finger " + std::to_string(finger) + " twice in frame " + std::to_string(frame));
    if (touches.size() == kMaxTouchesPerFrame)
      return fail("more than " + std::to_string(kMaxTouchesPerFrame) + " touches in frame " + std::to_string(frame));

    Last& prev = last[static_cast<std::size_t>(finger)];
    touch.fingerId = finger;
    touch.tapCount = taps;
    // A finger that began at x 100 and moved to 130.5 gets a change of 30.5. The position is
    // remembered after Ended as well, so a later line that is not Began is measured from there.
    touch.deltaPosition = prev.seen && touch.phase != TouchPhase::Began ? touch.position - prev.position : Vector2{};
    prev = {true, touch.position};
    touches.push_back(touch);
    lastFrame = frame;
  }
  out = std::move(replay);
  return true;
}

bool TouchReplay::Load(const std::string& path, TouchReplay& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  std::string text;
  char buf[64 * 1024];
  // The last, short read sets the fail state but still delivers bytes; the gcount test keeps that
  // tail from being lost.
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    text.append(buf, static_cast<std::size_t>(in.gcount()));
    // Checked after each chunk, so an oversized file is given up early instead of being read to
    // its end.
    if (text.size() > kMaxBytes) {
      error = path + ": more than " + std::to_string(kMaxBytes) + " bytes";
      return false;
    }
  }
  if (in.bad()) {
    error = "cannot read " + path;
    return false;
  }
  if (!Parse(text, out, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

struct TouchReplayPlayer::State {
  TouchReplay replay;
  std::size_t next = 0;  // the first frame not yet fed
  int framesRun = 0;

  // Injects the touches of recorded frame `frame` when it is the next one.
  void Feed(int frame) {
    // The callback counts up one frame at a time, so a gap in the recording just waits here until
    // the number matches.
    if (next >= replay.frames.size() || replay.frames[next].frame != frame) return;
    float dt = Time::unscaledDeltaTime();
    for (Touch t : replay.frames[next].touches) {
      t.deltaTime = dt;
      Input::InjectTouch(t);
    }
    ++next;
  }
};

TouchReplayPlayer::TouchReplayPlayer(TouchReplay replay) : mState(std::make_shared<State>()) {
  mState->replay = std::move(replay);
  // The callback first runs at the end of frame 1, too late for that frame's own touches, so they
  // are injected now.
  mState->Feed(1);
  if (World* world = World::Current()) {
    std::weak_ptr<State> weak = mState;
    // After each frame's cameras: what is injected now is the next frame's input.
    world->cameraPhase().Add({CallbackKey::Token(mState.get(), 0), [weak] {
                                // After the first frame the count goes from 0 to 1 and frame 2 is
                                // fed.
                                if (auto s = weak.lock()) s->Feed(++s->framesRun + 1);
                              }});
  }
}

TouchReplayPlayer::~TouchReplayPlayer() {
  // The key is built from the same State address and number as in the constructor; both must
  // change together or the callback stays registered.
  if (World* world = World::Current()) world->cameraPhase().Remove(CallbackKey::Token(mState.get(), 0));
}

// True as soon as the last recorded frame is injected, which is before that frame runs, and from
// the start for an empty replay.
bool TouchReplayPlayer::finished() const { return mState->next >= mState->replay.frames.size(); }
int TouchReplayPlayer::framesRun() const { return mState->framesRun; }

}  // namespace engine
