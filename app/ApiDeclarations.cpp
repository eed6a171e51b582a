/*
 * Turns the interface registered in a script engine into AngelScript declaration text.
 * FamilyPieces walks one family of the listing and makes a Piece of each thing it holds, asking
 * the engine for names, flags and signatures; WritePieces then prints the pieces inside their
 * namespace blocks. Both public writers take this path and differ in the Form they pass, which
 * decides the notes, how many methods a type shows and whether methods added later get a block of
 * their own. No state is kept between calls, so the engine behind the listing must still be alive
 * when they run.
 */
#include "app/ApiDeclarations.h"

#include <string>
#include <vector>

using namespace AngelScript;

namespace {

// How a piece is written: for editors and the bare engine of the tests, with notes on
// how each type was registered; or for the reader of docs/api.md, without them.
enum class Form { kPredefined, kDocs };

// One declaration (one or more lines) and the namespace it belongs in.
struct Piece {
  // Nested names joined by "::", or empty for the global namespace. WritePieces compares the whole
  // string to see whether two neighbours share a block.
  std::string nameSpace;
  // Without namespace indentation, which WritePieces adds; members carry their own two spaces.
  std::vector<std::string> lines;
};

// Keeps everything from the first parenthesis on, so a suffix after the closing one stays too.
// Text without a parenthesis counts as having no parameters.
std::string ParameterList(const std::string& declaration) {
  const std::size_t open = declaration.find('(');
  return open == std::string::npos ? "()" : declaration.substr(open);
}

// A template's factories take its type first, which scripts never write.
std::string WithoutFirstParameter(const std::string& parameters) {
  // Counts the open "<" and "(", so that a comma inside a parameter's own brackets does not end
  // it. With "(int&in, uint length)" the first comma at depth 0 follows "int&in", and the result
  // is "(uint length)".
  int depth = 0;
  // Starts at 1 to step over the opening parenthesis, which would otherwise raise the depth and
  // hide every top-level comma.
  for (std::size_t i = 1; i < parameters.size(); ++i) {
    const char c = parameters[i];
    if (c == '<' || c == '(') {
      ++depth;
    } else if (depth > 0 && (c == '>' || c == ')')) {
      --depth;
    } else if (depth == 0 && c == ',') {
      std::size_t next = i + 1;
      while (next < parameters.size() && parameters[next] == ' ') ++next;
      return "(" + parameters.substr(next);
    } else if (depth == 0 && c == ')') {
      // The first parameter was the only one: "(int&in)" becomes "()", with anything after the
      // parenthesis kept.
      return "()" + parameters.substr(i + 1);
    }
  }
  // Reached only when the brackets do not balance; the text is then left as it was.
  return parameters;
}

// Appends the subtypes to the bare name, so a template "array" with the subtype T is written
// "array<T>". A type without subtypes keeps its plain name.
std::string TypeName(asITypeInfo* type) {
  std::string name = type->GetName();
  if (type->GetSubTypeCount() > 0) {
    name += "<";
    for (asUINT i = 0; i < type->GetSubTypeCount(); ++i)
      name += (i ? ", " : "") + std::string(type->GetSubType(i)->GetName());
    name += ">";
  }
  return name;
}

// Leaves out the object name and the namespace, which the enclosing class and namespace blocks
// already give, and keeps the parameter names.
std::string Declaration(asIScriptFunction* function) {
  return function->GetDeclaration(false, false, true);
}

// The registration notes the bare engine of the tests reads ("//! ..."): editors skip
// them as comments.
std::string TypeNote(asIScriptEngine* engine, asITypeInfo* type) {
  // The flags select the words of the note: a plain-data value type of 8 bytes gives "//! value
  // size=8 pod", an uncounted reference type "//! ref nocount".
  const asQWORD flags = type->GetFlags();
  std::string note = "//!";
  if (flags & asOBJ_VALUE) {
    note += " value size=" + std::to_string(type->GetSize());
    if (flags & asOBJ_POD) note += " pod";
  } else {
    note += " ref";
    if (flags & asOBJ_NOCOUNT) note += " nocount";
    if (flags & asOBJ_NOHANDLE) note += " nohandle";
    if (flags & asOBJ_SCOPED) note += " scoped";
  }
  if (flags & asOBJ_TEMPLATE) note += " template";
  if (type->GetTypeId() == engine->GetStringFactoryReturnTypeId()) note += " string";
  // Negative when the engine has no default array type, so the id is tested before it is looked
  // up.
  const int defaultArray = engine->GetDefaultArrayTypeId();
  if (defaultArray >= 0 && (flags & asOBJ_TEMPLATE) &&
      engine->GetTypeInfoById(defaultArray) == type)
    note += " default-array";
  return note;
}

// The properties, and the first `methodCount` methods, that scripts outside may use.
void PublicMembers(std::vector<std::string>& lines, asITypeInfo* type, asUINT methodCount) {
  // The count given for methods does not limit the properties: all the public ones are listed.
  for (asUINT i = 0; i < type->GetPropertyCount(); ++i) {
    bool isPrivate = false, isProtected = false;
    type->GetProperty(i, nullptr, nullptr, &isPrivate, &isProtected);
    if (isPrivate || isProtected) continue;
    lines.push_back("  " + std::string(type->GetPropertyDeclaration(i, true)) + ";");
  }
  // The count is a position in the type's method list, not a number of lines: a private method
  // that is skipped still uses up one. The second test keeps a count that is too large within the
  // list.
  for (asUINT i = 0; i < methodCount && i < type->GetMethodCount(); ++i) {
    // False asks for the method itself, not the virtual stub through which a script class calls
    // it.
    asIScriptFunction* method = type->GetMethodByIndex(i, false);
    if (method->IsPrivate() || method->IsProtected()) continue;
    lines.push_back("  " + Declaration(method) + ";");
  }
}

// Writes what stands between the braces: constructors and list forms first, then the type's own
// funcdefs, then its public members. Methods are cut off at methodCount; the rest is written
// whole.
void TypeBody(std::vector<std::string>& lines, asITypeInfo* type, asUINT methodCount, Form form) {
  const std::string name = type->GetName();
  const bool isTemplate = (type->GetFlags() & asOBJ_TEMPLATE) != 0;
  // Writes a factory or a constructor the same way, as a constructor named after the type. The
  // name is bare, without "<T>": a factory of the reference template array with the parameters
  // (int&in, uint) comes out as "array(uint);".
  const auto constructor = [&](asIScriptFunction* function) {
    std::string parameters = ParameterList(Declaration(function));
    if (isTemplate && (type->GetFlags() & asOBJ_REF))
      parameters = WithoutFirstParameter(parameters);
    lines.push_back("  " + name + parameters + ";");
  };
  for (asUINT i = 0; i < type->GetFactoryCount(); ++i) constructor(type->GetFactoryByIndex(i));
  // Reference types bring factories, handled above, while value types have their constructors
  // among the behaviours. Behaviours other than construction and initialisation lists, such as a
  // destructor, get no line.
  for (asUINT i = 0; i < type->GetBehaviourCount(); ++i) {
    asEBehaviours behaviour;
    asIScriptFunction* function = type->GetBehaviourByIndex(i, &behaviour);
    if (behaviour == asBEHAVE_CONSTRUCT) {
      constructor(function);
    } else if (behaviour == asBEHAVE_LIST_CONSTRUCT || behaviour == asBEHAVE_LIST_FACTORY) {
      // Initialisation lists ({1, 2}) have no declaration of their own in a script.
      const std::string written = Declaration(function);
      // A list factory returns a handle to the type, a list constructor builds in place and
      // returns void. All text from the parenthesis on is kept, a template's first parameter
      // included, unlike in the constructors above.
      const std::string declaration =
          (behaviour == asBEHAVE_LIST_FACTORY ? TypeName(type) + "@" : std::string("void")) + " f" +
          written.substr(written.find('('));
      // The "//!" marks the line for the tools that read registration notes; readers of the
      // documentation get the same declaration as an ordinary comment.
      lines.push_back(form == Form::kPredefined ? "  //! list " + declaration
                                                : "  // initialisation list: " + declaration);
    }
  }
  // These belong to the type and are left out of the family's own funcdefs, so this is where they
  // get written.
  for (asUINT i = 0; i < type->GetChildFuncdefCount(); ++i)
    lines.push_back("  funcdef " + Declaration(type->GetChildFuncdef(i)->GetFuncdefSignature()) +
                    ";");
  PublicMembers(lines, type, methodCount);
}

Piece TypePiece(asIScriptEngine* engine, asITypeInfo* type, asUINT methodCount, Form form) {
  Piece piece{type->GetNamespace(), {}};
  // The note comes directly before the class line it describes.
  if (form == Form::kPredefined) piece.lines.push_back(TypeNote(engine, type));
  piece.lines.push_back("class " + TypeName(type) + " {");
  TypeBody(piece.lines, type, methodCount, form);
  piece.lines.push_back("}");
  return piece;
}

// Unlike TypePiece this writes no constructors, and all public methods are shown in both forms.
Piece ScriptClassPiece(asITypeInfo* type, Form form) {
  Piece piece{type->GetNamespace(), {}};
  if (form == Form::kPredefined) piece.lines.push_back("//! script");
  // Written without a test, because ApiListing::Mark takes only shared classes into scriptClasses.
  std::string head = "shared ";
  if (type->GetFlags() & asOBJ_ABSTRACT) head += "abstract ";
  piece.lines.push_back(head + "class " + type->GetName() + " {");
  PublicMembers(piece.lines, type, type->GetMethodCount());
  piece.lines.push_back("}");
  return piece;
}

Piece EnumPiece(asITypeInfo* type) {
  Piece piece{type->GetNamespace(), {"enum " + std::string(type->GetName()) + " {"}};
  for (asUINT i = 0; i < type->GetEnumValueCount(); ++i) {
    int value = 0;
    const char* name = type->GetEnumValueByIndex(i, &value);
    // Each value is written out, so enums with gaps, negative or repeated values read back the
    // same. The comma is left off after the last one.
    piece.lines.push_back("  " + std::string(name) + " = " + std::to_string(value) +
                          (i + 1 < type->GetEnumValueCount() ? "," : ""));
  }
  piece.lines.push_back("}");
  return piece;
}

// Gives the pieces in a fixed order: enums, typedefs and funcdefs come before the types and
// functions whose signatures may name them.
std::vector<Piece> FamilyPieces(const ApiListing& listing, const ApiFamily& family, Form form) {
  asIScriptEngine* engine = listing.Engine();
  std::vector<Piece> pieces;
  for (asITypeInfo* type : family.enums) pieces.push_back(EnumPiece(type));
  for (asITypeInfo* type : family.typedefs)
    pieces.push_back(
        {type->GetNamespace(),
         {"typedef " + std::string(engine->GetTypeDeclaration(type->GetTypedefTypeId(), true)) +
          " " + type->GetName() + ";"}});
  for (asITypeInfo* type : family.funcdefs)
    pieces.push_back(
        {type->GetNamespace(), {"funcdef " + Declaration(type->GetFuncdefSignature()) + ";"}});
  // By index, because types and typeMethods run in parallel: the same position holds a type and
  // its method count at the mark.
  for (std::size_t i = 0; i < family.types.size(); ++i) {
    asITypeInfo* type = family.types[i];
    // If a type had 3 methods when its family was marked and has 5 now, the documentation shows 3
    // here and the other 2 with the family that added them. The predefined form shows all 5 here.
    pieces.push_back(TypePiece(
        engine, type, form == Form::kDocs ? family.typeMethods[i] : type->GetMethodCount(), form));
  }
  for (asITypeInfo* type : family.scriptClasses) pieces.push_back(ScriptClassPiece(type, form));
  for (asIScriptFunction* function : family.functions)
    pieces.push_back({function->GetNamespace(), {Declaration(function) + ";"}});
  // Global properties are kept as indices, which mean something only to the engine that was
  // marked.
  for (asUINT index : family.properties) {
    const char* name = nullptr;
    const char* nameSpace = nullptr;
    int typeId = 0;
    bool isConst = false;
    engine->GetGlobalPropertyByIndex(index, &name, &nameSpace, &typeId, &isConst);
    // A null namespace must become an empty string here, since a std::string cannot be built from
    // null.
    pieces.push_back({nameSpace ? nameSpace : "",
                      {std::string(isConst ? "const " : "") +
                       engine->GetTypeDeclaration(typeId, true) + " " + name + ";"}});
  }
  // Only the documentation shows these apart: in the file every type is whole.
  if (form == Form::kDocs) {
    for (const auto& added : family.addedMethods) {
      // Opens the class again with just the added methods, under a line saying that it is an
      // addition and not the whole type.
      Piece piece{
          added.first->GetNamespace(),
          {"// added to " + TypeName(added.first) + ":", "class " + TypeName(added.first) + " {"}};
      for (asIScriptFunction* method : added.second)
        piece.lines.push_back("  " + Declaration(method) + ";");
      piece.lines.push_back("}");
      pieces.push_back(std::move(piece));
    }
  }
  return pieces;
}

// "sf::Keyboard" gives "sf" and "Keyboard". An empty name gives no parts, so global pieces are
// printed without a block.
std::vector<std::string> SplitNamespace(const std::string& nameSpace) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (!nameSpace.empty() && start <= nameSpace.size()) {
    const std::size_t end = nameSpace.find("::", start);
    // For the last part `end` is npos, and the oversized length makes substr stop at the end of
    // the string.
    parts.push_back(nameSpace.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 2;
  }
  return parts;
}

// Pieces of the same namespace that follow each other share one block.
void WritePieces(std::ostream& out, const std::vector<Piece>& pieces) {
  std::size_t i = 0;
  while (i < pieces.size()) {
    const std::vector<std::string> parts = SplitNamespace(pieces[i].nameSpace);
    std::string indent;
    for (const std::string& part : parts) {
      out << indent << "namespace " << part << " {\n";
      indent += "  ";
    }
    const std::string nameSpace = pieces[i].nameSpace;
    // Moves the outer index on. The first piece always matches its own namespace, so each round
    // consumes at least one.
    for (; i < pieces.size() && pieces[i].nameSpace == nameSpace; ++i)
      for (const std::string& line : pieces[i].lines) out << indent << line << "\n";
    for (std::size_t depth = parts.size(); depth > 0; --depth) {
      // Takes back one level before each brace: for "sf::Keyboard" the inner brace is indented by
      // two spaces and the outer one by none.
      indent.resize(indent.size() - 2);
      out << indent << "}\n";
    }
  }
}

}  // namespace

