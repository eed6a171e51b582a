#include <gtest/gtest.h>
#include <scriptarray.h>

#include <SFML/Audio/Music.hpp>
#include <SFML/Audio/SoundBuffer.hpp>
#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <filesystem>
#include <string>
#include <vector>

#include "resources/ResourceFiles.h"
#include "resources/ResourceManager.h"
#include "script_api/AudioInputFixture.h"
#include "script_api/declaration_order.h"

using namespace AngelScript;

namespace {

const std::string kFont = CONTENT_DIR "/FiraSans-Regular.otf";

// One kind of resource as scripts see it: handle type, loader, accessor and a file to load.
struct Kind {
  std::string type;  // "Texture": Resources::Texture, Resources::GetTexture, .Texture
  std::string file;  // "$image.png", or a full path
};
const std::vector<Kind> kKinds = {
    {"Texture", "$image.png"},
    {"SoundBuffer", "$sound.wav"},
    {"Music", "$sound.wav"},
    {"Font", kFont},
};

// Replaces every "KIND" in a script template by the kind's type and "FILE" by its file.
std::string ForKind(std::string text, const Kind& kind) {
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"FILE", kind.file},
                                 std::pair<std::string, std::string>{"KIND", kind.type}})
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
      text.replace(at, from.size(), to);
      at += to.size();
    }
  return text;
}

class ResourcesApiTest : public GameScriptTest {
 protected:
  void SetUp() override {
    WritePng(dir / "image.png", 4, 2);
    WriteWav(dir / "sound.wav", 4410);
  }
  // The resource a script's handle global refers to.
  void* Held(const std::string& global, const std::string& module = "") {
    auto* handle = h.Global<ResourceManager::res_handle>(global, module);
    return handle ? handle->Resource() : nullptr;
  }
  // Unloading leaves the module in place until the name is loaded again; this lets it go.
  void Discard(const std::string& module) {
    h.scripts.Unload(module);
    h.Module(module)->Discard();
    h.Engine()->GarbageCollect();
  }
  ResourceManager& cache = h.resources;
};

TEST_F(ResourcesApiTest, DeclarationsInOrder) {
  h.Init();
  asIScriptEngine* e = h.Engine();
  int lastType = -1;
  for (const Kind& kind : kKinds) {
    const std::string& t = kind.type;
    ExpectMethodsInOrder(e, ("Resources::" + t).c_str(),
                         {t + "& opAssign(const " + t + "&in)", "sf::" + t + "@ get_" + t + "()",
                          "const sf::" + t + "@ get_" + t + "() const"});
    asITypeInfo* info = e->GetTypeInfoByDecl(("Resources::" + t).c_str());
    ASSERT_NE(info, nullptr) << t;
    EXPECT_EQ(info->GetSize(), 2 * sizeof(void*));
    EXPECT_EQ(info->GetFlags() & (asOBJ_VALUE | asOBJ_APP_CLASS_CDAK),
              asOBJ_VALUE | asOBJ_APP_CLASS_CDAK);
    int index = -1;
    for (asUINT i = 0; i < e->GetObjectTypeCount(); ++i)
      if (e->GetObjectTypeByIndex(i) == info) index = static_cast<int>(i);
    EXPECT_GT(index, lastType) << t;
    lastType = index;
  }
  ExpectGlobalFunctionsInOrder(
      e, "Resources",
      {"Texture GetTexture(const string&in)", "SoundBuffer GetSoundBuffer(const string&in)",
       "Music GetMusic(const string&in)", "Font GetFont(const string&in)"});
  EXPECT_EQ(h.Err(), "");
}

