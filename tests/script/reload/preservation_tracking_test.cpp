// Followed objects across reloads, and values of application types.

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "script/reload/reload_fixture.h"

using namespace AngelScript;

namespace {

class TrackingTest : public ReloadTest {
 protected:
  // A missing global is reported but still returned as null, since a fatal assertion cannot be
  // used in a function that returns a value.
  asIScriptObject* Object(const std::string& global, const std::string& name = "test.as") {
    asIScriptObject* object = h.GlobalObject(global, name);
    EXPECT_NE(object, nullptr) << global;
    return object;
  }
  // Reads property 0 as an int, so x must stay the first member declared in every script class
  // passed here.
  static int X(asIScriptObject* object) {
    return *static_cast<int*>(object->GetAddressOfProperty(0));
  }

  // Held without a reference: a pointer is good only while something else keeps the copy alive, so
  // the tests read through one only while a script global refers to it.
  std::vector<asIScriptObject*> copies;  // what a callback was told
  // Every callback made here appends to the same vector, so its size counts the calls for all
  // followed objects together.
  ReloadTracker::ReplacedCallback Record() {
    return [this](asIScriptObject* copy) { copies.push_back(copy); };
  }
};

// No initialiser sets x to 3, so finding 3 after a reload shows that the value came from the old
// object.
const char* kFoo = "class Foo { int x; } Foo@ f = Foo(); void step() { f.x = 3; }";

TEST_F(TrackingTest, CallbackIsToldTheCopyAndFollowsItFromThenOn) {
  ASSERT_TRUE(Load(kFoo));
  ASSERT_TRUE(Call("step"));
  asIScriptObject* old = Object("f");
  bool second = false;
  // Both callbacks are registered for one object; only the first may run, in this reload and the
  // next.
  h.scripts.Tracker().TrackObject(old, Record());
  h.scripts.Tracker().TrackObject(old, [&second](asIScriptObject*) { second = true; });

  ASSERT_TRUE(Load(kFoo));
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_FALSE(second) << "the first registration wins";
  EXPECT_EQ(copies[0], Object("f")) << "the copy is what the global now refers to";
  EXPECT_EQ(X(copies[0]), 3);

  // Nothing is registered again before this reload, so a second call can come only from the
  // tracker having moved its record on to the copy.
  ASSERT_TRUE(Load(kFoo));
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(copies[1], Object("f"));
  EXPECT_FALSE(second);
}

TEST_F(TrackingTest, ObjectHeldOnlyByNativeCodeIsRecreated) {
  ASSERT_TRUE(Load(std::string(kFoo) + " void drop() { @f = null; }"));
  ASSERT_TRUE(Call("step"));
  asIScriptObject* const old = Object("f");
  asIScriptObject* held = old;
  held->AddRef();  // as a native holder such as an entity does
  // The callback swaps the holder's reference: it takes one on the copy, gives up the one on the
  // old object, and then points held at the copy. Without the AddRef the copy would die once the
  // reload let go of its own references.
  h.scripts.Tracker().TrackObject(held, [&](asIScriptObject* copy) {
    copy->AddRef();
    held->Release();
    held = copy;
  });
  // From here no script variable reaches the object; the native reference alone keeps it alive
  // into the reload.
  ASSERT_TRUE(Call("drop"));
  ASSERT_TRUE(Load("class Foo { int x; } Foo@ f; void step() {}"));
  ASSERT_NE(held, old);
  EXPECT_EQ(h.GlobalObject("f", "test.as"), nullptr);
  EXPECT_EQ(X(held), 3);
  // The one reference left is the callback's, which the Release below gives back.
  EXPECT_EQ(ScriptHarness::RefCount(held), 1) << "the reload's own references are gone";
  held->Release();
}

TEST_F(TrackingTest, DeadOrUntrackedObjectsAreNotFollowed) {
  ASSERT_TRUE(
      Load("class Foo { int x; } Foo@ f = Foo(); Foo@ g = Foo();\n"
           "void step() { @f = null; }"));
  // Both objects share one recorder, so a single empty vector at the end covers the dead one and
  // the untracked one. g stays alive in its global throughout, which leaves UntrackObject as the
  // only reason for its silence.
  h.scripts.Tracker().TrackObject(Object("f"), Record());
  asIScriptObject* g = Object("g");
  h.scripts.Tracker().TrackObject(g, Record());
  h.scripts.Tracker().UntrackObject(g);
  ASSERT_TRUE(Call("step"));  // f's object dies while followed
  ASSERT_TRUE(Load("class Foo { int x; } Foo@ f; Foo@ g; void step() {}"));
  EXPECT_TRUE(copies.empty());
}

TEST_F(TrackingTest, NewObjectAtADeadObjectsAddressIsFollowed) {
  ASSERT_TRUE(Load("class Foo { int x; } Foo@ f = Foo(); void step() { @f = Foo(); }"));
  asIScriptObject* first = Object("f");
  h.scripts.Tracker().TrackObject(first, Record());
  // The allocator mostly hands a freed block straight back; try a few times.
  for (int tries = 0; tries < 50 && Object("f") != first; ++tries) ASSERT_TRUE(Call("step"));
  if (Object("f") != first) GTEST_SKIP() << "no object was made at the dead one's address";
  h.scripts.Tracker().TrackObject(Object("f"), Record());
  ASSERT_TRUE(Load("class Foo { int x; } Foo@ f; void step() {}"));
  EXPECT_EQ(copies.size(), 1u);
}

TEST_F(TrackingTest, ObjectWhoseClassIsGoneIsDroppedWithoutCallback) {
  ASSERT_TRUE(Load(kFoo));
  h.scripts.Tracker().TrackObject(Object("f"), Record());
  ASSERT_TRUE(Load("int n;"));
  // The class is back, but f now holds a new object from the initialiser. The record was dropped
  // by the reload before, so no late call comes.
  ASSERT_TRUE(Load(kFoo));
  EXPECT_TRUE(copies.empty());
}

// Both modules are built from the same text, yet each has its own Foo and its own f; a reload of
// a.as must not touch what is followed in b.as.
TEST_F(TrackingTest, OnlyTheReloadedModulesObjectsAreFollowed) {
  ASSERT_TRUE(Load(kFoo, "a.as"));
  ASSERT_TRUE(Load(kFoo, "b.as"));
  h.scripts.Tracker().TrackObject(Object("f", "b.as"), Record());
  ASSERT_TRUE(Load(kFoo, "a.as"));
  EXPECT_TRUE(copies.empty());
  ASSERT_TRUE(Load(kFoo, "b.as"));
  EXPECT_EQ(copies.size(), 1u);
}

// Native code that follows the object whose method calls it, as the entity factory does.
class FollowFromScriptTest : public TrackingTest {
 protected:
  FollowFromScriptTest() {
    h.scripts.AddExtension("Follow", [this](asIScriptEngine* e) {
      // Registered as a global function bound to this fixture, so a plain Follow() in a script
      // arrives at the member below.
      e->RegisterGlobalFunction("void Follow()", asMETHOD(FollowFromScriptTest, Follow),
                                asCALL_THISCALL_ASGLOBAL, this);
    });
  }
  // Level 0 of the call stack is the script function that made the call, so this works only from a
  // method, constructor or destructor of a script class; a global function has no object to give.
  void Follow() {
    auto* object = static_cast<asIScriptObject*>(asGetActiveContext()->GetThisPointer(0));
    h.scripts.Tracker().TrackObject(object, Record());
  }
};

TEST_F(FollowFromScriptTest, ObjectBeingDestroyedIsNotFollowed) {
  // gone asks to be followed in its constructor and again in its destructor, alsoGone only in its
  // destructor. kept is the one object still alive at the reload, so one call is expected.
  const char* text =
      "class Foo { int x; Foo() { Follow(); } ~Foo() { Follow(); } }\n"
      "class Bar { ~Bar() { Follow(); } }\n"
      "Foo@ kept; void step() { Foo gone; Bar alsoGone; @kept = Foo(); kept.x = 4; }\n";
  ASSERT_TRUE(Load(text));
  ASSERT_TRUE(Call("step"));
  // The objects that died were asked to be followed by their own destructors, one
  // followed before, one not; the reload must not reach for either.
  ASSERT_TRUE(Load(text));
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0], Object("kept"));
  EXPECT_EQ(X(copies[0]), 4);
}

