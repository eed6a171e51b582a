/*
 * Makes std::string the script string type of an engine. It registers construction, operators,
 * searches and number formatting as free functions, and supplies the factory that stores literals.
 * RegisterString drives it all: the type comes first, then the literal factory, then the
 * behaviours and methods, each through a helper that throws on the first refusal. Script calls
 * then reach the small wrappers directly, which mostly translate between the script's int
 * conventions, where a negative number stands for "end" or "not found", and npos. The literal
 * table is the only state kept, one per engine.
 */
#include "script/types/ScriptString.h"

#include <cstdint>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "script/calls/UserData.h"
#include "script/types/ScriptStringFormat.h"

using namespace AngelScript;

// One engine's text constants: one std::string per distinct text, counted by the
// compiled code that uses it, so equal literals in many scripts share their storage.
class StringConstants : public asIStringFactory {
 public:
  // Each call counts as one use, even for a text already present: asking twice for "abc" gives the
  // same address and a count of 2, so it takes two releases to remove it. The length is given, so
  // zero bytes inside a literal are kept.
  const void* GetStringConstant(const char* data, asUINT length) override {
    // Map keys never move, so the address handed out stays valid until the last release.
    auto entry = counts.try_emplace(std::string(data, length), 0).first;
    ++entry->second;
    return &entry->first;
  }

  int ReleaseStringConstant(const void* constant) override {
    auto entry = counts.find(*static_cast<const std::string*>(constant));
    // The lookup goes by content, so an equal string stored elsewhere would be found too.
    // Comparing addresses makes sure that only a pointer handed out by this table lowers the
    // count.
    if (entry == counts.end() || &entry->first != constant) return asERROR;
    if (--entry->second == 0) counts.erase(entry);
    return asSUCCESS;
  }

  // Either pointer may be null, so a caller can ask for the length first and for the bytes once it
  // has a buffer. No terminating zero is written.
  int GetRawStringData(const void* constant, char* data, asUINT* length) const override {
    const auto* text = static_cast<const std::string*>(constant);
    if (length) *length = static_cast<asUINT>(text->size());
    if (data) text->copy(data, text->size());
    return asSUCCESS;
  }

  ~StringConstants() override = default;

 private:
  std::unordered_map<std::string, int> counts;
};

namespace user_data {
inline constexpr EngineKey kStringConstants{17738};  // the string type's literal constants
template <>
struct EngineSlot<kStringConstants> {
  using Type = StringConstants;
};
}  // namespace user_data

