// The "Math types" constants: read-only floats of the global namespace, in order, bound to
// the documented single-precision numbers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>

#include "script_api/MathTypes.h"
#include "support/ScriptHarness.h"

using namespace AngelScript;

namespace {

// Gives the exact bit pattern of a float, so that a constant one unit off is noticed;
// EXPECT_FLOAT_EQ would accept it. The bytes are copied because reading a float through an integer
// pointer is undefined in C++.
std::uint32_t Bits(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

TEST(MathTypes, ConstantsAreReadOnlyFloatsInOrder) {
  asIScriptEngine* engine = asCreateScriptEngine(ANGELSCRIPT_VERSION);
  ASSERT_NE(engine, nullptr);
  // Nothing else is registered in this bare engine, so the property count and the indexes below
  // belong to these constants alone.
  RegisterMathTypes(engine);
  // PI, pi / 2, 180 / PI (one unit below the float nearest 180 / pi), PI / 180.
  const std::pair<const char*, std::uint32_t> expected[] = {
      {"PI", 0x40490FDB}, {"PI2", 0x3FC90FDB}, {"RAD2DEG", 0x42652EE0}, {"DEG2RAD", 0x3C8EFA35}};
  ASSERT_EQ(engine->GetGlobalPropertyCount(), std::size(expected));
  for (asUINT i = 0; i < std::size(expected); ++i) {
    const char* name;
    const char* ns;
    int typeId;
    bool isConst;
    void* address;
    engine->GetGlobalPropertyByIndex(i, &name, &ns, &typeId, &isConst, nullptr, &address);
    EXPECT_STREQ(name, expected[i].first);
    EXPECT_STREQ(ns, "");
    EXPECT_EQ(typeId, asTYPEID_FLOAT) << name;
    EXPECT_TRUE(isConst) << name;
    // The engine hands out the address of the constant's storage, so the value is read without
    // running a script.
    EXPECT_EQ(Bits(*static_cast<const float*>(address)), expected[i].second) << name;
  }
  engine->ShutDownAndRelease();
}

TEST(MathTypes, ScriptsCannotAssignTheConstants) {
  ScriptHarness h(ScriptHarness::Api::Game);
  // Reading all four names must compile first. Otherwise the failures below could come from
  // unknown names instead of refused assignments.
  EXPECT_TRUE(h.Load("float f() { return PI + PI2 + RAD2DEG + DEG2RAD; }")) << h.Err();
  for (const char* name : {"PI", "PI2", "RAD2DEG", "DEG2RAD"})
    EXPECT_FALSE(h.Load(std::string("void f() { ") + name + " = 1; }")) << name;
}

}  // namespace
