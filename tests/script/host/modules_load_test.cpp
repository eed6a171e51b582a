// Loading, reloading and unloading scripts: names, OnLoad and OnReload, failures.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <SFML/System/MemoryInputStream.hpp>
#include <filesystem>
#include <fstream>

#include "script/reload/reload_fixture.h"

using namespace AngelScript;
namespace fs = std::filesystem;

namespace {

// A scratch folder made the working directory while it lives, as the game runs in
// the folder its scripts are in.
class WorkingFolder {
 public:
  WorkingFolder() : previous(fs::current_path()) {
    path = fs::temp_directory_path() /
           ("kestrunel-modules-" + std::to_string(::getpid()) + "-" + std::to_string(++count));
    fs::create_directories(path);
    fs::current_path(path);
  }
  ~WorkingFolder() {
    fs::current_path(previous);
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  void Write(const std::string& name, const std::string& bytes) const {
    fs::create_directories((path / name).parent_path());
    std::ofstream(path / name, std::ios::binary) << bytes;
  }

 private:
  fs::path previous;
  fs::path path;
  static inline int count = 0;
};

class ModulesTest : public ReloadTest {};

TEST_F(ModulesTest, FileIsBuiltAsItsLowerCaseNameAndFoundWhateverTheCase) {
  WorkingFolder folder;
  folder.Write("Game/Robot.as", "int n = 4;\nvoid f() { int unused = ; }\n");
  EXPECT_FALSE(h.scripts.LoadFromFile("Game/Robot.as"));
  // Compiler messages name the section after the lower-case script name.
  EXPECT_NE(h.Err().find("Angelscript error (Game/Robot.as:2:"), std::string::npos) << h.Err();
  EXPECT_FALSE(h.scripts.Modules().IsLoaded("Game/Robot.as"))
      << "a failed first load is not loaded";

  folder.Write("Game/Robot.as", "int n = 4;\n");
  ASSERT_TRUE(h.scripts.LoadFromFile("Game/Robot.as"));
  ASSERT_NE(h.Engine()->GetModule("game/robot.as", asGM_ONLY_IF_EXISTS), nullptr);
  EXPECT_EQ(h.Engine()->GetModule("Game/Robot.as", asGM_ONLY_IF_EXISTS), nullptr);
  EXPECT_TRUE(h.scripts.Modules().IsLoaded("GAME/ROBOT.AS"));
  EXPECT_TRUE(h.scripts.Modules().IsLoaded("game/robot.as"));
  EXPECT_FALSE(h.scripts.Modules().IsLoaded("Game\\Robot.as")) << "separators are not normalised";
}

// An editor on a folder that ignores letter case may save the file under another
// spelling than the game loaded it by: it is the same script, reloaded with its state, and
// an object that rests while its class is away comes back with the class.
TEST_F(ModulesTest, ASaveSpelledInAnotherCaseReloadsTheSameScript) {
  const std::string withThing =
      "class Thing { int n = 0; }\n"
      "Thing thing; int loads; int reloads;\n"
      "void OnLoad() { loads++; thing.n = 5; }\n"
      "void OnReload() { reloads++; }\n";
  ASSERT_TRUE(Load(withThing, "Game/Robot.as")) << h.Err();
  // Held as a level holds its entity: kept alive by the holder, told when it rests.
  asIScriptObject* held = h.GlobalObject("thing", "Game/Robot.as");
  ASSERT_NE(held, nullptr);
  held->AddRef();
  int told = 0;
  h.scripts.Tracker().TrackObject(
      held,
      [&](asIScriptObject* copy) {
        ++told;
        if (!copy) return;
        copy->AddRef();
        held->Release();
        held = copy;
      },
      ReloadTracker::Holder::kKeepsIt);

  ASSERT_TRUE(Load("int loads; int reloads; void OnReload() { reloads++; }", "game/robot.as"))
      << h.Err();
  EXPECT_EQ(told, 1) << "the holder is told its object rests";
  ASSERT_TRUE(Load(withThing, "GAME/ROBOT.AS")) << h.Err();
  EXPECT_EQ(told, 2);

  asIScriptModule* module = h.Engine()->GetModule("game/robot.as", asGM_ONLY_IF_EXISTS);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(h.Engine()->GetModuleCount(), 1u) << "one module for every spelling";
  EXPECT_EQ(Get<int>("loads", "Game/Robot.as"), 1) << "each later save is a reload";
  EXPECT_EQ(Get<int>("reloads", "Game/Robot.as"), 2);
  EXPECT_EQ(held->GetObjectType()->GetModule(), module) << "the resting object came back";
  EXPECT_EQ(*static_cast<int*>(held->GetAddressOfProperty(0)), 5);
  EXPECT_TRUE(h.scripts.Modules().IsLoaded("Game/Robot.as"));

  h.scripts.Tracker().UntrackObject(held);
  held->Release();
}

TEST_F(ModulesTest, FileReadingDropsNulBytesAndFailsQuietlyOnMissingFiles) {
  WorkingFolder folder;
  folder.Write("nul.as", std::string("int n\0 = 4\0\0;\0", 15));
  ASSERT_TRUE(h.scripts.LoadFromFile("nul.as"));
  EXPECT_EQ(Get<int>("n", "nul.as"), 4);

  h.ClearOutput();
  // A pipe or a device would block the game or be read without end.
  ASSERT_EQ(mkfifo("pipe.as", 0600), 0);
  for (const char* name : {"missing.as", ".", "pipe.as", "/dev/zero"})
    EXPECT_FALSE(h.scripts.LoadFromFile(name)) << name;
  EXPECT_EQ(h.Out() + h.Err(), "");

  // An include that is no plain file fails the build with the usual message.
  folder.Write("main.as", "#include \"pipe.as\"\nint n = 1;\n");
  EXPECT_FALSE(h.scripts.LoadFromFile("main.as"));
  EXPECT_NE(h.Err().find("Failed to open script file '"), std::string::npos) << h.Err();
  EXPECT_NE(h.Err().find("/pipe.as'"), std::string::npos) << h.Err();
}

TEST_F(ModulesTest, IncludeIsFoundNextToTheFileAsItsNameIsSpelled) {
  WorkingFolder folder;
  folder.Write("Game/Util.as", "int Three() { return 3; }\n");
  folder.Write("Game/Main.as", "#include \"Util.as\"\nint n = Three();\n");
  ASSERT_TRUE(h.scripts.LoadFromFile("Game/Main.as")) << h.Err();
  EXPECT_EQ(Get<int>("n", "game/main.as"), 3);
}

TEST_F(ModulesTest, StreamTextIsLoaded) {
  const std::string text = "int n = 6;";
  sf::MemoryInputStream stream;
  stream.open(text.data(), text.size());
  ASSERT_TRUE(h.scripts.LoadFromStream("Level/Embedded.as", stream));
  EXPECT_TRUE(h.scripts.Modules().IsLoaded("level/embedded.as"));
  EXPECT_EQ(Get<int>("n", "level/embedded.as"), 6);

  // From a later position the stream yields less than its size.
  const std::string later = "xxxxint m = 7;";
  stream.open(later.data(), later.size());
  stream.seek(4);
  ASSERT_TRUE(h.scripts.LoadFromStream("later.as", stream)) << h.Err();
  EXPECT_EQ(Get<int>("m", "later.as"), 7);
}

TEST_F(ModulesTest, OnLoadRunsFirstAndOnReloadAfterAndBothAreRemoved) {
  const std::string text =
      "int loads; int reloads;\n"
      "void OnLoad() { loads++; }\n"
      "void OnReload() { reloads++; }\n";
  ASSERT_TRUE(Load(text));
  EXPECT_EQ(Get<int>("loads"), 1);
  EXPECT_EQ(Get<int>("reloads"), 0);
  EXPECT_EQ(Module()->GetFunctionByName("OnLoad"), nullptr);
  EXPECT_EQ(Module()->GetFunctionByName("OnReload"), nullptr);

  for (int round = 1; round <= 2; ++round) {
    ASSERT_TRUE(Load(text));
    EXPECT_EQ(Get<int>("loads"), 1) << "OnLoad does not run on a reload";
    EXPECT_EQ(Get<int>("reloads"), round);
    EXPECT_EQ(Module()->GetFunctionByName("OnLoad"), nullptr);
    EXPECT_EQ(Module()->GetFunctionByName("OnReload"), nullptr);
  }
}

TEST_F(ModulesTest, ScriptExceptionInOnLoadStillLoads) {
  ASSERT_TRUE(Load("int n = 1; void OnLoad() { n = 2; int[] a; a[3] = 1; n = 3; }"));
  EXPECT_EQ(Get<int>("n"), 2);
  EXPECT_TRUE(h.scripts.Modules().IsLoaded("test.as"));
}

TEST_F(ModulesTest, CompileErrorOnReloadKeepsTheRunningModuleAndItsState) {
  ASSERT_TRUE(Load("int n = 1; void bump() { n += 10; }"));
  ASSERT_TRUE(Call("bump"));
  asIScriptModule* running = Module();
  h.ClearOutput();

  EXPECT_FALSE(Load("int n = 1; void bump() { n += 100 }"));
  EXPECT_NE(h.Err().find("Angelscript error (test.as:1:"), std::string::npos) << h.Err();
  EXPECT_EQ(Module(), running);
  ASSERT_TRUE(Call("bump")) << "the old code keeps running";
  EXPECT_EQ(Get<int>("n"), 21);

  ASSERT_TRUE(Load("int n = 1; void bump() { n += 100; }"));
  ASSERT_TRUE(Call("bump"));
  EXPECT_EQ(Get<int>("n"), 121) << "the fixed text reloads with the state kept";
}

TEST_F(ModulesTest, EmptyTextFailsCleanly) {
  EXPECT_FALSE(h.scripts.LoadFromMemory("empty.as", nullptr, 0));
  EXPECT_FALSE(Load("", "empty.as"));
  EXPECT_FALSE(Load("// nothing here\n", "empty.as"));
  EXPECT_FALSE(h.scripts.Modules().IsLoaded("empty.as"));

  // A loaded script whose new text is empty keeps running, also where every build gets a
  // section of the host's own (as the game's shared class) that would build alone.
  ASSERT_TRUE(Load("int n = 5;"));
  EXPECT_FALSE(Load(""));
  EXPECT_EQ(Get<int>("n"), 5);
  h.scripts.Modules().SetPreBuildCallback([](asIScriptModule* module) {
    module->AddScriptSection("shared", "shared class Base {}");
    return true;
  });
  h.ClearOutput();
  for (const char* text : {"", "  \n// gone\n/* and this */\n"}) EXPECT_FALSE(Load(text)) << text;
  EXPECT_NE(h.Err().find("Nothing was built in the module"), std::string::npos) << h.Err();
  EXPECT_EQ(Get<int>("n"), 5);
}

// Texts the builder has work in (directives, metadata) and texts it has none in, where
// brackets index or make array types, build to the same module.
TEST_F(ModulesTest, DirectivesMetadataAndArrayBracketsAllBuild) {
  const struct {
    const char* text;
    int n;
  } cases[] = {
      {"[meta] int Three() { return 3; }\nint n = Three();", 3},
      {"class A { [meta] int v = 4; }\nint n = A().v;", 4},
      {"shared [meta] class MetaShared { int v = 5; }\nint n = MetaShared().v;", 5},
      {"#if NOT_DEFINED\nint broken = ;\n#endif\nint n = 6;", 6},
      {"array<int> a = {1, 2, 7};\nint n = a[2];", 7},
      {"int[][] m = {{1}, {2, 8}};\nint n = m[1][1];", 8},
      {"float[] f = {9.5f};\nint n = int(f[0]);", 9},
      {"string s = '#';\nint n = s.length() + 9;", 10},
  };
  int module = 0;
  for (const auto& c : cases) {
    const std::string name = "case" + std::to_string(++module) + ".as";
    ASSERT_TRUE(Load(c.text, name)) << c.text << "\n" << h.Err();
    EXPECT_EQ(Get<int>("n", name), c.n) << c.text;
  }
}

// A big script that shrinks frees thousands of function ids at once; a script built after
// it takes the highest of them, past the gap, and its wide constant keeps its value.
TEST_F(ModulesTest, KeepsAWideConstantInIdsFreedByAShrunkScript) {
  std::string big;
  for (int n = 0; n < 6000; ++n) big += "int f" + std::to_string(n) + "() { return 1; }\n";
  ASSERT_TRUE(h.Load(big, "big.as")) << h.Err();
  ASSERT_TRUE(h.Load("void main() {}", "big.as")) << h.Err();
  ASSERT_TRUE(h.Load("uint64 half = 9223372036854775808;", "wide.as")) << h.Err();
  EXPECT_EQ(*h.Global<asQWORD>("half", "wide.as"), 9223372036854775808ull);
}

TEST_F(ModulesTest, PreBuildCallbackSeesTheScratchModuleAndCanRefuse) {
  std::string seen;
  h.scripts.Modules().SetPreBuildCallback([&seen](asIScriptModule* module) {
    seen = module->GetName();
    module->AddScriptSection("shared", "shared abstract class Base { int Value() { return 1; } }");
    return true;
  });
  const std::string text =
      "class Child : Base { int Value() override { return 7; } }\n"
      "int n; void check() { Base@ b = Child(); n = b.Value(); }\n";
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(Load(text)) << h.Err();
    ASSERT_TRUE(Call("check"));
    EXPECT_EQ(Get<int>("n"), 7);
  }
  EXPECT_EQ(seen, "!!ScratchSpace!!");

