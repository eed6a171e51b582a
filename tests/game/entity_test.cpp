/*
 * Exercises the pairing of a script object derived from ScriptEntity with its native Entity:
 * creation, per-frame calls, saving, movement and shared properties. A test typically compiles a
 * script with Load, calls a function in it with Run, then examines the native half directly and
 * the printed text through game.Out(). Creation takes two routes: an object constructed by running
 * script enters the current level by itself, while CreateScriptEntity leaves its result to the
 * caller, who passes it to level.AddEntity. When Run returns false, the script's message is in
 * exception.
 */
#include <gtest/gtest.h>

#include "game/UserData.h"
#include "tests/game/EntityFixture.h"

using namespace AngelScript;

namespace {

// 15 ms, counted in nanoseconds: the tick test reads it back in script as 15 Milliseconds.
const Timespan kStep{15000000};

TEST_F(EntityTest, AScriptObjectIsInTheLevelBeforeItsConstructorEnds) {
  ASSERT_TRUE(Load(R"(
    class Foo : ScriptEntity {
      Foo() { println("in level: " + EntitiesInLevel()); Radius = 3; }
    }
    Foo@ g;
    void Make() { @g = Foo(); }
  )"));
  ASSERT_TRUE(Run("void Make()")) << exception;
  // The line is printed by Foo's own constructor, so a count of 1 means the base part had
  // registered the entity before the derived body ran.
  EXPECT_NE(game.Out().find("in level: 1\n"), std::string::npos);
  Entity* entity = Only();
  ASSERT_NE(entity, nullptr);
  EXPECT_EQ(entity->TypeName(), "Foo");
  EXPECT_TRUE(entity->IsScripted());
  EXPECT_FLOAT_EQ(entity->radius, 3.0f);
  EXPECT_EQ(entity->board, &level);
  EXPECT_EQ(entity->ScriptObject(), Global("g"));
  EXPECT_EQ(entity->RefCount(), 2);  // the object's handle and the level
}

TEST_F(EntityTest, EntityTypeCannotBeCreatedOutsideTheBaseConstructor) {
  ASSERT_TRUE(Load(R"(
    class Foo : ScriptEntity {
      void Sneak() { EntityType_t@ e = EntityType_t(); }
    }
    void Global() { EntityType_t@ e = EntityType_t(); }
    void Method() { Foo f; f.Sneak(); }
  )"));
  EXPECT_FALSE(Run("void Global()"));
  EXPECT_EQ(exception, "You can't create this object manually");
  EXPECT_TRUE(level.Entities().empty());
  // f is constructed normally and enters the level; the exception comes afterwards, from Sneak.
  // Being a method of an entity class gives no right to create a second EntityType_t.
  EXPECT_FALSE(Run("void Method()"));
  EXPECT_EQ(exception, "You can't create this object manually");
  EXPECT_EQ(level.Entities().size(), 1u);  // only f's own
}

TEST_F(EntityTest, WithoutACurrentLevelCreationIsAScriptException) {
  ASSERT_TRUE(Load(R"(
    class Foo : ScriptEntity {}
    void Make() { Foo f; }
  )"));
  // Clears only the engine's pointer to the level. The fixture's level object lives on, so it can
  // still be checked for a stray entity.
  user_data::Set<user_data::kLevel>(game.Engine(), nullptr);
  EXPECT_FALSE(Run("void Make()"));
  EXPECT_EQ(exception, "An entity can only be created while a level is current");
  EXPECT_TRUE(level.Entities().empty());
}

TEST_F(EntityTest, NativeEntitiesAreNamedEntityAndInert) {
  Entity* entity = new Entity();
  EXPECT_EQ(entity->TypeName(), "Entity");
  EXPECT_FALSE(entity->IsScripted());
  char buffer[4] = {1, 2, 3, 4};
  EXPECT_TRUE(entity->Serialize(buffer, 4));
  EXPECT_TRUE(entity->Deserialize(buffer, 4));
  entity->Tick(kStep);
  // Both calls return the count after the change. A new entity starts at 1, so the sequence is 2,
  // 1, 0, and the pointer must not be used after the last Release.
  EXPECT_EQ(entity->AddRef(), 2);
  EXPECT_EQ(entity->Release(), 1);
  EXPECT_EQ(entity->Release(), 0);
}

TEST_F(EntityTest, TickAndUpdateReachTheMostDerivedMethods) {
  ASSERT_TRUE(Load(R"(
    class Base : ScriptEntity {}
    class Ticker : ScriptEntity {
      void Tick(const Timespan&in step) { println("tick " + step.Milliseconds); }
      void Update(const Timespan&in elapsed) { println("update " + elapsed.Milliseconds); }
    }
    class Derived : Ticker {
      void Update(const Timespan&in elapsed) { println("derived " + elapsed.Milliseconds); }
    }
    Base@ a; Ticker@ b; Derived@ c;
    void Make() { @a = Base(); @b = Ticker(); @c = Derived(); }
  )"));
  ASSERT_TRUE(Run("void Make()")) << exception;
  ASSERT_EQ(level.Entities().size(), 3u);
  // Drops what was printed before the loop, since the comparison below is with the whole output.
  game.capture.Clear();
  for (Entity* entity : level.Entities()) {
    entity->Tick(kStep);
    entity->Update(Timespan(20000000));
  }
  // In creation order: Base overrides neither method and yields one default line for its two
  // calls; Ticker prints 15 and 20; Derived inherits Ticker's Tick but prints through its own
  // Update.
  EXPECT_EQ(game.Out(), "I am base\ntick 15\nupdate 20\ntick 15\nderived 20\n");
}

TEST_F(EntityTest, SerializeCopiesWhatBothTheArrayAndTheBufferHold) {
  ASSERT_TRUE(Load(R"(
    class S : ScriptEntity {
      int n = 0;
      bool Serialize(array<int8>@ a) {
        println("given " + a.length() + " first " + a[0]);
        a.resize(n);
        for (uint i = 0; i < a.length(); ++i) a[i] = int8(i + 1);
        return true;
      }
      bool Deserialize(const array<int8>@ a) {
        println("length " + a.length());
        if (a.length() == 0) return false;
        n = a[0];
        return true;
      }
    }
  )"));
  Entity* entity = CreateScriptEntity(Module(), "S");
  ASSERT_NE(entity, nullptr);
  game.capture.Clear();
  EXPECT_TRUE(level.Entities().empty());  // the native caller places it

  // No bytes reach the script as an empty array, not a null handle. The script's false comes back
  // to the native caller.
  EXPECT_FALSE(entity->Deserialize(nullptr, 0));
  // The first byte becomes n, so the next Serialize shrinks its array to 10 elements.
  const char ten[32] = {10};
  EXPECT_TRUE(entity->Deserialize(ten, 32));
  char buffer[32];
  // A filler the script never writes, to tell untouched bytes from copied ones: with n = 10, bytes
  // 0 to 9 become 1 to 10 and the other 22 keep it.
  std::fill(std::begin(buffer), std::end(buffer), '\xEE');
  EXPECT_TRUE(entity->Serialize(buffer, 32));
  for (int i = 0; i < 32; ++i) EXPECT_EQ(buffer[i], i < 10 ? i + 1 : '\xEE') << i;

  const char forty[1] = {40};
  // Now the array is the longer side: it grows to 40 elements, but only the 32 that fit the buffer
  // are copied.
  EXPECT_TRUE(entity->Deserialize(forty, 1));
  EXPECT_TRUE(entity->Serialize(buffer, 32));
  for (int i = 0; i < 32; ++i) EXPECT_EQ(buffer[i], i + 1) << i;
  // "first 0" shows that Serialize starts from a zeroed array of the buffer's size; the buffer's
  // old contents are not passed in.
  EXPECT_EQ(game.Out(), "length 0\nlength 32\ngiven 32 first 0\nlength 1\ngiven 32 first 0\n");
  level.AddEntity(entity);  // so that it ends with the level
}

TEST_F(EntityTest, CreateScriptEntityNeedsAnEntityClassWithADefaultFactory) {
  ASSERT_TRUE(Load(R"(
    class Plain { EntityType_t@ e; }
    class NeedsArgs : ScriptEntity { NeedsArgs(int x) {} }
    class Fails : ScriptEntity {
      Fails() { int[] a; a[3] = 1; }
      ~Fails() { println("half-built object gone"); }
    }
    abstract class Abstract : ScriptEntity {}
    class Fine : ScriptEntity {}
  )"));
  EXPECT_EQ(CreateScriptEntity(nullptr, "Fine"), nullptr);
  EXPECT_EQ(CreateScriptEntity(Module(), "Missing"), nullptr);
  // Holding an EntityType_t handle is not enough; the class has to derive from ScriptEntity.
  EXPECT_EQ(CreateScriptEntity(Module(), "Plain"), nullptr);
  EXPECT_EQ(CreateScriptEntity(Module(), "NeedsArgs"), nullptr);
  // Indexing the empty array throws inside the constructor. The caller gets null, and the
  // unfinished object is still destroyed, as its destructor's line shows.
  EXPECT_EQ(CreateScriptEntity(Module(), "Fails"), nullptr);
  EXPECT_NE(game.Out().find("half-built object gone\n"), std::string::npos);
  EXPECT_EQ(CreateScriptEntity(Module(), "Abstract"), nullptr);
  Entity* fine = CreateScriptEntity(Module(), "Fine");
  ASSERT_NE(fine, nullptr);
  EXPECT_EQ(fine->TypeName(), "Fine");
  EXPECT_EQ(fine->RefCount(), 1);
  level.AddEntity(fine);
}

TEST_F(EntityTest, AnEntityCreatedByTheConstructorOfAPlacedOneGoesToTheLevel) {
  ASSERT_TRUE(Load(R"(
    class Inner : ScriptEntity {}
    class Outer : ScriptEntity {
      Inner@ inner;
      Outer() { @inner = Inner(); }
    }
  )"));
  // Only the requested object is kept out of the level. Inner is built by script while Outer's
  // constructor runs, so it registers as usual.
  Entity* outer = CreateScriptEntity(Module(), "Outer");
  ASSERT_NE(outer, nullptr);
  EXPECT_EQ(outer->TypeName(), "Outer");
  ASSERT_EQ(level.Entities().size(), 1u);
  EXPECT_EQ(level.Entities()[0]->TypeName(), "Inner");
  level.AddEntity(outer);
}

TEST_F(EntityTest, MoveStopsAtWallsAndLooksAheadByTheRadius) {
  ASSERT_TRUE(Load(R"(
    class M : ScriptEntity {}
    M@ g;
    void Make() { @g = M(); g.Position = sf::Vec2(40, 48); g.Radius = 0; }
    void Step(float x) { g.Move(sf::Vec2(x, 0)); }
    void Report() { println(g.Position.X + " " + g.IsBlocked(sf::Vec2(70, 40)) + " " +
                            g.IsBlocked(sf::Vec2(50, 40))); }
  )"));
  ASSERT_TRUE(Run("void Make()")) << exception;
  Entity* entity = Only();
  ASSERT_NE(entity, nullptr);
  // Radius 0: only the current cell is tested.
  entity->Move(sf::Vector2f(20.0f, 0.0f));
  // The cell boundary lies between x 60 and 65, so this position is still in free cell 1 and the
  // next move is allowed.
  EXPECT_FLOAT_EQ(entity->getPosition().x, 60.0f);
  entity->Move(sf::Vector2f(20.0f, 0.0f));  // from (1, 1) into the wall at (2, 1)
  EXPECT_FLOAT_EQ(entity->getPosition().x, 80.0f);
  entity->Move(sf::Vector2f(1.0f, 0.0f));  // standing in the wall: no further
  EXPECT_FLOAT_EQ(entity->getPosition().x, 80.0f);
  entity->setPosition(40.0f, 48.0f);
  entity->radius = 25.0f;  // probe 25 ahead per unit of offset: (65, 48) is the wall
  entity->Move(sf::Vector2f(1.0f, 0.0f));
  EXPECT_FLOAT_EQ(entity->getPosition().x, 40.0f);
  // A zero offset puts the probe on the entity's own free cell, and nothing moves.
  entity->Move(sf::Vector2f(0.0f, 0.0f));
  EXPECT_FLOAT_EQ(entity->getPosition().x, 40.0f);
  // Moving away from the wall, the probe is at 40 - 25 = 15, which is free.
  entity->Move(sf::Vector2f(-1.0f, 0.0f));
  EXPECT_FLOAT_EQ(entity->getPosition().x, 39.0f);
  // IsBlocked tests the given point itself: with the radius still 25, x 50 is free although 50 +
  // 25 would be in the wall.
  ASSERT_TRUE(Run("void Report()")) << exception;
  EXPECT_NE(game.Out().find("39 true false\n"), std::string::npos);
}

TEST_F(EntityTest, ScriptPropertiesAreTheNativeHalfs) {
  ASSERT_TRUE(Load(R"(
    class P : ScriptEntity {}
    P@ g;
    void Make() {
      @g = P();
      g.Position = sf::Vec2(1, 2); g.Origin = sf::Vec2(3, 4); g.Scale = sf::Vec2(2, 3);
      // The property Scale hides the method of that name from scripts.
      g.Rotation = 30; g.Rotate(15); g.Scale = sf::Vec2(g.Scale.X * 2, g.Scale.Y * 0.5f);
      g.Goal = true; g.Completed = true; g.Radius = 9;
      EntityType_t@ e = g;
      e.Completed = false;
      e.Goal;
    }
  )"));
  ASSERT_TRUE(Run("void Make()")) << exception;
  Entity* entity = Only();
  ASSERT_NE(entity, nullptr);
  EXPECT_EQ(entity->getPosition(), sf::Vector2f(1, 2));
  EXPECT_EQ(entity->getOrigin(), sf::Vector2f(3, 4));
  // From (2, 3), the script doubles X and halves Y.
  EXPECT_EQ(entity->getScale(), sf::Vector2f(4, 1.5f));
  EXPECT_FLOAT_EQ(entity->getRotation(), 45.0f);
  EXPECT_TRUE(entity->IsGoal());
  // Set to true through g and then to false through e, so both handles reach the same entity.
  EXPECT_FALSE(entity->IsCompleted());
  EXPECT_FLOAT_EQ(entity->radius, 9.0f);
  // Goal was set after the entity had entered the level, and it is counted all the same.
  EXPECT_EQ(level.CountGoals(), 1);
}

}  // namespace
