// Who holds whom: the level's count on each entity, the link on the script object, the
// object's handle on its entity, and how they move when a module is rebuilt.
#include <gtest/gtest.h>

#include "game/UserData.h"
#include "tests/game/EntityFixture.h"

using namespace AngelScript;

namespace {

const Timespan kStep{15000000};

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

const char* kMortal = R"(
  class Mortal : ScriptEntity {
    string name;
    ~Mortal() { println("bye " + name); }
  }
  Mortal@ kept;
  EntityType_t@ handle;
  void Make() {
    Mortal a; a.name = "a";
    Mortal b; b.name = "b";
    @kept = b;
    Mortal c; c.name = "c";
    @handle = c;
  }
  void DropKept() { @kept = null; }
  void DropHandle() { @handle = null; }
  void UseKept() { kept.Position = sf::Vec2(1, 1); println("blocked " + kept.IsBlocked(sf::Vec2(40, 40))); }
)";

TEST_F(EntityTest, EndingTheLevelEndsEachObjectOnceAndOnlyWhenNothingElseHoldsIt) {
  ASSERT_TRUE(Load(kMortal));
  ASSERT_TRUE(Run("void Make()")) << exception;
  ASSERT_EQ(level.Entities().size(), 3u);
  game.capture.Clear();

  level.Reset();
  EXPECT_EQ(game.Out(), "bye a\n");
  EXPECT_TRUE(level.Entities().empty());

  // b lives on through the script's handle to it, with an entity that has no level.
  ASSERT_TRUE(Run("void UseKept()")) << exception;
  EXPECT_NE(game.Out().find("blocked true\n"), std::string::npos);
  ASSERT_TRUE(Run("void DropKept()")) << exception;
  EXPECT_EQ(Count(game.Out(), "bye b\n"), 1u);
  // c through a handle of its native half, which counts on the object too.
  EXPECT_EQ(Count(game.Out(), "bye c\n"), 0u);
  ASSERT_TRUE(Run("void DropHandle()")) << exception;
  EXPECT_EQ(Count(game.Out(), "bye c\n"), 1u);
  game.Engine()->GarbageCollect();
  EXPECT_EQ(Count(game.Out(), "bye "), 3u);
}

TEST_F(EntityTest, DestroyingTheLevelEndsItsEntitiesToo) {
  ASSERT_TRUE(Load(kMortal));
  {
    Level other;
    user_data::Set<user_data::kLevel>(game.Engine(), &other);
    ASSERT_TRUE(Run("void Make()")) << exception;
    EXPECT_EQ(other.Entities().size(), 3u);
    user_data::Set<user_data::kLevel>(game.Engine(), &level);
    game.capture.Clear();
  }
  EXPECT_EQ(game.Out(), "bye a\n");
  ASSERT_TRUE(Run("void DropKept()")) << exception;
  ASSERT_TRUE(Run("void DropHandle()")) << exception;
  EXPECT_EQ(Count(game.Out(), "bye "), 3u);
}

TEST_F(EntityTest, AnEntityWhoseObjectIsGoneDoesNothing) {
  ASSERT_TRUE(Load(R"(
    class Noisy : ScriptEntity {
      void Tick(const Timespan&in) { println("tick"); }
      bool Serialize(array<int8>@) { println("serialize"); return false; }
    }
    void Make() { Noisy n; }
  )"));
  ASSERT_TRUE(Run("void Make()")) << exception;
  Entity* entity = Only();
  ASSERT_NE(entity, nullptr);
  entity->HoldForLevel();  // a count of the test's own
  level.Reset();           // lets go of the object, which nothing else holds
  game.capture.Clear();
  EXPECT_TRUE(entity->IsLinked());
  EXPECT_FALSE(entity->IsAlive());
  EXPECT_EQ(entity->TypeName(), "Noisy");
  entity->Tick(kStep);
  entity->Update(kStep);
  char buffer[2];
  EXPECT_TRUE(entity->Serialize(buffer, 2));
  EXPECT_TRUE(entity->Deserialize(buffer, 2));
  EXPECT_EQ(game.Out(), "");
  EXPECT_EQ(entity->RefCount(), 1);
  EXPECT_EQ(entity->AddRef(), 2);  // counts on the native half only now
  EXPECT_EQ(entity->Release(), 1);
  EXPECT_EQ(entity->Release(), 0);
}

const char* kVersion1 = R"(
  class Foo : ScriptEntity {
    int ticks = 0;
    void Tick(const Timespan&in) { ++ticks; println("v1 tick " + ticks); }
    ~Foo() { println("bye v1"); }
  }
  Foo@ g;
  EntityType_t@ native;
  void Make() { @g = Foo(); g.Position = sf::Vec2(5, 6); g.Rotation = 90; }
  void Grab() { @native = g; }
)";
const char* kVersion2 = R"(
  class Foo : ScriptEntity {
    int ticks = 0;
    void Tick(const Timespan&in) { ++ticks; println("v2 tick " + ticks); }
    ~Foo() { println("bye v2"); }
  }
  Foo@ g;
  EntityType_t@ native;
  void Report() { println("at " + g.Position.X + "," + g.Position.Y + " " + g.Rotation); }
  void DropAll() { @g = null; @native = null; }
)";

