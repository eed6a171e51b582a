#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <SFML/Audio/Music.hpp>
#include <SFML/Audio/OutputSoundFile.hpp>
#include <SFML/Audio/SoundBuffer.hpp>
#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "resources/ResourceManager.h"

namespace fs = std::filesystem;

namespace {

void WritePng(const std::string& path, unsigned width, unsigned height) {
  sf::Image image;
  image.create(width, height, sf::Color(200, 40, 40));
  ASSERT_TRUE(image.saveToFile(path));
}

void WriteWav(const std::string& path, std::size_t sampleCount) {
  sf::OutputSoundFile file;
  ASSERT_TRUE(file.openFromFile(path, 44100, 1));
  std::vector<sf::Int16> samples(sampleCount);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = (i % 50 < 25) ? 3000 : -3000;
  file.write(samples.data(), samples.size());
}

// Each test gets its own folder of real files.
class ResourceManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/resources-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    png = dir + "/image.png";
    wav = dir + "/sound.wav";
    font = dir + "/font.otf";
    WritePng(png, 4, 2);
    WriteWav(wav, 4410);
    fs::copy_file(CONTENT_DIR "/FiraSans-Regular.otf", font);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string dir, png, wav, font;
};

std::string LoadError(const std::function<void()>& load) {
  try {
    load();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "(no exception)";
}

TEST_F(ResourceManagerTest, SharesOneResourcePerPathAndCountsEveryHandle) {
  ResourceManager manager;
  auto a = manager.GetTexture(png);
  auto b = manager.GetTexture(png);
  ASSERT_TRUE(a);
  EXPECT_EQ(a.get(), b.get());
  EXPECT_EQ(a->getSize(), sf::Vector2u(4, 2));
  EXPECT_EQ(manager.Size(), 1u);
  EXPECT_EQ(manager.UseCount(a.get()), 2);
  {
    ResourceManager::res_ptr<sf::Texture> c(a);
    EXPECT_EQ(c.get(), a.get());
    EXPECT_EQ(manager.UseCount(a.get()), 3);
  }
  EXPECT_EQ(manager.UseCount(a.get()), 2);
  ResourceManager::res_ptr<sf::Texture> empty;
  ResourceManager::res_ptr<sf::Texture> emptyCopy(empty);
  EXPECT_EQ(emptyCopy.get(), nullptr);
  EXPECT_EQ(manager.UseCount(a.get()), 2);
}

// For each kind: the file is read once while cached, the resource goes with
// its last handle, and the next request reads the file again.
TEST_F(ResourceManagerTest, ReleasesAtZeroAndReloadsFromDisk) {
  ResourceManager manager;
  struct Case {
    std::string path;
    std::function<void*()> get;  // returns the resource, keeping a handle in `held`
  };
  std::vector<ResourceManager::res_handle> held;
  auto keep = [&held](const ResourceManager::res_handle& h) {
    held.push_back(h);
    return h.Resource();
  };
  const std::vector<Case> cases = {
      {png, [&] { return keep(manager.GetTexture(png)); }},
      {wav, [&] { return keep(manager.GetSoundBuffer(wav)); }},
      {wav, [&] { return keep(manager.GetMusic(wav)); }},
      {font, [&] { return keep(manager.GetFont(font)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const fs::path saved = c.path + ".saved";
    void* first = c.get();
    ASSERT_NE(first, nullptr);
    fs::rename(c.path, saved);  // a cached path is not read again
    EXPECT_EQ(c.get(), first);
    EXPECT_EQ(manager.UseCount(first), 2);
    EXPECT_EQ(manager.Size(), 1u);

    held.pop_back();
    EXPECT_EQ(manager.UseCount(first), 1);
    held.pop_back();
    EXPECT_EQ(manager.Size(), 0u);
    EXPECT_EQ(manager.UseCount(first), 0);
    EXPECT_EQ(LoadError([&] { c.get(); }), "Failed to load " + c.path);

    fs::rename(saved, c.path);
    EXPECT_NE(c.get(), nullptr);
    EXPECT_EQ(manager.Size(), 1u);
    held.clear();
    EXPECT_EQ(manager.Size(), 0u);
  }
}

TEST_F(ResourceManagerTest, ReloadSeesTheFileAsItIsNow) {
  ResourceManager manager;
  {
    auto texture = manager.GetTexture(png);
    auto buffer = manager.GetSoundBuffer(wav);
    WritePng(png, 8, 8);
    WriteWav(wav, 441);
    EXPECT_EQ(manager.GetTexture(png)->getSize(), sf::Vector2u(4, 2));
    EXPECT_EQ(manager.GetSoundBuffer(wav)->getSampleCount(), 4410u);
  }
  EXPECT_EQ(manager.GetTexture(png)->getSize(), sf::Vector2u(8, 8));
  EXPECT_EQ(manager.GetSoundBuffer(wav)->getSampleCount(), 441u);
}

TEST_F(ResourceManagerTest, AssignmentMovesCounts) {
  ResourceManager manager;
  auto a = manager.GetTexture(png);
  sf::Texture* texture = a.get();
  a = a;  // self-assignment changes nothing
  EXPECT_EQ(manager.UseCount(texture), 1);

  ResourceManager::res_ptr<sf::Texture> b;
  b = a;
  EXPECT_EQ(b.get(), texture);
  EXPECT_EQ(manager.UseCount(texture), 2);

  const std::string other = dir + "/other.png";
  WritePng(other, 1, 1);
  auto c = manager.GetTexture(other);
  sf::Texture* otherTexture = c.get();
  c = b;  // drops the other texture, whose last handle it was
  EXPECT_EQ(manager.UseCount(texture), 3);
  EXPECT_EQ(manager.UseCount(otherTexture), 0);
  EXPECT_EQ(manager.Size(), 1u);

  ResourceManager::res_ptr<sf::Texture> empty;
  a = empty;
  b = empty;
  c = empty;
  EXPECT_EQ(a.get(), nullptr);
  EXPECT_EQ(empty.get(), nullptr);
  EXPECT_EQ(manager.Size(), 0u);
}

TEST_F(ResourceManagerTest, FailedLoadThrowsAndCachesNothing) {
  ResourceManager manager;
  auto kept = manager.GetFont(font);
  EXPECT_EQ(LoadError([&] { manager.GetTexture("missing.png"); }), "Failed to load missing.png");
  EXPECT_EQ(LoadError([&] { manager.GetSoundBuffer("missing.wav"); }),
            "Failed to load missing.wav");
  EXPECT_EQ(LoadError([&] { manager.GetMusic("missing.ogg"); }), "Failed to load missing.ogg");
  EXPECT_EQ(LoadError([&] { manager.GetFont("missing.otf"); }), "Failed to load missing.otf");
  EXPECT_EQ(manager.Size(), 1u);
  EXPECT_EQ(manager.UseCount(kept.get()), 1);

  // A failure is not remembered: the next request tries the file again.
  const std::string later = dir + "/later.png";
  EXPECT_THROW(manager.GetTexture(later), std::runtime_error);
  WritePng(later, 3, 3);
  EXPECT_EQ(manager.GetTexture(later)->getSize(), sf::Vector2u(3, 3));
}

// A pipe would block every loader and a folder hangs the music reader: neither is read.
TEST_F(ResourceManagerTest, OnlyPlainFilesAreRead) {
  const std::string pipe = dir + "/pipe.wav";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  fs::create_directory(dir + "/folder.ogg");
  ResourceManager manager;
  for (const std::string& path : {pipe, dir + "/folder.ogg", std::string("/dev/zero")}) {
    EXPECT_EQ(LoadError([&] { manager.GetTexture(path); }), "Failed to load " + path);
    EXPECT_EQ(LoadError([&] { manager.GetSoundBuffer(path); }), "Failed to load " + path);
    EXPECT_EQ(LoadError([&] { manager.GetMusic(path); }), "Failed to load " + path);
    EXPECT_EQ(LoadError([&] { manager.GetFont(path); }), "Failed to load " + path);
  }
  EXPECT_EQ(manager.Size(), 0u);
  // A link to a plain file is read as the file.
  fs::create_symlink(wav, dir + "/link.wav");
  EXPECT_GT(manager.GetSoundBuffer(dir + "/link.wav")->getSampleCount(), 0u);
}

TEST_F(ResourceManagerTest, EntriesAreKeyedByKindAndExactPath) {
  ResourceManager manager;
  auto buffer = manager.GetSoundBuffer(wav);
  auto music = manager.GetMusic(wav);
  EXPECT_NE(static_cast<void*>(buffer.get()), static_cast<void*>(music.get()));
  EXPECT_EQ(music->getChannelCount(), 1u);
  EXPECT_EQ(manager.Size(), 2u);
  music = ResourceManager::res_ptr<sf::Music>();
  EXPECT_EQ(manager.Size(), 1u);
  EXPECT_EQ(manager.UseCount(buffer.get()), 1);

  // A cached font's path asked for as a texture is loaded as a texture (and
  // fails here, as a font file is no image), leaving the font alone.
  auto fontHandle = manager.GetFont(font);
  EXPECT_EQ(LoadError([&] { manager.GetTexture(font); }), "Failed to load " + font);
  EXPECT_EQ(manager.UseCount(fontHandle.get()), 1);

  // Two spellings of one file are two entries.
  auto plain = manager.GetTexture(png);
  auto dotted = manager.GetTexture(dir + "/./image.png");
  EXPECT_NE(plain.get(), dotted.get());
  EXPECT_EQ(manager.Size(), 4u);
}

TEST_F(ResourceManagerTest, UnknownReleaseIsIgnored) {
  ResourceManager manager;
  auto texture = manager.GetTexture(png);
  int notCached = 0;
  manager.Release(&notCached);
  EXPECT_EQ(manager.UseCount(texture.get()), 1);
}

// The script engine is never released, so handles in script globals can still
// exist when the manager goes: it unloads what is left, and such handles die
// (or are copied) without touching it.
TEST_F(ResourceManagerTest, ManagerMayGoBeforeItsHandles) {
  auto* manager = new ResourceManager();
  auto texture = manager->GetTexture(png);
  auto music = manager->GetMusic(wav);
  music->setLoop(true);
  music->play();
  delete manager;
  ResourceManager::res_ptr<sf::Texture> copy(texture);
  copy = texture;
  EXPECT_EQ(copy.Owner(), texture.Owner());
}

}  // namespace