// Application types: one plain-old-data, one that nothing can copy, one with a
// preserver and a reference type, the last two in a namespace.
struct Pod {
  int a;
  int b;
};
// Has the same member as Copyable and is registered by the same template; the difference is that
// no preserver is ever added for it.
struct Opaque {
  std::string text;
};
struct Copyable {
  std::string text;
};
// The count starts at 1 for the reference that the factory hands to the script. Release deletes
// the object at zero, so a Thing must be made with new.
struct Thing {
  int refs = 1;
  int value = 0;
  void AddRef() { ++refs; }
  void Release() {
    if (--refs == 0) delete this;
  }
};

template <typename T>
void RegisterValue(asIScriptEngine* e, const char* name) {
  // The type lands in the engine's current default namespace. T needs a std::string member called
  // text, and the script string type must be registered already.
  e->RegisterObjectType(name, sizeof(T), asOBJ_VALUE | asGetTypeTraits<T>());
  // The engine supplies the memory and passes its address as the last argument, so the object is
  // built in place. The lambda may capture nothing, or it would not convert to a plain function
  // pointer.
  e->RegisterObjectBehaviour(name, asBEHAVE_CONSTRUCT, "void f()",
                             asFUNCTIONPR([](void* at) { new (at) T(); }, (void*), void),
                             asCALL_CDECL_OBJLAST);
  e->RegisterObjectBehaviour(name, asBEHAVE_DESTRUCT, "void f()",
                             asFUNCTIONPR([](T* at) { at->~T(); }, (T*), void),
                             asCALL_CDECL_OBJLAST);
  e->RegisterObjectProperty(name, "string text", asOFFSET(T, text));
}