TEST_F(EntityTest, ARebuildMovesTheEntityToTheNewObjectWithItsNativeState) {
  ASSERT_TRUE(Load(kVersion1));
  ASSERT_TRUE(Run("void Make()")) << exception;
  Entity* entity = Only();
  ASSERT_NE(entity, nullptr);
  asIScriptObject* before = entity->ScriptObject();
  entity->Tick(kStep);
  game.capture.Clear();

  ASSERT_TRUE(Load(kVersion2)) << game.Err();
  ASSERT_EQ(Only(), entity);
  EXPECT_NE(entity->ScriptObject(), before);
  EXPECT_EQ(entity->ScriptObject(), Global("g"));
  EXPECT_EQ(*EntityHandleOf(entity->ScriptObject()), entity);
  EXPECT_EQ(game.Out(), "bye v1\n");  // the old object went with the old module
  EXPECT_EQ(entity->RefCount(), 2);   // the new object's handle and the level
  entity->Tick(kStep);                // the script's own data came along
  EXPECT_NE(game.Out().find("v2 tick 2\n"), std::string::npos);
  ASSERT_TRUE(Run("void Report()")) << exception;
  EXPECT_NE(game.Out().find("at 5,6 90\n"), std::string::npos);

  // Rebuilt again, by the same text: the handle moves on once more.
  ASSERT_TRUE(Load(kVersion2)) << game.Err();
  EXPECT_EQ(entity->ScriptObject(), Global("g"));
  EXPECT_EQ(entity->RefCount(), 2);
  EXPECT_EQ(entity->getPosition(), sf::Vector2f(5, 6));

  game.capture.Clear();
  ASSERT_TRUE(Run("void DropAll()")) << exception;
  EXPECT_EQ(game.Out(), "");  // the level still holds it
  level.Reset();
  EXPECT_EQ(game.Out(), "bye v2\n");
}

TEST_F(EntityTest, HandlesToTheNativeHalfStayCountedAcrossARebuild) {
  ASSERT_TRUE(Load(kVersion1));
  ASSERT_TRUE(Run("void Make()")) << exception;
  ASSERT_TRUE(Run("void Grab()")) << exception;
  Entity* entity = Only();
  ASSERT_NE(entity, nullptr);
  EXPECT_EQ(entity->RefCount(), 3);
  ASSERT_TRUE(Load(kVersion2)) << game.Err();
  EXPECT_EQ(entity->RefCount(), 3);
  EXPECT_EQ(entity->ScriptObject(), Global("g"));

  game.capture.Clear();
  ASSERT_TRUE(Run("void DropAll()")) << exception;
  EXPECT_EQ(entity->RefCount(), 2);
  level.Reset();
  game.Engine()->GarbageCollect();
  EXPECT_EQ(game.Out(), "bye v2\n");
}

TEST_F(EntityTest, AnEntityWhoseClassIsGoneKeepsItsOldObjectAndRests) {
  ASSERT_TRUE(Load(kVersion1));
  ASSERT_TRUE(Run("void Make()")) << exception;
  Entity* entity = Only();
  asIScriptObject* before = entity->ScriptObject();
  ASSERT_TRUE(Load("void Nothing() {}")) << game.Err();
  EXPECT_EQ(entity->ScriptObject(), before);
  EXPECT_NE(game.Err().find("an object of class 'Foo' that the game holds"), std::string::npos)
      << game.Err();
  game.capture.Clear();
  entity->Tick(kStep);
  EXPECT_EQ(game.Out(), "") << "the dead build's code ran";
  level.Reset();
  EXPECT_NE(game.Out().find("bye v1\n"), std::string::npos);
}

