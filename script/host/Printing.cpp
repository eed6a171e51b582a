/*
 * Turns script values into text and writes it to the log's output stream. Numbers with an overload
 * of their own go straight out, while strings and values of any type pass through WriteString,
 * which writes the whole text or raises a script exception and writes nothing. A value of any type
 * first becomes text in TextForm, which may run the script's own ToString on the calling context's
 * engine. RegisterPrinting binds these functions to the script names, so it runs once the engine
 * knows the string type.
 */
#include "script/host/Printing.h"

#include <cstdint>
#include <sstream>

#include "base/Log.h"
#include "script/calls/ScriptCall.h"

using namespace AngelScript;

// Decodes one sequence per round: the lead byte gives the length and the top bits, and each
// following byte adds six more. For E2 82 AC the point goes 0x2, 0x82, 0x20AC, which is at least
// 0x800, so three bytes were needed and the sequence passes. Empty text is valid.
bool IsValidUtf8(const std::string& text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  std::size_t i = 0;
  while (i < size) {
    const unsigned char lead = bytes[i];
    std::size_t length;
    std::uint32_t point;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      point = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      point = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      point = lead & 0x07;
    } else {
      // A continuation byte (0x80 to 0xBF) where a sequence should start, or a byte from 0xF8 up.
      return false;
    }
    // Keeps the reads of bytes[i + k] inside the text when it ends in mid-sequence; i is below
    // size here, so the subtraction cannot wrap.
    if (size - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((bytes[i + k] & 0xC0) != 0x80) return false;
      point = (point << 6) | (bytes[i + k] & 0x3F);
    }
    // Indexed by length, from 2 to 4. C0 80 decodes to 0, below the 0x80 that two bytes must
    // reach, and is refused; F4 90 80 80 decodes to 0x110000 and fails the upper bound.
    static const std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < kSmallest[length] || point > 0x10FFFF) return false;
    if (point >= 0xD800 && point <= 0xDFFF) return false;
    i += length;
  }
  return true;
}

namespace {

// Values without type information: the primitives other than int and float, which
// have their own overloads but still arrive here from a variable of type ?.
bool PrimitiveText(const void* address, int typeId, std::ostream& out) {
  switch (typeId) {
    case asTYPEID_BOOL:
      out << (*static_cast<const bool*>(address) ? "true" : "false");
      return true;
    case asTYPEID_INT8:
      // Streamed as it is, an 8-bit integer would print as a character: 65 must give "65", not
      // "A".
      out << static_cast<int>(*static_cast<const std::int8_t*>(address));
      return true;
    case asTYPEID_INT16:
      out << *static_cast<const std::int16_t*>(address);
      return true;
    case asTYPEID_INT32:
      out << *static_cast<const std::int32_t*>(address);
      return true;
    case asTYPEID_INT64:
      out << *static_cast<const std::int64_t*>(address);
      return true;
    case asTYPEID_UINT8:
      out << static_cast<unsigned>(*static_cast<const std::uint8_t*>(address));
      return true;
    case asTYPEID_UINT16:
      out << *static_cast<const std::uint16_t*>(address);
      return true;
    case asTYPEID_UINT32:
      out << *static_cast<const std::uint32_t*>(address);
      return true;
    case asTYPEID_UINT64:
      out << *static_cast<const std::uint64_t*>(address);
      return true;
    case asTYPEID_FLOAT:
      out << *static_cast<const float*>(address);
      return true;
    case asTYPEID_DOUBLE:
      out << *static_cast<const double*>(address);
      return true;
    default:
      // Nothing has been written at this point, so TextForm goes on with an empty stream.
      return false;
  }
}

// Runs "string ToString() const" on the object; nothing when it raises.
std::string CallToString(asIScriptEngine* engine, asIScriptFunction* method, void* object) {
  ScriptCall call(engine, method);
  if (!call.SetObject(object)) return "";
  call.Run();
  const auto* result = static_cast<const std::string*>(call.ReturnObject());
  // A null result becomes empty text; otherwise the string is copied out while the call that
  // produced it still exists.
  return result ? *result : "";
}

}  // namespace

