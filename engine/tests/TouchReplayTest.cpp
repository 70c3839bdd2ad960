// Recorded touches: what the reader takes and refuses, and how the player feeds the frames.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/TouchReplay.h"
#include "engine/World.h"

namespace {

using engine::TouchPhase;
using engine::TouchReplay;

// One input carries several layout variants at once: a CRLF ending, a blank line, leading spaces,
// a tab, a trailing comment and a last line with no newline. Recorded frame 2 has no lines, so the
// result holds three entries, numbered 1, 3 and 4.
TEST(TouchReplayReader, ReadsFramesFingersPhasesAndPositionChanges) {
  TouchReplay replay;
  std::string error;
  ASSERT_TRUE(TouchReplay::Parse("# a tap and a drag\r\n"
                                 "1 0 Began 100 200\n"
                                 "\n"
                                 "  1\t1 Began 10 20   # second finger\n"
                                 "3 0 Moved 130.5 190\n"
                                 "3 1 Canceled 10 20 2\n"
                                 "4 0 Ended -1.25 190 1",
                                 replay, error))
      << error;
  ASSERT_EQ(replay.frames.size(), 3u);
  EXPECT_EQ(replay.frames[0].frame, 1);
  ASSERT_EQ(replay.frames[0].touches.size(), 2u);
  EXPECT_EQ(replay.frames[0].touches[1].fingerId, 1);
  EXPECT_EQ(replay.frames[0].touches[1].phase, TouchPhase::Began);
  // A Began touch has no earlier position to measure from, so its change is zero.
  EXPECT_EQ(replay.frames[0].touches[0].deltaPosition, engine::Vector2(0, 0));

  const auto& third = replay.frames[1];
  EXPECT_EQ(third.frame, 3);
  // The change is taken from the same finger's previous line: 130.5 - 100 = 30.5 and 190 - 200 =
  // -10.
  EXPECT_EQ(third.touches[0].deltaPosition, engine::Vector2(30.5f, -10));
  EXPECT_EQ(third.touches[1].phase, TouchPhase::Canceled);
  // The optional sixth field is the tap count; a line without it, like finger 0's, gets 1.
  EXPECT_EQ(third.touches[1].tapCount, 2);
  EXPECT_EQ(third.touches[0].tapCount, 1);
  EXPECT_EQ(replay.frames[2].touches[0].position, engine::Vector2(-1.25f, 190));
  // Finger 0 was last at x 130.5, so -1.25 - 130.5 = -131.75.
  EXPECT_EQ(replay.frames[2].touches[0].deltaPosition, engine::Vector2(-131.75f, 0));

  // Input without touches is valid, and a successful parse replaces the three frames that replay
  // still held.
  EXPECT_TRUE(TouchReplay::Parse("# nothing but comments\n\n", replay, error));
  EXPECT_TRUE(replay.frames.empty());
}

TEST(TouchReplayReader, RefusesAnythingOutsideTheFormatAndKeepsWhatItHad) {
  struct Case {
    std::string text;
    std::string error;
  };
  // Several cases sit just past a limit: frame 0 and 10000001, finger -1 and 32, tap count 0. Line
  // numbers count blank lines too, as the last case shows.
  const std::vector<Case> cases = {
      {"1 0 Began 1", "line 1: expected frame, finger, phase, x, y [taps]"},
      {"1 0 Began 1 2 1 9", "line 1: more than 6 fields"},
      {"0 0 Began 1 2", "line 1: bad frame '0'"},
      {"10000001 0 Began 1 2", "line 1: bad frame '10000001'"},
      {"1x 0 Began 1 2", "line 1: bad frame '1x'"},
      {"2 0 Began 1 2\n1 0 Ended 1 2", "line 2: frame 1 after frame 2"},
      {"1 -1 Began 1 2", "line 1: bad finger '-1'"},
      {"1 32 Began 1 2", "line 1: bad finger '32'"},
      {"1 0 began 1 2", "line 1: bad phase 'began'"},
      {"1 0 3 1 2", "line 1: bad phase '3'"},
      {"1 0 Began nan 2", "line 1: bad x 'nan'"},
      {"1 0 Began 1e3 2", "line 1: bad x '1e3'"},
      {"1 0 Began 1 2000000", "line 1: bad y '2000000'"},
      {"1 0 Began 1 2 0", "line 1: bad tap count '0'"},
      {"1 0 Began 1 2\n1 0 Moved 1 2", "line 2: finger 0 twice in frame 1"},
      {"1 0 Began 1\x01 2", "line 1: control byte"},
      {"\n" + std::string(300, ' ') + "\n", "line 2: longer than 256 bytes"},
  };
  for (const Case& c : cases) {
    TouchReplay replay;
    // A marker frame put in beforehand reveals a failing parse that clears the replay or leaves
    // part of its own result in it.
    replay.frames.push_back({7, {}});
    std::string error;
    EXPECT_FALSE(TouchReplay::Parse(c.text, replay, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    ASSERT_EQ(replay.frames.size(), 1u);
    EXPECT_EQ(replay.frames[0].frame, 7);
  }

  std::string many;
  for (int finger = 0; finger <= 10; ++finger) many += "1 " + std::to_string(finger) + " Began 1 1\n";
  TouchReplay replay;
  std::string error;
  EXPECT_FALSE(TouchReplay::Parse(many, replay, error));
  EXPECT_EQ(error, "line 11: more than 10 touches in frame 1");
  // Blank lines are legal, so only the size can fail here, and the message carries no line number.
  EXPECT_FALSE(TouchReplay::Parse(std::string(TouchReplay::kMaxBytes + 1, '\n'), replay, error));
  EXPECT_EQ(error, "more than 4194304 bytes");
}

TEST(TouchReplayReader, LoadsAFileAndNamesItInErrors) {
  // The process id keeps test processes that run at the same time out of each other's directory.
  auto dir = std::filesystem::temp_directory_path() / ("zelmora-replay-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    // Each temporary stream closes at the end of its statement, so the text is on disk before Load
    // reads it.
    std::ofstream(dir / "good.txt") << "1 0 Began 5 5\n2 0 Ended 5 5\n";
    std::ofstream(dir / "bad.txt") << "1 0 Began 5\n";
  }
  TouchReplay replay;
  std::string error;
  EXPECT_TRUE(TouchReplay::Load((dir / "good.txt").string(), replay, error)) << error;
  EXPECT_EQ(replay.frames.size(), 2u);
  EXPECT_FALSE(TouchReplay::Load((dir / "bad.txt").string(), replay, error));
  // Load puts the path in front of the parser's own message; a file that cannot be opened gets a
  // different message, with the path at its end.
  EXPECT_EQ(error, (dir / "bad.txt").string() + ": line 1: expected frame, finger, phase, x, y [taps]");
  EXPECT_FALSE(TouchReplay::Load((dir / "none.txt").string(), replay, error));
  EXPECT_EQ(error, "cannot open " + (dir / "none.txt").string());
  std::filesystem::remove_all(dir);
}

TEST(TouchReplayPlayer, FeedsEachRecordedFrameAsThatFramesInput) {
  engine::World world;
  TouchReplay replay;
  std::string error;
  ASSERT_TRUE(TouchReplay::Parse("1 0 Began 10 10\n1 1 Began 50 50\n3 0 Moved 20 10\n4 0 Ended 20 10\n", replay,
                                 error));
  // The test never calls the player to advance it: stepping the world is what makes it feed the
  // next frame.
  engine::TouchReplayPlayer player(std::move(replay));
  std::vector<int> counts;
  std::vector<TouchPhase> firstPhase;
  for (int i = 0; i < 5; ++i) {
    world.Step(0.25);
    counts.push_back(engine::Input::touchCount());
    // GetTouch(0) is also called on steps without touches; only the entries of steps 3 and 4 are
    // checked below.
    firstPhase.push_back(engine::Input::GetTouch(0).phase);
  }
  // Frames 1, 3 and 4 were recorded, so step 2 sees no touch, and step 5, past the recording, sees
  // none either. Both still count in framesRun.
  EXPECT_EQ(counts, (std::vector<int>{2, 0, 1, 1, 0}));
  EXPECT_EQ(firstPhase[2], TouchPhase::Moved);
  EXPECT_EQ(firstPhase[3], TouchPhase::Ended);
  EXPECT_TRUE(player.finished());
  EXPECT_EQ(player.framesRun(), 5);
}

}  // namespace
