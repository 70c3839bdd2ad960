// Sound channels: voice pools under "XAudio", playing on idle voices, mute, volume, pause, stop
// and clearing, and the manager's channel table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/XAudioManager.h"
#include "core/XAudioPlay.h"
#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "core/tests/core_state.h"

namespace {

using engine::AudioClip;
using engine::AudioSource;

// A mini-game channel stand-in: made by the installed creator, plays nothing.
class FakeWxChannel : public XAudioBase {};

// Members are destroyed in reverse order, so the world goes before the fresh core state it was
// built on.
struct Audio : ::testing::Test {
  coretest::FreshCoreState fresh;
  engine::World world;
  engine::GameObject* root = nullptr;
  engine::GameObject* xaudio = nullptr;
  XAudioManager* manager = nullptr;
  // The length is the second argument over the last: 100 / 100 is one second, 1000 / 10 is a
  // hundred. Tests use the short clip to see a voice fall idle and the long one to keep it busy.
  std::shared_ptr<AudioClip> clip = AudioClip::Create("ding", 100, 1, 100);   // one second
  std::shared_ptr<AudioClip> music = AudioClip::Create("song", 1000, 2, 10);  // 100 seconds

  // The XAudio object is in place under the root before InitStart runs, and the channels added
  // later appear beneath it.
  void SetUp() override {
    root = engine::GameObject::Create("Zelmora");
    xaudio = engine::GameObject::Create("XAudio");
    xaudio->transform()->SetParent(root->transform(), false);
    xaudio->AddComponent<engine::AudioListener>();
    manager = root->AddComponent<XAudioManager>();
    ASSERT_TRUE(manager->InitStart());
  }
  // The creator is held statically and may capture a test's locals by reference, so it is removed
  // before the next test could call it.
  void TearDown() override { XAudioManager::SetWxMiniAudioCreator(nullptr); }

