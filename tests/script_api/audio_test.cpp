/*
 * Drives the sf audio types that scripts see and compares the results with the SFML objects
 * beneath them. Apart from the declaration check, the tests load a script into the harness, run
 * its functions and compare the printed text with an exact string. Several also fetch a script
 * global as a native pointer, to read or change the very object the script works on. The fixture
 * writes two wave files before each test, and the lengths and formats expected further down follow
 * from the arguments given there. A script must load before its functions run or its globals are
 * looked up.
 */
#include <gtest/gtest.h>

#include <SFML/Audio/Listener.hpp>
#include <SFML/Audio/Music.hpp>
#include <SFML/Audio/Sound.hpp>
#include <SFML/Audio/SoundBuffer.hpp>
#include <string>

#include "resources/ResourceFiles.h"
#include "script_api/AudioInputFixture.h"
#include "script_api/declaration_order.h"

using namespace AngelScript;

namespace {

// The fifteen methods that sf::Music and sf::Sound have in common, in registration order. The
// order counts because ExpectMethodsInOrder wants each method's index to be higher than the last.
// Names such as Vec3 stand without sf:: because that helper looks them up with the type's own
// namespace as the default.
const std::vector<std::string> kSourceBlock = {
    "float get_Pitch() const",
    "void set_Pitch(float)",
    "float get_Volume() const",
    "void set_Volume(float)",
    "bool get_Loop() const",
    "void set_Loop(bool)",
    "SoundStatus get_Status() const",
    "bool get_RelativeToListener() const",
    "void set_RelativeToListener(bool)",
    "float get_Attenuation() const",
    "void set_Attenuation(float)",
    "float get_MinDistance() const",
    "void set_MinDistance(float)",
    "Vec3 get_Position() const",
    "void set_Position(const Vec3&in)",
};

// Takes the first list by value and appends to that copy, so kSourceBlock stays unchanged and
// calls can be nested to build a longer list.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class AudioApiTest : public GameScriptTest {
 protected:
  void SetUp() override {
    // 66150 frames at 44100 a second last 1.5 s, which scripts print as a Length.Count of
    // 1500000000, in nanoseconds.
    WriteWav(dir / "sound.wav", 66150);            // 1.5 s, mono, 44.1 kHz
    // The count is in frames, not single samples: 11025 at 22050 a second is 0.5 s whatever the
    // channel count. Rate and channels differ from the sound's, so that values read from the wrong
    // file would show.
    WriteWav(dir / "music.wav", 11025, 22050, 2);  // 0.5 s, stereo, 22.05 kHz
  }
};

TEST_F(AudioApiTest, DeclarationsInOrder) {
  // No script is loaded here: the engine alone, once set up, holds the registered declarations.
  h.Init();
  asIScriptEngine* e = h.Engine();
  ExpectEnumValues(e, "sf::SoundStatus", {{"Stopped", 0}, {"Paused", 1}, {"Playing", 2}});
  // The helper also compares the total, so Music must have just these 15 + 6 = 21 methods; a newly
  // registered one has to be added here at its place.
  ExpectMethodsInOrder(
      e, "sf::Music",
      Concat(kSourceBlock,
             {"uint get_ChannelCount() const", "uint get_SampleRate() const",
              "Timespan get_Length() const", "void Play()", "void Pause()", "void Stop()"}));
  // With an empty list only the existence of the type and the total are checked: SoundBuffer must
  // have no methods at all.
  ExpectMethodsInOrder(e, "sf::SoundBuffer", {});
  // Assignment comes ahead of the shared block and the buffer accessors after it, giving 1 + 15 +
  // 6 = 22 methods.
  ExpectMethodsInOrder(
      e, "sf::Sound",
      Concat(Concat({"Sound& opAssign(const Sound&in)"}, kSourceBlock),
             {"const SoundBuffer@ get_Buffer() const", "void set_Buffer(const SoundBuffer@)",
              "Timespan get_Length() const", "void Play()", "void Pause()", "void Stop()"}));
  // For global functions the helper checks presence and order but no total, since the engine keeps
  // the functions of all namespaces in one list.
  ExpectGlobalFunctionsInOrder(e, "sf::Listener",
                               {"float get_GlobalVolume()", "void set_GlobalVolume(float)",
                                "sf::Vec3 get_Position()", "void set_Position(const sf::Vec3&in)",
                                "sf::Vec3 get_Direction()", "void set_Direction(const sf::Vec3&in)",
                                "sf::Vec3 get_UpVector()", "void set_UpVector(const sf::Vec3&in)"});

  asITypeInfo* sound = e->GetTypeInfoByDecl("sf::Sound");
  ASSERT_NE(sound, nullptr);
  // A value type lives directly in memory that the engine sets aside by the registered size, so
  // the size has to match the native class built there.
  EXPECT_EQ(sound->GetSize(), sizeof(sf::Sound));
  EXPECT_TRUE(sound->GetFlags() & asOBJ_VALUE);
  // Uncounted handles do not keep their object alive. Scripts therefore hold the music or buffer
  // through a Resources handle and use the sf handle only to reach it.
  EXPECT_TRUE(e->GetTypeInfoByDecl("sf::Music")->GetFlags() & asOBJ_NOCOUNT);
  EXPECT_TRUE(e->GetTypeInfoByDecl("sf::SoundBuffer")->GetFlags() & asOBJ_NOCOUNT);
  EXPECT_EQ(h.Err(), "");
}