// Every kind through scripts: a default handle gives null, a loaded one gives the cached
// object (the same one for a second request of the path), and the count follows the handles
// that scripts copy, assign and drop.
TEST_F(ResourcesApiTest, HandlesShareAndCountTheirResource) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.type);
    const std::size_t before = cache.Size();  // the kinds before that were kept
    ASSERT_TRUE(Load(ForKind(R"(
      Resources::KIND a, b, c, d;
      void Empty() {
        const Resources::KIND e;
        println((a.KIND is null) + " " + (e.KIND is null));
      }
      void Twice() {
        a = Resources::GetKIND("FILE");
        b = Resources::GetKIND("FILE");
        const Resources::KIND e = a;
        const sf::KIND@ constant = e.KIND;
        println((a.KIND is b.KIND) + " " + (constant is a.KIND) + " " + (a.KIND !is null));
      }
      void Copies() {
        Resources::KIND local = a;
        c = local;
        d = c;
        println(d.KIND is a.KIND);
      }
      void DropCopies() { c = Resources::KIND(); d = c; }
      void SelfAssign() { a = a; }
      void EmptyOverFull() { b = Resources::KIND(); }
      void Drop() { a = b; }
    )",
                             kind),
                     "kinds.as"))
        << h.Err();
    h.ClearOutput();
    ASSERT_TRUE(h.Run("void Empty()")) << h.exception;
    ASSERT_TRUE(h.Run("void Twice()")) << h.exception;
    ASSERT_TRUE(h.Run("void Copies()")) << h.exception;
    EXPECT_EQ(h.Out(), "true true\ntrue true true\ntrue\n");
    void* resource = Held("a");
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(cache.Size(), before + 1);
    EXPECT_EQ(cache.UseCount(resource), 4);

    const struct {
      const char* function;
      int count;  // of the resource afterwards; 0 once it is gone
    } steps[] = {{"void DropCopies()", 2},
                 {"void SelfAssign()", 2},
                 {"void EmptyOverFull()", 1},
                 {"void Drop()", 0}};
    for (const auto& step : steps) {
      SCOPED_TRACE(step.function);
      ASSERT_TRUE(h.Run(step.function)) << h.exception;
      EXPECT_EQ(cache.UseCount(resource), step.count);
    }
    EXPECT_EQ(Held("a"), nullptr);
    EXPECT_EQ(Held("b"), nullptr);
    // A texture or font the script took out of a handle stays: a drawable may hold it.
    const bool kept = kind.type == "Texture" || kind.type == "Font";
    EXPECT_EQ(cache.Size(), before + (kept ? 1 : 0));
    Discard("kinds.as");
  }
}

// A file that cannot be loaded stops the calling script with "Failed to load " and the path,
// caches nothing and leaves the handle as it was; the next request tries the file again.
TEST_F(ResourcesApiTest, FailedLoadIsAScriptException) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.type);
    dir.Write("broken.bin", "not a resource");
    ASSERT_TRUE(Load(ForKind(R"(
      Resources::KIND held;
      void Missing() { held = Resources::GetKIND("$missing.file"); }
      void Broken() {
        try {
          held = Resources::GetKIND("$broken.bin");
        } catch {
          println(getExceptionInfo());
        }
      }
      void Again() { held = Resources::GetKIND("$missing.file"); }
    )",
                             kind),
                     "failing.as"))
        << h.Err();
    EXPECT_FALSE(h.Run("void Missing()"));
    EXPECT_EQ(h.exception, "Failed to load " + dir / "missing.file");
    h.ClearOutput();
    ASSERT_TRUE(h.Run("void Broken()")) << h.exception;
    EXPECT_EQ(h.Out(), "Failed to load " + dir / "broken.bin" + "\n");
    EXPECT_EQ(Held("held"), nullptr);
    EXPECT_EQ(cache.Size(), 0u);

    // The same path, now a real file of the kind.
    const std::string real = kind.file[0] == '$' ? dir / kind.file.substr(1) : kind.file;
    std::filesystem::copy_file(real, dir / "missing.file");
    ASSERT_TRUE(h.Run("void Again()")) << h.exception;
    EXPECT_NE(Held("held"), nullptr);
    EXPECT_EQ(cache.Size(), 1u);
    Discard("failing.as");
    EXPECT_EQ(cache.Size(), 0u);
    std::filesystem::remove(dir / "missing.file");
  }
}