  h.scripts.Modules().SetPreBuildCallback([](asIScriptModule*) { return false; });
  asIScriptModule* running = Module();
  EXPECT_FALSE(Load(text));
  EXPECT_EQ(Module(), running);

  h.scripts.Modules().SetPreBuildCallback({});
  EXPECT_FALSE(Load(text)) << "without the callback Base is unknown";
  EXPECT_TRUE(Load("int n = 3;"));
}

TEST_F(ModulesTest, ImportsNameTheOtherModuleInLowerCase) {
  ASSERT_TRUE(Load("int Three() { return 3; }", "Lib/Numbers.as"));
  ASSERT_TRUE(
      Load("import int Three() from \"lib/numbers.as\";\n"
           "int n; void check() { n = Three(); }",
           "User.as"));
  ASSERT_TRUE(Call("check", "User.as"));
  EXPECT_EQ(Get<int>("n", "User.as"), 3);
}

// Imports follow the module they come from: bound once it loads, whichever loads first,
// and bound again to the new build after each reload (the old build's code is gone).
TEST_F(ModulesTest, ImportsAreBoundToTheCurrentBuildOfTheirModule) {
  ASSERT_TRUE(
      Load("import int Value() from \"lib.as\";\n"
           "int n; void check() { n = Value(); }",
           "User.as"));
  EXPECT_FALSE(Call("check", "User.as")) << "nothing to call yet";
  for (int value : {5, 6, 7}) {
    ASSERT_TRUE(Load("int Value() { return " + std::to_string(value) + "; }", "Lib.as"));
    ASSERT_TRUE(Call("check", "User.as")) << value;
    EXPECT_EQ(Get<int>("n", "User.as"), value);
  }
  // A build that no longer has the function leaves the import unbound, not stale.
  ASSERT_TRUE(Load("int Other() { return 1; }", "Lib.as"));
  EXPECT_FALSE(Call("check", "User.as"));
  ASSERT_TRUE(Load("int Value() { return 8; }", "Lib.as"));
  ASSERT_TRUE(Call("check", "User.as"));
  EXPECT_EQ(Get<int>("n", "User.as"), 8);
}

TEST_F(ModulesTest, UnloadForgetsTheScriptSoTheNextLoadIsAFirstLoad) {
  h.scripts.Unload("never.as");  // nothing to do

  const std::string text =
      "int loads; int reloads; void OnLoad() { loads++; } "
      "void OnReload() { reloads++; }";
  ASSERT_TRUE(Load(text, "Twice.as"));
  h.scripts.Unload("TWICE.AS");
  EXPECT_FALSE(h.scripts.Modules().IsLoaded("twice.as"));
  ASSERT_TRUE(Load(text, "Twice.as"));
  EXPECT_EQ(Get<int>("loads", "twice.as"), 1);
  EXPECT_EQ(Get<int>("reloads", "twice.as"), 0);
}

// A native function whose every second call fails, so a text's initialisers pass in
// the scratch build and fail in the module that replaces the old one.
TEST_F(ModulesTest, GlobalInitialisersRunOncePerLoad) {
  const std::string bindingText =
      "int Note() { println('initialised'); return 1; } int n = Note();\n"
      "class Listener { Listener() { Hooks::Add('OnLevelEnd', 'End'); }"
      " void End() { println('end'); } }\n"
      "Listener@ bound = Listener();\n";
  ASSERT_TRUE(Load(bindingText)) << h.Err();
  EXPECT_EQ(h.Out(), "initialised\n");
  h.ClearOutput();
  h.scripts.Hooks().CallByName("OnLevelEnd");
  EXPECT_EQ(h.Out(), "end\n") << "one listener, bound once";
  h.ClearOutput();
  ASSERT_TRUE(Load(bindingText)) << h.Err();
  EXPECT_EQ(h.Out(), "initialised\n");
}

TEST_F(ModulesTest, UnloadingTwoModulesBoundToOneHookReleasesEachItsOwn) {
  auto listener = [](const std::string& tag) {
    return "class L { L() { Hooks::Add('OnLevelEnd', 'End'); } void End() { println('" + tag +
           " end'); } ~L() { println('" + tag +
           " gone'); } }\n"
           "void OnLoad() { L(); }\n";
  };
  ASSERT_TRUE(Load(listener("a"), "a.as")) << h.Err();
  ASSERT_TRUE(Load(listener("b"), "b.as")) << h.Err();
  h.scripts.Unload("a.as");
  EXPECT_EQ(h.Out(), "a gone\n");
  h.ClearOutput();
  h.scripts.Hooks().CallByName("OnLevelEnd");
  EXPECT_EQ(h.Out(), "b end\n");
  h.ClearOutput();
  h.scripts.Unload("b.as");
  EXPECT_EQ(h.Out(), "b gone\n");
}

// The script library aborts the program on a type name of 100 characters; the host
// refuses such a text like a compile error and keeps what was loaded.
TEST_F(ModulesTest, NamesTooLongForTheEngineFailTheLoadWithAMessage) {
  const std::string fits(99, 'A');
  const std::string tooLong(100, 'B');
  ASSERT_TRUE(Load("class " + fits + " {} " + fits + "@ g = " + fits + "(); int n = 3;"))
      << h.Err();
  h.ClearOutput();
  EXPECT_FALSE(Load("int n = 4;\nclass " + tooLong + " {} " + tooLong + "@ g;"));
  EXPECT_EQ(
      h.Err(),
      "Angelscript error (test.as:2:7);\n>  Name of 100 characters; at most 99 are allowed\n");
  EXPECT_EQ(Get<int>("n"), 3) << "the running module stays";

  // It also crashes on a class or interface named with a modifier word.
  for (const std::string text : {"class shared {}", "class /* a */ final : A {}",
                                 "interface\nabstract {}", "shared class external {}"}) {
    h.ClearOutput();
    EXPECT_FALSE(Load(text)) << text;
    EXPECT_NE(h.Err().find("cannot name a class or interface"), std::string::npos) << h.Err();
  }
  EXPECT_TRUE(Load("shared abstract class Base {} final class Leaf : Base {} int n = 5;"))
      << h.Err();
}

class FlakyInitTest : public ReloadTest {
 protected:
  FlakyInitTest() {
    h.scripts.AddExtension("Flaky", [this](asIScriptEngine* e) {
      e->RegisterGlobalFunction("int Flaky()", asMETHOD(FlakyInitTest, Flaky),
                                asCALL_THISCALL_ASGLOBAL, this);
    });
  }
  int Flaky() {
    if (failEverySecond && ++calls % 2 == 0) asGetActiveContext()->SetException("flaky");
    return 1;
  }
  bool failEverySecond = false;
  int calls = 0;
};

TEST_F(FlakyInitTest, ModuleThatCannotTakeOverLeavesTheRunningOneWithItsState) {
  const std::string text =
      "class Foo { int x; } Foo@ f = Foo(); int n = Flaky(); void step() { f.x = 4; }";
  ASSERT_TRUE(Load(text)) << h.Err();
  ASSERT_TRUE(Call("step"));
  int copies = 0;
  h.scripts.Tracker().TrackObject(h.GlobalObject("f", "test.as"),
                                  [&copies](asIScriptObject*) { ++copies; });

  failEverySecond = true;
  calls = 1;  // the new module's initialisation is the second call
  EXPECT_FALSE(Load(text));
  ASSERT_NE(Module(), nullptr) << "the running module stays";
  EXPECT_EQ(*static_cast<int*>(h.GlobalObject("f", "test.as")->GetAddressOfProperty(0)), 4)
      << "with its state";
  EXPECT_TRUE(h.scripts.Modules().IsLoaded("test.as"));
  failEverySecond = false;
  ASSERT_TRUE(Load(text, "other.as")) << h.Err();
  failEverySecond = true;
  calls = 1;  // the next initialisation is the second
  EXPECT_FALSE(Load(text, "other.as"));
  h.scripts.Unload("other.as");
  EXPECT_FALSE(h.scripts.Modules().IsLoaded("other.as")) << "unloading forgets it all the same";

  failEverySecond = false;
  ASSERT_TRUE(Load(text)) << h.Err();
  EXPECT_EQ(copies, 1) << "the kept module's object is followed into the new one";
  ASSERT_NE(Module(), nullptr);
  EXPECT_EQ(*static_cast<int*>(h.GlobalObject("f", "test.as")->GetAddressOfProperty(0)), 4);
}

}  // namespace