namespace {

void DeleteConstants(asIScriptEngine* engine) {
  delete user_data::Get<user_data::kStringConstants>(engine);
}

// The engine passes raw memory, so the string is built in place; assigning to it would use an
// object that does not exist yet.
void Construct(std::string* memory) { new (memory) std::string(); }
void CopyConstruct(const std::string& other, std::string* memory) {
  new (memory) std::string(other);
}
void Destruct(std::string* self) {
  using std::string;
  // Ends the string but leaves its memory, which belongs to the engine. The using line lets the
  // destructor be called by the name string.
  self->~string();
}

std::string& Assign(const std::string& other, std::string* self) { return *self = other; }
std::string& Append(const std::string& other, std::string* self) { return *self += other; }
bool Equals(const std::string& other, const std::string* self) { return *self == other; }
// The script object is the last parameter but the left operand. The result is reduced to its sign:
// "a" against "b" gives -1, equal texts give 0.
int Compare(const std::string& other, const std::string* self) {
  const int order = self->compare(other);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}
std::string Concatenate(const std::string& other, const std::string* self) { return *self + other; }
asUINT Length(const std::string* self) { return static_cast<asUINT>(self->size()); }
// Growing fills with zero bytes, so "abc" resized to 5 ends in two of them, and they count in
// length().
void Resize(asUINT length, std::string* self) { self->resize(length); }
bool IsEmpty(const std::string* self) { return self->empty(); }

// Valid indexes run from 0 to size() - 1; for "abc", index 3 raises. It needs an active context,
// which a call from script has. The pointer leads into the string's own storage and must not be
// kept across a change of the string.
std::uint8_t* CharAt(asUINT index, std::string* self) {
  if (index >= self->size()) {
    asGetActiveContext()->SetException("Out of range");
    return nullptr;
  }
  return reinterpret_cast<std::uint8_t*>(&(*self)[index]);
}

// Numbers and booleans become text as the standard stream writes them by default.
template <typename T>
std::string Text(T value) {
  // The default format keeps six significant digits, so 3.14159265 becomes "3.14159" and 1000000.0
  // becomes "1e+06". formatFloat is there for scripts that need more control.
  std::ostringstream stream;
  stream << value;
  return stream.str();
}
// Without this specialization the stream would write 1 and 0.
template <>
std::string Text(bool value) {
  return value ? "true" : "false";
}
template <typename T>
std::string& AssignValue(T value, std::string* self) {
  return *self = Text(value);
}
template <typename T>
std::string& AppendValue(T value, std::string* self) {
  return *self += Text(value);
}
template <typename T>
std::string AddValue(T value, const std::string* self) {
  return *self + Text(value);
}
// Serves opAdd_r, where the string is the right operand: 5 + "a" gives "5a".
template <typename T>
std::string AddValueFirst(T value, const std::string* self) {
  return Text(value) + *self;
}

// A count below zero means "to the end".
std::size_t Count(int count) {
  return count < 0 ? std::string::npos : static_cast<std::size_t>(count);
}
// A start below zero means "from the end".
std::size_t LastStart(int start) {
  return start < 0 ? std::string::npos : static_cast<std::size_t>(start);
}
// The reverse of the two helpers above: npos goes back to scripts as -1.
int Position(std::size_t at) { return at == std::string::npos ? -1 : static_cast<int>(at); }

std::string Substring(asUINT start, int count, const std::string* self) {
  // substr throws for a start beyond the end, so this test turns such a start into an empty
  // result. In "hello", start 1 with count 3 gives "ell" and start 5 gives "". A count that is too
  // large is cut at the end.
  if (start >= self->size() || count == 0) return std::string();
  return self->substr(start, Count(count));
}
// A start past the end gives -1 and no exception.
int FindFirst(const std::string& text, asUINT start, const std::string* self) {
  return Position(self->find(text, start));
}
// Here and in the other "Of" searches the text is a set of single characters, not a word to match
// as a whole.
int FindFirstOf(const std::string& chars, asUINT start, const std::string* self) {
  return Position(self->find_first_of(chars, start));
}
int FindFirstNotOf(const std::string& chars, asUINT start, const std::string* self) {
  return Position(self->find_first_not_of(chars, start));
}
// start is the last position at which a match may begin. In "abcabc", searching "abc" gives 3 by
// default and 0 with start 2.
int FindLast(const std::string& text, int start, const std::string* self) {
  return Position(self->rfind(text, LastStart(start)));
}
int FindLastOf(const std::string& chars, int start, const std::string* self) {
  return Position(self->find_last_of(chars, LastStart(start)));
}
int FindLastNotOf(const std::string& chars, int start, const std::string* self) {
  return Position(self->find_last_not_of(chars, LastStart(start)));
}
// Past the end, both raise the standard library's out_of_range.
void Insert(asUINT at, const std::string& other, std::string* self) { self->insert(at, other); }
// Erasing at exactly size() is allowed and removes nothing; a count below zero removes all from
// the position on.
void Erase(asUINT at, int count, std::string* self) { self->erase(at, Count(count)); }

void Check(int result, const std::string& what) {
  if (result < 0)
    throw std::runtime_error("Could not register " + what + " (error " + std::to_string(result) +
                             ")");
}

// With the OBJLAST convention the string arrives as the last argument, so each wrapper registered
// through here must take self last.
void Method(asIScriptEngine* engine, const std::string& decl, const asSFuncPtr& function) {
  Check(engine->RegisterObjectMethod("string", decl.c_str(), function, asCALL_CDECL_OBJLAST),
        "string::" + decl);
}

void Behaviour(asIScriptEngine* engine, asEBehaviours behaviour, const char* decl,
               const asSFuncPtr& function) {
  Check(engine->RegisterObjectBehaviour("string", behaviour, decl, function, asCALL_CDECL_OBJLAST),
        std::string("string behaviour ") + decl);
}

void Global(asIScriptEngine* engine, const char* decl, const asSFuncPtr& function) {
  Check(engine->RegisterGlobalFunction(decl, function, asCALL_CDECL), decl);
}

void RegisterConstants(asIScriptEngine* engine) {
  // The engine owns the factory from here: it is deleted with the engine's user data,
  // after the engine has released every constant.
  auto* constants = new StringConstants();
  // Stored before the factory is registered, so the object already has an owner if that
  // registration fails and Check throws.
  user_data::Set<user_data::kStringConstants>(engine, constants);
  user_data::SetCleanup<user_data::kStringConstants>(engine, &DeleteConstants);
  Check(engine->RegisterStringFactory("string", constants), "the string factory");
}

// The type text and T must name the same type. asFUNCTION hides the C++ signature, so a mismatch
// would compile and then read the argument wrongly.
template <typename T>
void RegisterValueOperators(asIScriptEngine* engine, const std::string& type) {
  Method(engine, "string& opAssign(" + type + ")", asFUNCTION(AssignValue<T>));
  Method(engine, "string& opAddAssign(" + type + ")", asFUNCTION(AppendValue<T>));
  Method(engine, "string opAdd(" + type + ") const", asFUNCTION(AddValue<T>));
  Method(engine, "string opAdd_r(" + type + ") const", asFUNCTION(AddValueFirst<T>));
}

void RegisterOperators(asIScriptEngine* engine) {
  Method(engine, "string& opAssign(const string&in)", asFUNCTION(Assign));
  Method(engine, "string& opAddAssign(const string&in)", asFUNCTION(Append));
  Method(engine, "bool opEquals(const string&in) const", asFUNCTION(Equals));
  // One function serves <, <=, > and >=, since the engine looks at the sign of its result.
  Method(engine, "int opCmp(const string&in) const", asFUNCTION(Compare));
  Method(engine, "string opAdd(const string&in) const", asFUNCTION(Concatenate));
}

void RegisterMethods(asIScriptEngine* engine) {
  Method(engine, "uint length() const", asFUNCTION(Length));
  Method(engine, "void resize(uint)", asFUNCTION(Resize));
  Method(engine, "bool isEmpty() const", asFUNCTION(IsEmpty));
  // Both versions share CharAt. Only the script declaration keeps a const string from being
  // written through the second one.
  Method(engine, "uint8 &opIndex(uint)", asFUNCTION(CharAt));
  Method(engine, "const uint8 &opIndex(uint) const", asFUNCTION(CharAt));
}

void RegisterSearches(asIScriptEngine* engine) {
  // The -1 defaults here and below rely on Count and LastStart, which turn them into npos:
  // s.substr(2) runs to the end, and findLast looks through the whole string.
  Method(engine, "string substr(uint start = 0, int count = -1) const", asFUNCTION(Substring));
  Method(engine, "int findFirst(const string &in, uint start = 0) const", asFUNCTION(FindFirst));
  Method(engine, "int findFirstOf(const string &in, uint start = 0) const",
         asFUNCTION(FindFirstOf));
  Method(engine, "int findFirstNotOf(const string &in, uint start = 0) const",
         asFUNCTION(FindFirstNotOf));
  Method(engine, "int findLast(const string &in, int start = -1) const", asFUNCTION(FindLast));
  Method(engine, "int findLastOf(const string &in, int start = -1) const", asFUNCTION(FindLastOf));
  Method(engine, "int findLastNotOf(const string &in, int start = -1) const",
         asFUNCTION(FindLastNotOf));
  Method(engine, "void insert(uint pos, const string &in other)", asFUNCTION(Insert));
  Method(engine, "void erase(uint pos, int count = -1)", asFUNCTION(Erase));
}

// Unlike the rest these are global functions, so they use plain CDECL with no self parameter.
void RegisterConversions(asIScriptEngine* engine) {
  using namespace script_string;
  Global(engine, "string formatInt(int64 val, const string &in options = \"\", uint width = 0)",
         asFUNCTION(FormatInt));
  Global(engine, "string formatUInt(uint64 val, const string &in options = \"\", uint width = 0)",
         asFUNCTION(FormatUInt));
  Global(engine,
         "string formatFloat(double val, const string &in options = \"\", uint width = 0, "
         "uint precision = 0)",
         asFUNCTION(FormatFloat));
  Global(engine, "int64 parseInt(const string &in, uint base = 10, uint &out byteCount = 0)",
         asFUNCTION(ParseInt));
  Global(engine, "uint64 parseUInt(const string &in, uint base = 10, uint &out byteCount = 0)",
         asFUNCTION(ParseUInt));
  Global(engine, "double parseFloat(const string &in, uint &out byteCount = 0)",
         asFUNCTION(ParseFloat));
}

}  // namespace

void RegisterString(asIScriptEngine* engine) {
  // Must run first, because every later declaration names string. The traits tell the engine how
  // C++ passes and returns a std::string by value, which calls such as opAdd depend on.
  Check(engine->RegisterObjectType("string", sizeof(std::string),
                                   asOBJ_VALUE | asGetTypeTraits<std::string>()),
        "string");
  RegisterConstants(engine);
  Behaviour(engine, asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(Construct));
  Behaviour(engine, asBEHAVE_CONSTRUCT, "void f(const string &in)", asFUNCTION(CopyConstruct));
  Behaviour(engine, asBEHAVE_DESTRUCT, "void f()", asFUNCTION(Destruct));
  RegisterOperators(engine);
  RegisterMethods(engine);
  // In the add-on's order, so the engine lists the same interface (the tests compare them).
  RegisterValueOperators<double>(engine, "double");
  RegisterValueOperators<float>(engine, "float");
  RegisterValueOperators<asINT64>(engine, "int64");
  RegisterValueOperators<asQWORD>(engine, "uint64");
  RegisterValueOperators<bool>(engine, "bool");
  RegisterSearches(engine);
  RegisterConversions(engine);
}