void RegisterAppTypes(asIScriptEngine* e) {
  // The POD flag lets the engine copy the bytes itself, so no constructor or destructor is
  // registered.
  e->RegisterObjectType("Pod", sizeof(Pod),
                        asOBJ_VALUE | asOBJ_POD | asGetTypeTraits<Pod>() | asOBJ_APP_CLASS_ALLINTS);
  e->RegisterObjectProperty("Pod", "int a", asOFFSET(Pod, a));
  e->RegisterObjectProperty("Pod", "int b", asOFFSET(Pod, b));
  RegisterValue<Opaque>(e, "Opaque");
  // Applies to every registration that follows until it is set back at the end; left in place,
  // later types would land in test as well.
  e->SetDefaultNamespace("test");
  RegisterValue<Copyable>(e, "Copyable");
  e->RegisterObjectType("Thing", 0, asOBJ_REF);
  e->RegisterObjectBehaviour("Thing", asBEHAVE_FACTORY, "Thing@ f()",
                             asFUNCTIONPR([] { return new Thing; }, (), Thing*), asCALL_CDECL);
  e->RegisterObjectBehaviour("Thing", asBEHAVE_ADDREF, "void f()", asMETHOD(Thing, AddRef),
                             asCALL_THISCALL);
  e->RegisterObjectBehaviour("Thing", asBEHAVE_RELEASE, "void f()", asMETHOD(Thing, Release),
                             asCALL_THISCALL);
  e->RegisterObjectProperty("Thing", "int value", asOFFSET(Thing, value));
  e->SetDefaultNamespace("");
}

// Counts what it copies, to tell which factory made it.
struct CountingPreserver : CSimpleType<Copyable> {
  explicit CountingPreserver(int* counter) : stores(counter) {}
  // Counts saves only. The count goes to an int owned by the fixture, which must outlive the
  // preserver.
  void Store(CSerializedValue* value, void* address) override {
    ++*stores;
    CSimpleType<Copyable>::Store(value, address);
  }
  int* stores;
};

class AppTypesTest : public ReloadTest {
 protected:
  // Types are named here without their namespace: "Copyable" serves test::Copyable, as the count
  // of three in the test below shows.
  AppTypesTest() {
    h.scripts.AddExtension("App types", RegisterAppTypes);
    h.scripts.Tracker().AddPreservedType("Copyable",
                                         [this] { return new CountingPreserver(&first); });
    // The second factory for one name replaces the first.
    h.scripts.Tracker().AddPreservedType("Copyable",
                                         [this] { return new CountingPreserver(&second); });
    // A value type elsewhere may share a reference type's plain name; its preserver
    // must never be handed a test::Thing.
    h.scripts.Tracker().AddPreservedType("Thing",
                                         [this] { return new CountingPreserver(&thingStores); });
  }
  int first = 0;
  int second = 0;
  int thingStores = 0;
};