// Each file is included once per script, whatever names it, and a script knows the files
// it included, so that saving one of them rebuilds it.
TEST(ModuleIncludes, AFileIsIncludedOnceAndItsIncludersAreKnown) {
  ScriptHarness h;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("kestrunel-includes-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir / "Game");
  const auto write = [&dir](const std::string& name, const std::string& text) {
    std::ofstream(dir / name) << text;
  };
  write("Game/Self.as", "#include \"Self.as\"\nvoid main() { println('self'); }\n");
  write("Game/A.as", "#include \"B.as\"\nint FromA() { return FromB() + 1; }\n");
  write("Game/B.as", "#include \"A.as\"\nint FromB() { return 1; }\n");
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  h.Init();
  EXPECT_TRUE(h.scripts.LoadFromFile("Game/Self.as")) << h.Err();
  EXPECT_TRUE(h.scripts.LoadFromFile("Game/A.as")) << h.Err();
  EXPECT_EQ(h.Err().find("already exists"), std::string::npos) << h.Err();

  const std::vector<ScriptName> including = h.scripts.Modules().ModulesIncluding("Game/B.as");
  ASSERT_EQ(including.size(), 1u);
  EXPECT_EQ(including.front().Shown(), "Game/A.as");
  EXPECT_TRUE(h.scripts.Modules().ModulesIncluding("Game/Nothing.as").empty());
  // A file emptied by an editor between truncating and writing is no edit of a loaded
  // script; one that cannot be read is said once, and the running build stays.
  write("Game/A.as", "");
  EXPECT_FALSE(h.scripts.LoadFromFile("Game/A.as"));
  EXPECT_EQ(h.Err().find("Nothing was built"), std::string::npos) << h.Err();
  std::filesystem::remove(dir / "Game/A.as");
  EXPECT_FALSE(h.scripts.LoadFromFile("Game/A.as"));
  EXPECT_FALSE(h.scripts.LoadFromFile("Game/A.as"));
  const std::string err = h.Err();
  const std::string line = "Game/A.as: cannot be read; the running build stays until it can\n";
  EXPECT_NE(err.find(line), std::string::npos) << err;
  EXPECT_EQ(err.find(line, err.find(line) + 1), std::string::npos) << "said twice:\n" << err;
  EXPECT_TRUE(h.scripts.Modules().IsLoaded("Game/A.as"));

  std::filesystem::current_path(previous);
  std::filesystem::remove_all(dir);
}