// A sound with a real buffer: its length, the buffer it reports, and assignment, which takes
// the other sound's buffer and settings (also when a sound is assigned to itself).
TEST_F(AudioApiTest, SoundPlaysFromItsBuffer) {
  // Show takes its sound as "const &in", which hands over a copy, so every printed line also tests
  // copying. The first call comes before a buffer is set and prints the defaults.
  ASSERT_TRUE(Load(R"(
    Resources::SoundBuffer buffer = Resources::GetSoundBuffer("$sound.wav");
    sf::Sound sound;
    void Show(const sf::Sound&in s) {
      sf::Vec3 p = s.Position;
      println((s.Buffer is buffer.SoundBuffer) + " " + s.Length.Count + " " + s.Pitch + " " +
              s.Volume + " " + s.Loop + " " + p.X + "," + p.Y + "," + p.Z);
    }
    void main() {
      Show(sound);
      @sound.Buffer = buffer.SoundBuffer;
      sound.Pitch = 1.25;
      sound.Volume = 50;
      sound.Loop = true;
      sound.Position = sf::Vec3(1, -2, 3.5);
      Show(sound);
      sf::Sound copy;
      copy = sound;
      Show(copy);
      copy = copy;
      Show(copy);
      sf::Sound initialised = sound;
      Show(initialised);
    }
  )")) << h.Err();
  // The four equal lines are the configured sound, one assigned from it, that one assigned to
  // itself, and one initialised from it. Self-assignment must not drop the buffer or reset a
  // setting halfway.
  EXPECT_EQ(RunMain(),
            "false 0 1 100 false 0,0,0\n"
            "true 1500000000 1.25 50 true 1,-2,3.5\n"
            "true 1500000000 1.25 50 true 1,-2,3.5\n"
            "true 1500000000 1.25 50 true 1,-2,3.5\n"
            "true 1500000000 1.25 50 true 1,-2,3.5\n");
}

// Playback started natively: scripts read its status as the library reports it.
TEST_F(AudioApiTest, StatusFollowsPlayback) {
  // Attach is kept out of main because main runs four times, and setting a buffer again on a sound
  // that has one stops it.
  ASSERT_TRUE(Load(R"(
    Resources::SoundBuffer buffer = Resources::GetSoundBuffer("$sound.wav");
    Resources::Music music = Resources::GetMusic("$music.wav");
    sf::Sound sound;
    void Attach() { @sound.Buffer = buffer.SoundBuffer; }
    void main() { println(int(sound.Status) + " " + int(music.Music.Status)); }
  )")) << h.Err();
  ASSERT_TRUE(h.Run("void Attach()")) << h.exception;
  EXPECT_EQ(RunMain(), "0 0\n");
  sf::Sound* sound = h.Global<sf::Sound>("sound");
  // The script global is a resource handle, so its get() is needed to reach the music itself,
  // while the sound is stored directly in its global.
  sf::Music* music = h.Global<ResourceManager::res_ptr<sf::Music>>("music")->get();
  ASSERT_TRUE(sound && music);
  sound->play();
  music->play();
  // The numbers are the enum's values: 2 playing, 1 paused, 0 stopped. The music lasts 0.5 s and
  // does not loop, so slow work put between play and this check would let it end and print 0.
  EXPECT_EQ(RunMain(), "2 2\n");
  sound->pause();
  music->pause();
  EXPECT_EQ(RunMain(), "1 1\n");
  sound->stop();
  music->stop();
  EXPECT_EQ(RunMain(), "0 0\n");
}

// Scripts drive playback themselves: Play, Pause, Play again (resumes), Stop, on a sound
// and on music; a sound without a buffer has nothing to play and stays stopped.
TEST_F(AudioApiTest, ScriptsPlayPauseAndStop) {
  ASSERT_TRUE(Load(R"(
    Resources::SoundBuffer buffer = Resources::GetSoundBuffer("$sound.wav");
    Resources::Music music = Resources::GetMusic("$music.wav");
    sf::Sound sound;
    void Show() { print(int(sound.Status) + "" + int(music.Music.Status) + " "); }
    void main() {
      @sound.Buffer = buffer.SoundBuffer;
      Show();
      sound.Play(); music.Music.Play(); Show();
      sound.Pause(); music.Music.Pause(); Show();
      sound.Play(); music.Music.Play(); Show();
      sound.Stop(); music.Music.Stop(); Show();
      sound.Pause(); music.Music.Pause(); Show();
      sf::Sound silent;
      silent.Play();
      println(int(silent.Status));
    }
  )")) << h.Err();
  // Each pair is the sound's status, then the music's: at first, after Play, Pause, Play again,
  // Stop, and a Pause while stopped, which changes nothing. The single 0 at the end is the sound
  // without a buffer.
  EXPECT_EQ(RunMain(), "00 22 11 22 00 00 0\n");
  // The script's calls reached the library's own objects.
  sf::Sound* sound = h.Global<sf::Sound>("sound");
  // Stops the test here if the global is not found, as the next line reads through the pointer.
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->getStatus(), sf::Sound::Stopped);
}

// A sound in a global and in a member of an object held by a handle keeps its buffer,
// settings and playback over a reload: a playing one plays on, a paused one stays paused.
TEST_F(AudioApiTest, SoundsSurviveAReload) {
  // Kept in a variable because it is loaded twice. Set and Check are separate functions, so that
  // after the reload the values are only read and never assigned anew.
  const std::string script = R"(
    Resources::SoundBuffer buffer = Resources::GetSoundBuffer("$sound.wav");
    sf::Sound global;
    class Player { int score; sf::Sound beep; }
    Player@ player = Player();
    void Set(sf::Sound&out s, float volume) {
      @s.Buffer = buffer.SoundBuffer;
      s.Volume = volume;
      s.Pitch = 1.5;
      s.Loop = true;
      s.Position = sf::Vec3(1, 2, 3);
    }
    void main() {
      Set(global, 40);
      Set(player.beep, 60);
      player.score = 7;
      global.Play();
      player.beep.Play();
      player.beep.Pause();
    }
    // A "const &in" sound is a copy, which starts stopped: the status is read in place.
    void Show(const sf::Sound&in s, sf::SoundStatus status) {
      sf::Vec3 p = s.Position;
      println((s.Buffer is buffer.SoundBuffer) + " " + s.Volume + " " + s.Pitch + " " + s.Loop +
              " " + p.X + "," + p.Y + "," + p.Z + " " + int(status));
    }
    void Check() {
      Show(global, global.Status);
      Show(player.beep, player.beep.Status);
      println(player.score);
    }
  )";
  ASSERT_TRUE(Load(script)) << h.Err();
  ASSERT_TRUE(h.Run("void main()")) << h.exception;
  // Moves the playing sound well away from the start, so that a restart would show as an offset
  // near 0. At pitch 1.5 the remaining 1.0 s of the 1.5 s buffer takes about 0.67 s, after which
  // the loop wraps to 0; the last check has to come before that.
  h.Global<sf::Sound>("global")->setPlayingOffset(sf::milliseconds(500));
  h.ClearOutput();
  // The added comment changes the text but no declaration, so each global finds its counterpart of
  // the same name and type.
  ASSERT_TRUE(Load(script + "// saved again\n")) << h.Err();
  // A successful load is not taken as proof that the values were carried over, so the messages are
  // searched as well.
  EXPECT_EQ(h.Err().find("Cannot restore"), std::string::npos) << h.Err();
  h.ClearOutput();
  ASSERT_TRUE(h.Run("void Check()")) << h.exception;
  // The global is still playing (2) at volume 40 and the member still paused (1) at 60. The score
  // of 7 shows that a plain member beside the sound is carried over too.
  EXPECT_EQ(h.Out(),
            "true 40 1.5 true 1,2,3 2\n"
            "true 60 1.5 true 1,2,3 1\n"
            "7\n");
  // Playing on from where it was, not from the start.
  EXPECT_GE(h.Global<sf::Sound>("global")->getPlayingOffset(), sf::milliseconds(500));
}

// A sound refers to its buffer without owning it: when the last handle goes, the buffer is
// unloaded and the sound is left without one, not with a dangling address.
TEST_F(AudioApiTest, SoundOutlivesItsBuffer) {
  // Drop assigns an empty handle over the only one the script keeps, which releases the last
  // reference to the buffer.
  ASSERT_TRUE(Load(R"(
    Resources::SoundBuffer buffer = Resources::GetSoundBuffer("$sound.wav");
    sf::Sound sound;
    void Attach() { @sound.Buffer = buffer.SoundBuffer; }
    void Drop() { buffer = Resources::SoundBuffer(); }
    void main() { println((sound.Buffer is null) + " " + sound.Length.Count); }
  )")) << h.Err();
  ASSERT_TRUE(h.Run("void Attach()")) << h.exception;
  // Started first, so that the buffer goes while the sound is using it.
  h.Global<sf::Sound>("sound")->play();
  EXPECT_EQ(RunMain(), "false 1500000000\n");
  ASSERT_TRUE(h.Run("void Drop()")) << h.exception;
  // The manager must have no entry left; otherwise the sound could look detached while the buffer
  // stayed loaded.
  EXPECT_EQ(h.resources.Size(), 0u);
  EXPECT_EQ(RunMain(), "true 0\n");
  // When an SFML buffer is destroyed it stops and detaches the sounds that use it, so the status
  // is stopped although nothing called stop.
  EXPECT_EQ(h.Global<sf::Sound>("sound")->getStatus(), sf::Sound::Stopped);
}

// Music: the source block on a streamed file, and the file's own format and length.
TEST_F(AudioApiTest, MusicReportsItsStream) {
  ASSERT_TRUE(Load(R"(
    Resources::Music music = Resources::GetMusic("$music.wav");
    void main() {
      sf::Music@ m = music.Music;
      println(m.ChannelCount + " " + m.SampleRate + " " + m.Length.Count);
      m.Pitch = 0.5;
      m.Volume = 25;
      m.Loop = true;
      m.RelativeToListener = true;
      m.Attenuation = 3;
      m.MinDistance = 7;
      m.Position = sf::Vec3(-1, 0.5, 2);
      sf::Vec3 p = m.Position;
      println(m.Pitch + " " + m.Volume + " " + m.Loop + " " + m.RelativeToListener + " " +
              m.Attenuation + " " + m.MinDistance + " " + p.X + "," + p.Y + "," + p.Z);
      const sf::Music@ c = music.Music;
      println(c is m);
    }
  )")) << h.Err();
  // The first line comes from the file: 2 channels, 22050 Hz and 11025 / 22050 = 0.5 s. The second
  // repeats the values set, all of which a float holds exactly. The last shows that a const handle
  // still refers to the same object.
  EXPECT_EQ(RunMain(), "2 22050 500000000\n0.5 25 true true 3 7 -1,0.5,2\ntrue\n");
  // Reads the native object as well, which shows that the setters changed the loaded music and not
  // a copy.
  const sf::Music* music = h.Global<ResourceManager::res_ptr<sf::Music>>("music")->get();
  EXPECT_FLOAT_EQ(music->getVolume(), 25.f);
  EXPECT_EQ(music->getPosition(), sf::Vector3f(-1.f, 0.5f, 2.f));
}

// The listener is the library's one global: each property round-trips by value, and the
// master volume is separate from any sound's own.
TEST_F(AudioApiTest, ListenerProperties) {
  ASSERT_TRUE(Load(R"(
    void Show(const sf::Vec3&in v) { print(v.X + "," + v.Y + "," + v.Z + " "); }
    void main() {
      sf::Sound sound;
      sound.Volume = 50;
      sf::Listener::GlobalVolume = 30;
      println(sound.Volume + " " + sf::Listener::GlobalVolume);
      sf::Listener::Position = sf::Vec3(1, 2, 3);
      sf::Listener::Direction = sf::Vec3(0, 1, 0);
      sf::Listener::UpVector = sf::Vec3(0, 0, -1);
      Show(sf::Listener::Position);
      Show(sf::Listener::Direction);
      Show(sf::Listener::UpVector);
      println("");
    }
  )")) << h.Err();
  // Keeps one audio object alive for the whole test, so that the script's local sound is not the
  // last one when main ends.
  sf::Sound keepsTheAudioDeviceOpen;
  // The listener outlives this test, so its state is saved before the script changes it and put
  // back at the end. The checks in between are EXPECTs, because a failing ASSERT would return
  // before the restore.
  const float volume = sf::Listener::getGlobalVolume();
  const sf::Vector3f position = sf::Listener::getPosition(),
                     direction = sf::Listener::getDirection(), up = sf::Listener::getUpVector();
  // The sound's own volume stays 50 and is not scaled by the master volume of 30. Show ends each
  // vector with a space, hence the one before the newline.
  EXPECT_EQ(RunMain(), "50 30\n1,2,3 0,1,0 0,0,-1 \n");
  EXPECT_FLOAT_EQ(sf::Listener::getGlobalVolume(), 30.f);
  EXPECT_EQ(sf::Listener::getPosition(), sf::Vector3f(1.f, 2.f, 3.f));
  sf::Listener::setGlobalVolume(volume);
  sf::Listener::setPosition(position);
  sf::Listener::setDirection(direction);
  sf::Listener::setUpVector(up);
}

// A new sound's settings, each source property read back, and a null buffer refused.
TEST_F(AudioApiTest, SoundDefaultsAndMisuse) {
  ASSERT_TRUE(Load(R"(
    void main() {
      sf::Sound s;
      sf::Vec3 p = s.Position;
      println((s.Buffer is null) + " " + s.Length.Count + " " + (s.Status == sf::SoundStatus::Stopped)
              + " " + s.RelativeToListener + " " + s.Attenuation + " " + s.MinDistance + " " +
              p.X + "," + p.Y + "," + p.Z);
      s.RelativeToListener = true;
      s.Attenuation = 0.25;
      s.MinDistance = 12;
      println(s.RelativeToListener + " " + s.Attenuation + " " + s.MinDistance);
      try {
        @s.Buffer = null;
      } catch {
        println(getExceptionInfo());
      }
    }
  )")) << h.Err();
  // The first line holds the defaults, including an attenuation and a minimum distance of 1. The
  // script catches the exception itself, so main finishes normally and its message becomes part of
  // the output.
  EXPECT_EQ(RunMain(),
            "true 0 true false 1 1 0,0,0\ntrue 0.25 12\n"
            "Null SoundBuffer given to sf::Sound::Buffer\n");
}

}  // namespace