TEST_F(EntityTest, ALevelRecordsEntityIsKeptAcrossARebuildOfItsModule) {
  LevelWriter w;
  w.Board(4, 4).Scripted(3, 1, "Mover.as", "Mover", "\x07");
  w.File("Mover.as", R"(
    class Mover : ScriptEntity {
      int seed = 0;
      bool Deserialize(const array<int8>@ data) { seed = data[0]; return true; }
      void Tick(const Timespan&in) { println("old " + seed); }
    }
  )");
  ASSERT_TRUE(game.LoadLevel(level, w.Bytes()));
  Entity* entity = Only();
  ASSERT_NE(entity, nullptr);
  EXPECT_EQ(entity->getPosition(), sf::Vector2f(112, 48));
  entity->move(1.0f, 2.0f);

  ASSERT_TRUE(game.LoadScript("level/Mover.as", R"(
    class Mover : ScriptEntity {
      int seed = 0;
      void Tick(const Timespan&in) { println("new " + seed + " at " + Position.X); }
    }
  )")) << game.Err();
  game.capture.Clear();
  entity->Tick(kStep);
  EXPECT_EQ(game.Out(), "new 7 at 113\n");
  EXPECT_EQ(entity->getPosition(), sf::Vector2f(113, 50));
}

}  // namespace

namespace {

const char* HookedEntity(const std::string& version) {
  static std::string text;
  text =
      "class Lock : ScriptEntity {\n"
      "  void Listen() { Hooks::Add('Text.Entered', 'Key'); }\n"
      "  void Key(uint c) { println('" +
      version +
      " key ' + c); }\n"
      "}\n"
      "Lock@ lock;\n"
      "void Make() { @lock = Lock(); lock.Listen(); }\n";
  return text.c_str();
}

// A scripted entity is followed by its native half; the hooks it bound follow the
// rebuild too, so they run the new code on the new object.
TEST_F(EntityTest, HooksAnEntityBoundFollowItsRebuild) {
  game.Scripts().Hooks().Declare("Text.Entered", "void f(uint)");
  ASSERT_TRUE(Load(HookedEntity("v1")));
  ASSERT_TRUE(Run("void Make()")) << exception;
  Entity* entity = Only();
  ASSERT_NE(entity, nullptr);
  game.capture.Clear();
  game.Scripts().Hooks().CallByName("Text.Entered", 48u);
  EXPECT_EQ(game.Out(), "v1 key 48\n");

  ASSERT_TRUE(Load(HookedEntity("v2"))) << game.Err();
  ASSERT_EQ(Only(), entity);
  game.capture.Clear();
  game.Scripts().Hooks().CallByName("Text.Entered", 49u);
  EXPECT_EQ(game.Out(), "v2 key 49\n");

  ASSERT_TRUE(Load(HookedEntity("v3"))) << game.Err();
  game.capture.Clear();
  game.Scripts().Hooks().CallByName("Text.Entered", 48u);
  EXPECT_EQ(game.Out(), "v3 key 48\n");
  EXPECT_EQ(entity->ScriptObject(), Global("lock"));
}

}  // namespace

