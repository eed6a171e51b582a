/*
 * Adds splitting and joining to the script string, one as a method that returns a new array and
 * the other as a global function that reads one.
 */
#include "script/types/StringUtils.h"

#include <scriptarray.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace AngelScript;

namespace {

// Empty pieces are kept: "a,,b" split at "," gives "a", "" and "b", and an empty string gives one
// empty piece. The caller receives the array's only reference.
CScriptArray* Split(const std::string& delimiter, const std::string* self) {
  if (delimiter.empty()) throw std::invalid_argument("split: the delimiter is empty");
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (std::size_t at; (at = self->find(delimiter, start)) != std::string::npos;
       start = at + delimiter.size())
    pieces.push_back(self->substr(start, at - start));
  pieces.push_back(self->substr(start));

  asIScriptContext* context = asGetActiveContext();
  asITypeInfo* type = context->GetEngine()->GetTypeInfoByDecl("array<string>");
  CScriptArray* array = CScriptArray::Create(type, static_cast<asUINT>(pieces.size()));
  if (!array) return nullptr;  // the array has raised its exception
  // The array was created with its strings already constructed, so each text is swapped in without
  // copying it.
  for (asUINT i = 0; i < pieces.size(); ++i)
    static_cast<std::string*>(array->At(i))->swap(pieces[i]);
  return array;
}

// The delimiter goes only between pieces, so an empty array gives an empty string.
std::string Join(const CScriptArray& pieces, const std::string& delimiter) {
  std::string joined;
  for (asUINT i = 0; i < pieces.GetSize(); ++i) {
    if (i > 0) joined += delimiter;
    joined += *static_cast<const std::string*>(pieces.At(i));
  }
  return joined;
}

}  // namespace

void RegisterStringUtils(asIScriptEngine* engine) {
  if (engine->RegisterObjectMethod("string", "array<string>@ split(const string &in) const",
                                   asFUNCTION(Split), asCALL_CDECL_OBJLAST) < 0 ||
      engine->RegisterGlobalFunction("string join(const array<string> &in, const string &in)",
                                     asFUNCTION(Join), asCALL_CDECL) < 0)
    throw std::runtime_error("the string utilities could not be registered");
}