// Writes declarations alone; the heading and the code fence around them are the caller's.
void WriteFamilyDeclarations(std::ostream& out, const ApiListing& listing,
                             const ApiFamily& family) {
  WritePieces(out, FamilyPieces(listing, family, Form::kDocs));
}

void WritePredefined(std::ostream& out, const ApiListing& listing, const HookList& hooks) {
  out << "// The game's script interface for editors, written by `kestrunel --api` (make\n"
         "// content writes it here). Declarations only: the game has the code.\n"
         "// Lines starting \"//!\" note how a type is registered (value or reference, its\n"
         "// size), for tools that stand the interface up without the game.\n"
         "// get_X() and set_X(value) are the property X: `obj.X = obj.X + 1`.\n";
  // Families() has already left out the empty ones, so no family name stands here without
  // declarations.
  for (const ApiFamily* family : listing.Families()) {
    out << "\n// " << family->name << "\n";
    WritePieces(out, FamilyPieces(listing, *family, Form::kPredefined));
  }
  // As comments rather than funcdefs: a hook is a name given to Hooks::Add, not a type a
  // script may use, and a funcdef would let a script build here that the game refuses.
  // Names like "Keyboard.Key" are no identifiers either.
  out << "\n// Hooks: from a method of a script object, Hooks::Add(\"<hook>\", \"<method>\")\n"
         "// binds one of its methods, which must have the hook's declaration. Comments, not\n"
         "// funcdefs: a hook is a name, not a type a script could use in the game.\n";
  // The pair "Tick" and "void f(const Timespan&in)" becomes "//   Tick: void f(const
  // Timespan&in)".
  for (const auto& hook : hooks) out << "//   " << hook.first << ": " << hook.second << "\n";
}