// Released with its last handle, a texture is read from disk afresh by the next request; while
// cached, a changed file is not read again.
TEST_F(ResourcesApiTest, LastHandleGoneNextRequestReadsTheFile) {
  ASSERT_TRUE(Load(R"(
    Resources::Texture held;
    void Get() { held = Resources::GetTexture("$image.png"); }
    void Release() { held = Resources::Texture(); }
  )")) << h.Err();
  ASSERT_TRUE(h.Run("void Get()")) << h.exception;
  WritePng(dir / "image.png", 8, 3);
  ASSERT_TRUE(h.Run("void Get()")) << h.exception;  // still cached: the old image
  EXPECT_EQ(static_cast<sf::Texture*>(Held("held"))->getSize(), sf::Vector2u(4, 2));
  ASSERT_TRUE(h.Run("void Release()")) << h.exception;
  EXPECT_EQ(cache.Size(), 0u);
  ASSERT_TRUE(h.Run("void Get()")) << h.exception;
  EXPECT_EQ(static_cast<sf::Texture*>(Held("held"))->getSize(), sf::Vector2u(8, 3));
  EXPECT_EQ(cache.UseCount(Held("held")), 1);
}

// A sprite and a text hold their texture and font by a plain pointer: what they were
// given stays loaded after the script has dropped every handle to it.
TEST_F(ResourcesApiTest, ATextureOrFontGivenToADrawableStaysLoaded) {
  ASSERT_TRUE(Load(R"(
    sf::Sprite sprite;
    sf::Text text("kept");
    float width = 0;
    void Attach() {
      sprite.SetTexture(Resources::GetTexture("$image.png").Texture);
      text.SetFont(Resources::GetFont(")" +
                   kFont + R"(").Font);
    }
    void Measure() { width = sprite.LocalBounds.Width + text.LocalBounds.Width; }
  )")) << h.Err();
  ASSERT_TRUE(h.Run("void Attach()")) << h.exception;
  EXPECT_EQ(cache.Size(), 2u);
  ASSERT_TRUE(h.Run("void Attach()")) << h.exception;
  ASSERT_TRUE(h.Run("void Measure()")) << h.exception;
  EXPECT_GT(*h.Global<float>("width"), 4.0f);
  EXPECT_EQ(cache.Size(), 2u);
}

// Handles in script globals survive a reload: the new module's globals refer to the same
// resources, and once the saved copies are gone every count is what it was. Held directly, set
// by the module's initialiser (which the new build runs again) or by OnLoad, and in an array.
TEST_F(ResourcesApiTest, GlobalHandlesSurviveAReload) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.type);
    const std::string script = ForKind(R"(
      Resources::KIND initialised = Resources::GetKIND("FILE");
      Resources::KIND loaded;
      Resources::KIND empty;
      array<Resources::KIND> many = {initialised, initialised};
      void OnLoad() { loaded = Resources::GetKIND("FILE"); }
    )",
                                       kind);
    ASSERT_TRUE(Load(script, "keep.as")) << h.Err();
    void* resource = Held("initialised");
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(Held("loaded"), resource);
    EXPECT_EQ(cache.UseCount(resource), 4);
    for (int reload = 0; reload < 2; ++reload) {
      ASSERT_TRUE(Load(script, "keep.as")) << h.Err();
      EXPECT_EQ(Held("initialised"), resource);
      EXPECT_EQ(Held("loaded"), resource);
      EXPECT_EQ(Held("empty"), nullptr);
      auto* many = static_cast<CScriptArray*>(h.Global<CScriptArray>("many"));
      ASSERT_NE(many, nullptr);
      ASSERT_EQ(many->GetSize(), 2u);
      EXPECT_EQ(static_cast<ResourceManager::res_handle*>(many->At(1))->Resource(), resource);
      EXPECT_EQ(cache.UseCount(resource), 4);
      EXPECT_EQ(cache.Size(), 1u);
    }
    Discard("keep.as");
    EXPECT_EQ(cache.Size(), 0u);
  }
}

}  // namespace