// The order of the attempts matters: primitives come first because they have no type information
// to look up, then strings, then a ToString method, and the type name with the address is the last
// resort.
std::string TextForm(asIScriptEngine* engine, void* address, int typeId) {
  std::ostringstream out;
  if (PrimitiveText(address, typeId, out)) return out.str();

  // A string literal is const, so print("text") chooses this overload over the
  // string one; it prints its text, not the type and address.
  if (typeId == engine->GetStringFactoryReturnTypeId())
    return *static_cast<const std::string*>(address);

  asITypeInfo* type = engine->GetTypeInfoById(typeId);
  if (!type) return out.str();
  const bool handle = (typeId & asTYPEID_OBJHANDLE) != 0;
  if (asIScriptFunction* method = type->GetMethodByDecl("string ToString() const", true)) {
    // A handle arrives as the address of the handle variable; the method runs on the
    // object it refers to.
    void* object = handle ? *static_cast<void**>(address) : address;
    // Only types with ToString print "null" for an empty handle; the others take the form below,
    // where a handle to a script class Door reads @Door[SO]{address}.
    if (!object) return "null";
    return CallToString(engine, method, object);
  }
  if (handle) out << "@";
  out << type->GetName();
  if (typeId & asTYPEID_SCRIPTOBJECT) out << "[SO]";
  out << "{" << address << "}";
  return out.str();
}

namespace {

// The exception is set on the context running the script that called print. With no active context
// nothing is raised, and the text is still not written.
void RaiseInvalidText() {
  if (asIScriptContext* context = asGetActiveContext())
    context->SetException("print: the string is not valid UTF-8");
}

void Write(const std::string& text, bool endLine) {
  Log::Out() << text;
  if (endLine) Log::Out() << std::endl;
}

// The check covers the whole text before the first byte goes out, so a refused string leaves
// neither a partial line nor a line end.
void WriteString(const std::string& text, bool endLine) {
  if (!IsValidUtf8(text)) return RaiseInvalidText();
  Write(text, endLine);
}

void WriteAny(void* address, int typeId, bool endLine) {
  asIScriptContext* context = asGetActiveContext();
  if (!context) return;
  // TextForm finishes before the write begins, so whatever a ToString prints itself appears ahead
  // of the value's own text.
  WriteString(TextForm(context->GetEngine(), address, typeId), endLine);
}

void PrintInt(int value) { Log::Out() << value; }
void PrintFloat(float value) { Log::Out() << value; }
void PrintString(const std::string& text) { WriteString(text, false); }
void PrintAny(void* address, int typeId) { WriteAny(address, typeId, false); }
void PrintLine() { Log::Out() << std::endl; }
void PrintLineInt(int value) { Log::Out() << value << std::endl; }
void PrintLineFloat(float value) { Log::Out() << value << std::endl; }
void PrintLineString(const std::string& text) { WriteString(text, true); }
void PrintLineAny(void* address, int typeId) { WriteAny(address, typeId, true); }

}  // namespace

void RegisterPrinting(asIScriptEngine* engine) {
  engine->RegisterGlobalFunction("void print(int)", asFUNCTION(PrintInt), asCALL_CDECL);
  engine->RegisterGlobalFunction("void print(float)", asFUNCTION(PrintFloat), asCALL_CDECL);
  engine->RegisterGlobalFunction("void print(string&in)", asFUNCTION(PrintString), asCALL_CDECL);
  // A ?&in parameter reaches native code as two arguments, the address and the type id, which is
  // why PrintAny and PrintLineAny take both.
  engine->RegisterGlobalFunction("void print(const ?&in)", asFUNCTION(PrintAny), asCALL_CDECL);
  engine->RegisterGlobalFunction("void println()", asFUNCTION(PrintLine), asCALL_CDECL);
  engine->RegisterGlobalFunction("void println(int)", asFUNCTION(PrintLineInt), asCALL_CDECL);
  engine->RegisterGlobalFunction("void println(float)", asFUNCTION(PrintLineFloat), asCALL_CDECL);
  engine->RegisterGlobalFunction("void println(string&in)", asFUNCTION(PrintLineString),
                                 asCALL_CDECL);
  engine->RegisterGlobalFunction("void println(const ?&in)", asFUNCTION(PrintLineAny),
                                 asCALL_CDECL);
}