TEST_F(AppTypesTest, EachKindIsCopiedItsWayOrReportedAsLost) {
  const std::string globals =
      "Pod p; Opaque o; test::Copyable c; array<test::Copyable> list; test::Thing@ t;\n";
  ASSERT_TRUE(Load(globals +
                   "void step() { p.a = 1; p.b = 2; o.text = 'lost'; c.text = 'kept';\n"
                   "  list.resize(2); list[1].text = 'too'; @t = test::Thing(); t.value = 5; }"))
      << h.Err();
  ASSERT_TRUE(Call("step"));
  // The address is taken before the reload and compared after it; the script's own handle keeps
  // the object alive in between.
  Thing* thing = Get<Thing*>("t");
  ASSERT_TRUE(Load(globals + "string result;\n"
                             "void check() { result = '' + p.a + p.b + o.text + c.text +\n"
                             "  list.length() + list[1].text + t.value; }"));
  // Piece by piece: 1 and 2 from p, nothing from o, "kept" from c, the length 2, "too" from
  // list[1], and 5 from t.
  EXPECT_EQ(Check(), "12kept2too5");
  EXPECT_EQ(Get<Thing*>("t"), thing) << "an application object is kept as it is";
  // The whole text is compared, so a complaint about any other global would fail here too.
  EXPECT_EQ(h.Err(),
            "Angelscript error (test.as:0:0);\n"
            ">  Cannot restore type 'Opaque' of global 'o': it starts afresh\n");
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 3) << "c and the two elements of list";
  EXPECT_EQ(thingStores, 0);
}

// Throws at the step its value names: a preserver's fault costs that value alone.
struct FailingPreserver : CSimpleType<Copyable> {
  // The text of what it keeps; empty when a save failed.
  static std::string Kept(CSerializedValue* value) {
    const auto* kept = static_cast<const Copyable*>(value->GetUserData());
    return kept ? kept->text : "";
  }
  // The text is also the exception's message, which is how it ends up after the colon in the
  // errors the test looks for.
  static void ThrowAt(const char* step, const std::string& text) {
    if (text == step) throw std::runtime_error(text);
  }
  // Throws before anything is kept, so Kept() gives an empty text for this value later and neither
  // of the other steps throws for it.
  void Store(CSerializedValue* value, void* address) override {
    ThrowAt("bad save", static_cast<const Copyable*>(address)->text);
    CSimpleType<Copyable>::Store(value, address);
  }
  // Throws before the new object is written, so it keeps the empty text it was built with.
  void Restore(CSerializedValue* value, void* address) override {
    ThrowAt("bad restore", Kept(value));
    CSimpleType<Copyable>::Restore(value, address);
  }
  // The text is read first, because the kept copy cannot be relied on after the base call. The
  // throw comes last, so the base clean-up has been done by then.
  void CleanupUserData(CSerializedValue* value) override {
    const std::string text = Kept(value);
    CSimpleType<Copyable>::CleanupUserData(value);
    ThrowAt("bad clean-up", text);
  }
};

class FailingPreserverTest : public ReloadTest {
 protected:
  FailingPreserverTest() {
    h.scripts.AddExtension("App types", RegisterAppTypes);
    h.scripts.Tracker().AddPreservedType("Copyable", [] { return new FailingPreserver; });
  }
};

TEST_F(FailingPreserverTest, AFaultAtAnyStepLosesOnlyItsValueAndIsTold) {
  // Elements of a preserved array, and a global beside them: each fault sits inside
  // the array's own preserver call.
  const std::string globals = "array<test::Copyable> list; test::Copyable after;\n";
  ASSERT_TRUE(
      Load(globals +
           "void step() { list.resize(4); list[0].text = 'kept'; list[1].text = 'bad save';\n"
           "  list[2].text = 'bad restore'; list[3].text = 'bad clean-up';\n"
           "  after.text = 'after'; }"))
      << h.Err();
  ASSERT_TRUE(Call("step"));
  // Clears earlier output, so the messages searched for below come from the reload.
  h.ClearOutput();
  ASSERT_TRUE(Load(globals +
                   "string result;\n"
                   "void check() { result = '' + list.length() + ':' + list[0].text + ','\n"
                   "  + list[1].text + ',' + list[2].text + ',' + list[3].text + ','\n"
                   "  + after.text; }"))
      << h.Err();
  // All four elements are there. The second was never saved and the third never restored, so both
  // are empty; the fourth failed only after its restore and keeps its text. The global after the
  // array is unharmed.
  EXPECT_EQ(Check(), "4:kept,,,bad clean-up,after");
  const std::string err = h.Err();
  const std::size_t saved = err.find("Could not save a preserved value: bad save");
  const std::size_t restored = err.find("Could not restore a preserved value: bad restore");
  const std::size_t cleaned = err.find("Could not clean up a preserved value: bad clean-up");
  ASSERT_NE(saved, std::string::npos) << err;
  ASSERT_NE(restored, std::string::npos) << err;
  ASSERT_NE(cleaned, std::string::npos) << err;
  // The order of the messages shows the phases: saving, then restoring, then cleaning up.
  EXPECT_LT(saved, restored);
  EXPECT_LT(restored, cleaned);
}

}  // namespace