  // Adds an engine channel at the top level and looks it up again. It uses EXPECT because ASSERT
  // needs a function that returns void; a failed add is reported and the lookup result is still
  // returned.
  XAudioBase* Channel(const std::string& name, int voices, bool loop = false) {
    EXPECT_TRUE(XAudioManager::AddAudio(name, voices, loop, std::string(), XAudioMode::MotorAudio)) << name;
    return XAudioManager::FindXAudio(name);
  }
  // Children already marked for destruction may still be attached, so they are left out of the
  // names.
  static std::vector<std::string> ChildNames(engine::GameObject* go) {
    std::vector<std::string> names;
    for (int i = 0; i < go->transform()->childCount(); ++i) {
      auto* child = go->transform()->GetChild(i)->gameObject();
      if (!child->IsDestroying()) names.push_back(child->name());
    }
    return names;
  }
  // One flag per voice in pool order; an empty voice handle counts as not playing.
  static std::vector<bool> Playing(XAudioBase* channel) {
    std::vector<bool> out;
    for (auto& v : channel->AudioSourceList()) out.push_back(v && v->isPlaying());
    return out;
  }
};

TEST_F(Audio, AChannelBuildsItsVoicesUnderXAudio) {
  XAudioBase* sound = Channel("XSound", 3);
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(manager->Instance(), manager);
  EXPECT_EQ(ChildNames(xaudio), (std::vector<std::string>{"XSound"}));
  auto* unit = dynamic_cast<XAudioUnit*>(sound);
  ASSERT_NE(unit, nullptr);
  // Voice objects are numbered from 1, while AudioSourceList is indexed from 0.
  EXPECT_EQ(ChildNames(unit->GetAudioRoot()), (std::vector<std::string>{"XSound-1", "XSound-2", "XSound-3"}));
  EXPECT_EQ(Playing(sound), (std::vector<bool>{false, false, false}));
  for (auto& v : sound->AudioSourceList()) {
    EXPECT_FALSE(v->playOnAwake());
    EXPECT_EQ(v->clip(), nullptr);
  }
  // A name already in use is refused, even with a different voice count.
  EXPECT_FALSE(XAudioManager::AddAudio(std::string("XSound"), 2, false, std::string(), XAudioMode::MotorAudio));

  struct Case {
    std::optional<std::string> name;
    int mode;
    std::optional<std::string> parent;
    bool ok;
  };
  for (const Case& c : {Case{"A", 0, "", true},         // None is an engine channel
                        Case{"B", 3, "", false},        // no such mode
                        Case{std::nullopt, 1, "", false}, Case{"", 1, "", false},
                        Case{"C", 1, "nope", false},    // the parent channel must exist
                        Case{"D", 1, "XSound", true}})  // built under XSound's object
    EXPECT_EQ(XAudioManager::AddAudio(c.name, 1, false, c.parent, c.mode), c.ok) << c.name.value_or("null");
  // Mode 0 was accepted above, and the channel ends up with the engine mode.
  EXPECT_EQ(dynamic_cast<XAudioUnit*>(XAudioManager::FindXAudio(std::string("A")))->audioMode,
            XAudioMode::MotorAudio);
  // D's object comes last, after the three voices that XSound already holds as children.
  EXPECT_EQ(ChildNames(unit->GetAudioRoot()).back(), "D");
}

TEST_F(Audio, MiniGameChannelsComeFromTheirCreatorAndCannotParentEngineChannels) {
  // With no creator installed, a mini-game channel cannot be made at all.
  EXPECT_FALSE(XAudioManager::AddAudio(std::string("wx"), 2, false, std::string(), XAudioMode::WxMiniAudio));
  int disposed = 0;
  // Counts disposals in the test's own variable, which is still readable once the channel itself
  // is gone.
  struct Counting : FakeWxChannel {
    int* disposed;
    explicit Counting(int* d) : disposed(d) {}
    void Dispose() override { ++*disposed; }
  };
  // The creator returns the channel together with a success flag. For "bad" it hands over a real
  // channel marked as failed, so the test can see what becomes of it.
  XAudioManager::SetWxMiniAudioCreator([&](const std::string& name, int, bool) {
    auto c = std::make_shared<Counting>(&disposed);
    c->audioMode = XAudioMode::WxMiniAudio;
    return std::make_pair(std::shared_ptr<XAudioBase>(c), name != "bad");
  });
  EXPECT_FALSE(XAudioManager::AddAudio(std::string("bad"), 2, false, std::string(), XAudioMode::WxMiniAudio));
  EXPECT_EQ(disposed, 1);  // a failed creation is disposed
  EXPECT_TRUE(XAudioManager::AddAudio(std::string("wx"), 2, false, std::string(), XAudioMode::WxMiniAudio));
  // The wx channel exists at this point, so the refusal comes from its kind and not from a missing
  // parent.
  EXPECT_FALSE(XAudioManager::AddAudio(std::string("under"), 1, false, std::string("wx"), XAudioMode::MotorAudio));
  EXPECT_TRUE(XAudioManager::RemoveAudio(std::string("wx")));
  // One disposal from the failed creation and one from this removal. The second removal finds
  // nothing and returns false.
  EXPECT_EQ(disposed, 2);
  EXPECT_FALSE(XAudioManager::RemoveAudio(std::string("wx")));
}

TEST_F(Audio, PlaysOnTheFirstIdleVoiceUntilTheClipEnds) {
  XAudioBase* sound = Channel("XSound", 3);
  EXPECT_FALSE(sound->AudioPlay(std::string("https://x/ding.mp3"), false));  // engine channels play clips
  EXPECT_TRUE(sound->AudioPlay(clip, false));
  EXPECT_TRUE(sound->AudioPlay(music, false));
  EXPECT_EQ(Playing(sound), (std::vector<bool>{true, true, false}));
  EXPECT_TRUE(sound->AudioIsPlaying());
  // The short clip on voice 0 ends, while the long one on voice 1 has 99 seconds left.
  world.Step(1.0);  // the one-second clip has ended: its voice is idle again
  EXPECT_EQ(Playing(sound), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(sound->FindIdleAudioSource(), sound->AudioSourceList()[0].Get());
  // Voice 1 is still busy, so these two plays take voices 0 and 2 and fill the pool.
  EXPECT_TRUE(sound->AudioPlay(music, false));
  EXPECT_TRUE(sound->AudioPlay(music, false));
  EXPECT_FALSE(sound->AudioPlay(clip, false));  // all three busy
  EXPECT_TRUE(sound->AudioPlay(clip, true));     // sole: everything stops, the first voice plays
  EXPECT_EQ(Playing(sound), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(sound->AudioSourceList()[0]->clip(), clip.get());
  // Playing sole also takes the clips off the other voices, which AudioStop does not do.
  EXPECT_EQ(sound->AudioSourceList()[1]->clip(), nullptr);
}

TEST_F(Audio, LoopingVoicesKeepPlaying) {
  XAudioBase* music = Channel("XMusic", 1, true);
  EXPECT_TRUE(music->AudioSourceList()[0]->loop());
  music->AudioPlay(clip, false);
  // 2.5 seconds pass, well beyond the one-second clip, so a voice that did not loop would be idle
  // by now.
  world.StepFrames(5, 0.5);
  EXPECT_TRUE(music->AudioIsPlaying());
}

// Two of the three voices play, so the idle third shows that mute and volume reach it too and that
// resuming does not start it.
TEST_F(Audio, MuteVolumePauseAndStopActOnEveryVoice) {
  XAudioBase* sound = Channel("XSound", 3);
  sound->AudioPlay(music, false);
  sound->AudioPlay(music, false);
  sound->AudioMute(true);
  sound->AudioVolume(0.25f);
  for (auto& v : sound->AudioSourceList()) {
    EXPECT_TRUE(v->mute());
    EXPECT_FLOAT_EQ(v->volume(), 0.25f);
  }
  world.Step(1);
  sound->AudioPause(true);
  EXPECT_FALSE(sound->AudioIsPlaying());
  world.Step(10);
  // One second was played before the pause, and the ten seconds after it add nothing. Resuming for
  // one more second then gives 2.0.
  EXPECT_FLOAT_EQ(sound->AudioSourceList()[0]->time(), 1.0f);  // held
  sound->AudioPause(false);
  EXPECT_EQ(Playing(sound), (std::vector<bool>{true, true, false}));  // the paused voices go on
  world.Step(1);
  EXPECT_FLOAT_EQ(sound->AudioSourceList()[0]->time(), 2.0f);
  // Stopping while paused must also forget the pause; otherwise the resume below would start the
  // voices again.
  sound->AudioPause(true);
  sound->AudioStop();  // stops paused voices as well
  sound->AudioPause(false);
  EXPECT_FALSE(sound->AudioIsPlaying());
  EXPECT_EQ(sound->AudioSourceList()[0]->clip(), music.get());  // stopping keeps the clips
}

TEST_F(Audio, CleaningAndClearingRemoveClips) {
  XAudioBase* sound = Channel("XSound", 3);
  sound->AudioPlay(music, false);
  sound->AudioPlay(music, false);
  sound->AudioSourceList()[2]->set_clip(clip);  // idle with a clip
  // Valid indexes for three voices are 0 to 2, so 3 and -1 fall just outside on either side.
  sound->AudioClean(3);  // outside the pool: nothing
  sound->AudioClean(-1);
  EXPECT_EQ(Playing(sound), (std::vector<bool>{true, true, false}));
  // The index is zero-based: the first voice is stopped and loses its clip, and its neighbour
  // plays on.
  XAudioManager::ClearAudioClip(std::string("XSound"), 0);
  EXPECT_EQ(Playing(sound), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(sound->AudioSourceList()[0]->clip(), nullptr);
  // With false, voice 2 loses its clip because it is idle, while voice 1 is playing and is spared.
  // With true, playing voices are stopped and cleared as well.
  XAudioManager::ClearAllAudioClip(false);  // playing voices keep theirs
  EXPECT_EQ(sound->AudioSourceList()[1]->clip(), music.get());
  EXPECT_EQ(sound->AudioSourceList()[2]->clip(), nullptr);
  XAudioManager::ClearAllAudioClip(true);
  EXPECT_FALSE(sound->AudioIsPlaying());
  EXPECT_EQ(sound->AudioSourceList()[1]->clip(), nullptr);
}

// Growing from 2 to 4 appends voices and leaves the playing first one alone. Shrinking to 1
// removes from the end, so the same first voice survives.
TEST_F(Audio, RebuildingResizesThePoolFromTheEnd) {
  auto* unit = dynamic_cast<XAudioUnit*>(Channel("XSound", 2));
  unit->AudioPlay(music, false);
  unit->audioCountPreset = 4;
  unit->ReBuildAudioGroup(unit->GetAudioRoot());
  EXPECT_EQ(ChildNames(unit->GetAudioRoot()),
            (std::vector<std::string>{"XSound-1", "XSound-2", "XSound-3", "XSound-4"}));
  EXPECT_TRUE(unit->AudioSourceList()[0]->isPlaying());  // kept
  unit->audioCountPreset = 1;
  unit->ReBuildAudioGroup(unit->GetAudioRoot());
  world.Step(0.02);
  EXPECT_EQ(ChildNames(unit->GetAudioRoot()), (std::vector<std::string>{"XSound-1"}));
  EXPECT_EQ(unit->AudioSourceList().size(), 1u);
  // The pool never outgrows the engine's virtual voices.
  unit->audioCountPreset = 1 << 30;
  unit->ReBuildAudioGroup(unit->GetAudioRoot());
  EXPECT_EQ(unit->AudioSourceList().size(),
            static_cast<size_t>(engine::AudioSettings::GetConfiguration().numVirtualVoices));
  // Creating again over the channel's object reuses it and rebuilds the voices.
  auto again = std::make_shared<XAudioUnit>();
  ASSERT_TRUE(again->CreateAudio(std::string("XSound"), 2, false, xaudio));
  EXPECT_EQ(again->GetAudioRoot(), unit->GetAudioRoot());
}

// The channel leaves the table and its voices are destroyed, but its own object stays. Adding the
// name again must pick up that same object, which the last check compares by pointer.
TEST_F(Audio, RemovingAChannelDestroysItsVoicesButKeepsItsObject) {
  auto* unit = dynamic_cast<XAudioUnit*>(Channel("XSound", 3));
  engine::GameObject* own = unit->GetAudioRoot();
  EXPECT_TRUE(XAudioManager::RemoveAudio(std::string("XSound")));
  world.Step(0.02);
  EXPECT_EQ(XAudioManager::FindXAudio(std::string("XSound")), nullptr);
  EXPECT_EQ(ChildNames(xaudio), (std::vector<std::string>{"XSound"}));
  EXPECT_TRUE(ChildNames(own).empty());
  EXPECT_TRUE(XAudioManager::AddAudio(std::string("XSound"), 1, false, std::string(), XAudioMode::MotorAudio));
  EXPECT_EQ(dynamic_cast<XAudioUnit*>(XAudioManager::FindXAudio(std::string("XSound")))->GetAudioRoot(), own);
}

TEST_F(Audio, SettingsTextNamesListenerMusicAndSound) {
  XAudioBase* music = Channel("XMusic", 1);
  Channel("XSound", 2);
  // The local channel hides the fixture's clip of the same name, hence this->.
  music->AudioPlay(this->music, false);
  engine::AudioListener::set_volume(0.5f);
  engine::LogCapture log;
  XAudioManager::PrintAudioSettings();
  // The adjacent literals join into one string, so a single warning with all the lines is
  // expected. Voices are numbered from 1, and one without a clip prints as empty.
  EXPECT_EQ(log.Texts(engine::LogType::Warning),
            (std::vector<std::string>{"listener | volume=0.5 | pause=False"
                                      "music | [1] song volume=1 mute=False isPlaying=True\n"
                                      "sound | [1] empty volume=1 mute=False isPlaying=False\n"
                                      "[2] empty volume=1 mute=False isPlaying=False\n"}));
}

TEST_F(Audio, AudioPlayComponentPlaysWhenEnabledOnAnExistingChannel) {
  auto* go = engine::GameObject::Create("button");
  // The object is inactive while the component is added and given its clip, so enabling it later
  // happens with everything set.
  go->SetActive(false);
  auto* play = go->AddComponent<XAudioPlay>();
  EXPECT_EQ(play->audioTag, "XSound");
  play->audioClip = clip;
  go->SetActive(true);  // no channel yet: nothing, and no retry
  XAudioBase* sound = Channel("XSound", 1);
  // The channel now exists, but a frame passing does not start the sound; the component has to be
  // enabled again.
  world.Step(0.02);
  EXPECT_FALSE(sound->AudioIsPlaying());
  go->SetActive(false);
  go->SetActive(true);
  EXPECT_TRUE(sound->AudioIsPlaying());
}

TEST_F(Audio, TheManagerGoesWithItsChannels) {
  XAudioBase* sound = Channel("XSound", 2);
  sound->AudioPlay(clip, false);
  // Copies the handle, not the voice, so it can be tested after the channel is gone; it turns
  // false once its object is destroyed.
  auto voice = sound->AudioSourceList()[0];
  engine::DestroyImmediate(manager);
  world.Step(0.02);
  EXPECT_EQ(XAudioManager::Instance(), nullptr);
  EXPECT_FALSE(XAudioManager::audioList);
  EXPECT_FALSE(voice);  // the voices' objects are gone
  // Without a manager, adding a channel fails and lookups return null instead of crashing.
  EXPECT_FALSE(XAudioManager::AddAudio(std::string("late"), 1, false, std::string(), XAudioMode::MotorAudio));
  EXPECT_EQ(XAudioManager::FindXAudio(std::string("XSound")), nullptr);
}

}  // namespace
