/*
 * Checks the path from a string or value to printed text at three levels: the native UTF-8 check,
 * the script print functions that refuse malformed text, and the text form of primitives. The
 * first and last tests call the native functions directly. The middle one goes through scripts,
 * with a fixture that registers a function returning broken text, and runs a second function of
 * the same script after each exception.
 */
#include "script/host/Printing.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "support/ScriptHarness.h"

using namespace AngelScript;

namespace {

TEST(ScriptPrinting, RecognisesWellFormedUtf8) {
  // The pairs sit on either side of a limit where they can: F4 8F BF BF is the last code point and
  // F4 90 80 80 the next one up. C0 AF decodes to 0x2F, which fits one byte, so the longer form
  // must be refused.
  const std::pair<const char*, bool> cases[] = {
      {"", true},
      {"plain ascii", true},
      {"caf\xC3\xA9", true},        // é
      {"\xE2\x82\xAC", true},       // €
      {"\xF0\x9F\x98\x80", true},   // U+1F600
      {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
      {"caf\xC3", false},           // cut short
      {"\xA9", false},              // lone continuation byte
      {"\xC3\x28", false},          // continuation missing
      {"\xC0\xAF", false},          // overlong /
      {"\xE0\x80\xAF", false},      // overlong /
      {"\xED\xA0\x80", false},      // surrogate U+D800
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"\xFF", false},
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(IsValidUtf8(text), valid) << text;
}

// The good "ok" comes first, so a printer that wrote up to the bad byte would leave it in the
// output.
std::string InvalidText() { return "ok\xC3"; }

class ScriptPrintingInvalid : public ::testing::Test {
 protected:
  void SetUp() override {
    h.scripts.AddExtension("Invalid text", [](asIScriptEngine* e) {
      e->RegisterGlobalFunction("string InvalidText()", asFUNCTION(InvalidText), asCALL_CDECL);
    });
  }
  ScriptHarness h;
};

// Each form prints nothing and raises in the calling script; output already written
// and written later stays in order.
TEST_F(ScriptPrintingInvalid, RaisesAndPrintsNothing) {
  const char* calls[] = {
      "string s = InvalidText(); print(s);", "string s = InvalidText(); println(s);",
      "print(InvalidText());",  // a temporary: through the any-value overload
      "Bad b; println(b);",     // text from ToString
  };
  int script = 0;
  for (const char* call : calls) {
    const std::string text =
        std::string("class Bad { string ToString() const { return InvalidText(); } }\n") +
        "void main() { print('before '); " + call + " print('never'); }\n" +
        "void after() { print('after'); }\n";
    // Each case has its own name, case1.as and so on, so none is loaded as a reload of the one
    // before.
    ASSERT_TRUE(h.Load(text, "case" + std::to_string(++script) + ".as")) << h.Err();
    h.ClearOutput();
    EXPECT_FALSE(h.Run("void main()")) << call;
    // The message begins with "print:" for the println calls too.
    EXPECT_EQ(h.exception, "print: the string is not valid UTF-8") << call;
    EXPECT_TRUE(h.Run("void after()"));
    EXPECT_EQ(h.Out(), "before after") << call;
  }
}

// Values with no type information print their plain value.
TEST(ScriptPrinting, TextFormOfPrimitives) {
  ScriptHarness h;
  h.Init();
  bool yes = true;
  std::int8_t i8 = -8;
  std::int16_t i16 = -16;
  std::int64_t i64 = -9000000000;
  std::uint8_t u8 = 200;
  std::uint16_t u16 = 60000;
  std::uint32_t u32 = 4000000000u;
  std::uint64_t u64 = 18000000000000000000ull;
  double d = 0.1;
  double big = 1e100;
  // The address carries no type, so each id must match its variable exactly. The values show a
  // wrong width or sign: 200 read as a signed byte would give -56, and 60000 as a signed 16-bit
  // value -5536.
  const std::pair<void*, int> values[] = {
      {&yes, asTYPEID_BOOL},   {&i8, asTYPEID_INT8},    {&i16, asTYPEID_INT16},
      {&i64, asTYPEID_INT64},  {&u8, asTYPEID_UINT8},   {&u16, asTYPEID_UINT16},
      {&u32, asTYPEID_UINT32}, {&u64, asTYPEID_UINT64}, {&d, asTYPEID_DOUBLE},
      {&big, asTYPEID_DOUBLE},
  };
  // Matched to values by index, so both lists must keep the same order and length.
  const char* expected[] = {"true", "-8",    "-16",        "-9000000000",
                            "200",  "60000", "4000000000", "18000000000000000000",
                            "0.1",  "1e+100"};
  for (std::size_t i = 0; i < std::size(values); ++i)
    EXPECT_EQ(TextForm(h.Engine(), values[i].first, values[i].second), expected[i]);
}

}  // namespace