namespace {

// A save that leaves no entity class for a level entity (the class renamed away, or the
// same name no longer derived from ScriptEntity) leaves the entity resting, said once,
// instead of running the dead build's code on its released globals; the save that makes
// the class an entity again links it again, without the level being loaded again. A
// handle the scripts kept to it through the saves is then a handle to the entity.
TEST_F(EntityTest, AnEntityWhoseClassASaveTookAwayRestsUntilTheClassIsBack) {
  const std::string mover = R"(
    int moves = 0;
    Mover@ kept;
    class Mover : ScriptEntity {
      int seed = 0;
      bool Deserialize(const array<int8>@ data) {
        seed = data[0]; @kept = this; Hooks::Add("Tick", "Heard"); return true;
      }
      void Tick(const Timespan&in) { println("VERSION " + seed + " " + (++moves)); }
      void Heard(const Timespan&in) { println("VERSION heard"); }
    }
    void Move() { kept.Position = sf::Vec2(40, 8); }
  )";
  const auto version = [&mover](const std::string& v) {
    std::string text = mover;
    text.replace(text.find("VERSION"), 7, v);
    return text;
  };
  const char* const kRenamed = "class Renamed : ScriptEntity {}\n";
  const char* const kPlain =
      "int n = 0;\nMover@ kept;\n"
      "class Mover { int seed = 0; void Tick(const Timespan&in) { println(\"plain \" + (++n)); } "
      "}\n";
  const char* const kGone = "is dropped: class 'Mover' is gone from the reloaded script";
  const char* const kRests =
      "is dropped: its holder rests: the class is not derived from ScriptEntity";
  const char* const kNoEntity =
      "is not carried over to the reloaded script (the class is not derived from ScriptEntity)";
  const struct {
    const char* what;
    const char* away[2];  // two saves in turn
    const char* said;
    const char* hookDropped;  // why its binding goes
    bool keepsHandle;         // the away builds have the global handle too
  } kAway[] = {
      {"renamed", {kRenamed, kRenamed}, "has no class in the reloaded script", kGone, false},
      {"no longer an entity", {kPlain, kPlain}, kNoEntity, kRests, true},
      {"no longer an entity, then renamed", {kPlain, kRenamed}, kNoEntity, kRests, false},
  };
  LevelWriter w;
  w.Board(4, 4).Scripted(3, 1, "Mover.as", "Mover", "\x07");
  w.File("Mover.as", version("old"));
  for (const auto& away : kAway) {
    SCOPED_TRACE(away.what);
    ASSERT_TRUE(game.LoadLevel(level, w.Bytes()));
    Entity* entity = Only();
    ASSERT_NE(entity, nullptr);
    game.capture.Clear();

    for (int save = 0; save < 2; ++save) {
      ASSERT_TRUE(game.LoadScript("level/Mover.as", away.away[save])) << game.Err();
      const std::string said = game.Err();
      for (int frame = 0; frame < 3; ++frame) {
        entity->Tick(kStep);
        entity->Update(kStep);
        game.Scripts().Hooks().CallByName("Tick", kStep);
      }
      EXPECT_EQ(game.Out(), "") << "the dead build's code ran after save " << save;
      EXPECT_EQ(game.Err(), said) << "a fault on a frame after save " << save;
      EXPECT_TRUE(entity->IsInert());
    }
    EXPECT_EQ(Count(game.Err(), away.said), 1u) << game.Err();
    EXPECT_EQ(Count(game.Err(), "rests until its class is back"), 1u) << game.Err();
    EXPECT_EQ(Count(game.Err(), away.hookDropped), 1u) << game.Err();

    ASSERT_TRUE(game.LoadScript("level/Mover.as", version("back"))) << game.Err();
    game.capture.Clear();
    entity->Tick(kStep);
    EXPECT_FALSE(entity->IsInert());
    EXPECT_EQ(Only(), entity);
    // Its member kept its value; the global is the new build's.
    EXPECT_EQ(game.Out(), "back 7 1\n");
    module = "level/mover.as";  // the host names modules in lower case
    if (away.keepsHandle) {
      EXPECT_EQ(Global("kept"), entity->ScriptObject());
      ASSERT_TRUE(Run("void Move()")) << exception;
      EXPECT_EQ(entity->getPosition(), sf::Vector2f(40, 8));
    }
    game.Scripts().Unload("level/Mover.as");
  }

  // Ended while it rests, the entity is no longer followed: a later save that would
  // link it finds nothing to call.
  ASSERT_TRUE(game.LoadLevel(level, w.Bytes()));
  ASSERT_TRUE(game.LoadScript("level/Mover.as", kPlain)) << game.Err();
  ASSERT_NE(Only(), nullptr);
  ASSERT_TRUE(Only()->IsInert());
  level.Reset();
  game.capture.Clear();
  ASSERT_TRUE(game.LoadScript("level/Mover.as", version("back"))) << game.Err();
  EXPECT_EQ(game.Out(), "");
  EXPECT_EQ(game.Err(), "");
}

}  // namespace
