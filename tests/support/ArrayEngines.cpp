/*
 * Builds a script engine with either the stock AngelScript array add-on or the project's own
 * array, so that tests can put the same script through both and compare. What a script causes goes
 * into one transcript: compiler messages, printed lines, exceptions and the number of objects left
 * to the garbage collector. Probe types with different constructors, handles and reference
 * counting are registered as well, to see which element types an array accepts. Run executes a
 * script, while Instantiate only compiles one.
 */
#include "support/ArrayEngines.h"

#include <scriptarray.h>
#include <scripthelper.h>
#include <scriptstdstring.h>

#include <stdexcept>

#include "script/types/ScriptArray.h"

using namespace AngelScript;

namespace {

// The type is used as an index, which relies on AngelScript numbering errors 0, warnings 1 and
// information 2. A message reads like "error snippet (3,5): text", with row before column.
void OnMessage(const asSMessageInfo* message, void* param) {
  static const char* const kinds[] = {"error", "warning", "info"};
  *static_cast<std::string*>(param) += std::string(kinds[message->type]) + " " + message->section +
                                       " (" + std::to_string(message->row) + "," +
                                       std::to_string(message->col) + "): " + message->message +
                                       "\n";
}

// Finds the transcript through the engine of the running context, so it works only when called
// from a script.
void Println(const std::string& line) {
  auto* transcript = static_cast<std::string*>(asGetActiveContext()->GetEngine()->GetUserData());
  *transcript += line + "\n";
}

// The probe types are only compiled against, never made, so their functions do nothing.
void Nothing(void*) {}
void* NoObject() { return nullptr; }
void* NoObjectFrom(int) { return nullptr; }
int NoCount(void*) { return 1; }
bool NoFlag(void*) { return false; }
// The object pointer comes last because these are registered with asCALL_CDECL_OBJLAST.
void NothingWith(int, void*) {}

// AngelScript reports a failed registration as a negative code. Throwing here stops a test from
// running with a probe type half registered.
void Check(int result) {
  if (result < 0) throw std::runtime_error("probe type registration failed");
}

// The three value types differ in how an element can be made: with no arguments, only from an int,
// or as plain data that needs neither constructor nor destructor.
void RegisterValueProbes(asIScriptEngine* e) {
  Check(e->RegisterObjectType("ValDefault", 4, asOBJ_VALUE | asOBJ_APP_PRIMITIVE));
  Check(e->RegisterObjectBehaviour("ValDefault", asBEHAVE_CONSTRUCT, "void f()",
                                   asFUNCTION(Nothing), asCALL_CDECL_OBJLAST));
  Check(e->RegisterObjectBehaviour("ValDefault", asBEHAVE_DESTRUCT, "void f()", asFUNCTION(Nothing),
                                   asCALL_CDECL_OBJLAST));
  Check(e->RegisterObjectType("ValNoDefault", 4, asOBJ_VALUE | asOBJ_APP_PRIMITIVE));
  Check(e->RegisterObjectBehaviour("ValNoDefault", asBEHAVE_CONSTRUCT, "void f(int)",
                                   asFUNCTION(NothingWith), asCALL_CDECL_OBJLAST));
  Check(e->RegisterObjectBehaviour("ValNoDefault", asBEHAVE_DESTRUCT, "void f()",
                                   asFUNCTION(Nothing), asCALL_CDECL_OBJLAST));
  Check(e->RegisterObjectType("ValPod", 4, asOBJ_VALUE | asOBJ_POD | asOBJ_APP_PRIMITIVE));
}

// For reference types that take part in counting; RefNoCount and RefNoHandle are declared without
// it and skip this.
void RegisterCounted(asIScriptEngine* e, const char* name) {
  Check(e->RegisterObjectBehaviour(name, asBEHAVE_ADDREF, "void f()", asFUNCTION(Nothing),
                                   asCALL_CDECL_OBJLAST));
  Check(e->RegisterObjectBehaviour(name, asBEHAVE_RELEASE, "void f()", asFUNCTION(Nothing),
                                   asCALL_CDECL_OBJLAST));
}

// Varies one property at a time: a default factory, a factory that needs an int, no counting, no
// handles, and garbage collection.
void RegisterReferenceProbes(asIScriptEngine* e) {
  Check(e->RegisterObjectType("RefDefault", 0, asOBJ_REF));
  Check(e->RegisterObjectBehaviour("RefDefault", asBEHAVE_FACTORY, "RefDefault@ f()",
                                   asFUNCTION(NoObject), asCALL_CDECL));
  RegisterCounted(e, "RefDefault");
  Check(e->RegisterObjectType("RefNoDefault", 0, asOBJ_REF));
  Check(e->RegisterObjectBehaviour("RefNoDefault", asBEHAVE_FACTORY, "RefNoDefault@ f(int)",
                                   asFUNCTION(NoObjectFrom), asCALL_CDECL));
  RegisterCounted(e, "RefNoDefault");
  Check(e->RegisterObjectType("RefNoCount", 0, asOBJ_REF | asOBJ_NOCOUNT));
  Check(e->RegisterObjectBehaviour("RefNoCount", asBEHAVE_FACTORY, "RefNoCount@ f()",
                                   asFUNCTION(NoObject), asCALL_CDECL));
  Check(e->RegisterObjectType("RefNoHandle", 0, asOBJ_REF | asOBJ_NOHANDLE));
  Check(e->RegisterObjectType("RefCollected", 0, asOBJ_REF | asOBJ_GC));
  Check(e->RegisterObjectBehaviour("RefCollected", asBEHAVE_FACTORY, "RefCollected@ f()",
                                   asFUNCTION(NoObject), asCALL_CDECL));
  RegisterCounted(e, "RefCollected");
  // A type flagged asOBJ_GC needs these five behaviours besides counting, because the collector
  // uses them to find and break circular references.
  Check(e->RegisterObjectBehaviour("RefCollected", asBEHAVE_GETREFCOUNT, "int f()",
                                   asFUNCTION(NoCount), asCALL_CDECL_OBJLAST));
  Check(e->RegisterObjectBehaviour("RefCollected", asBEHAVE_SETGCFLAG, "void f()",
                                   asFUNCTION(Nothing), asCALL_CDECL_OBJLAST));
  Check(e->RegisterObjectBehaviour("RefCollected", asBEHAVE_GETGCFLAG, "bool f()",
                                   asFUNCTION(NoFlag), asCALL_CDECL_OBJLAST));
  Check(e->RegisterObjectBehaviour("RefCollected", asBEHAVE_ENUMREFS, "void f(int&in)",
                                   asFUNCTION(NothingWith), asCALL_CDECL_OBJLAST));
  Check(e->RegisterObjectBehaviour("RefCollected", asBEHAVE_RELEASEREFS, "void f(int&in)",
                                   asFUNCTION(NothingWith), asCALL_CDECL_OBJLAST));
}

}  // namespace

ArrayEngine::ArrayEngine(ArrayKind kind, bool disallowValueAssign)
    : engine(asCreateScriptEngine(ANGELSCRIPT_VERSION)) {
  // Set before anything is registered, so that registration errors reach the transcript too. The
  // engine keeps the address of this member, so the object must stay where it is while the engine
  // lives.
  engine->SetMessageCallback(asFUNCTION(OnMessage), &transcript, asCALL_CDECL);
  engine->SetUserData(&transcript);
  // Has to be set before scripts are compiled, since it changes what the compiler accepts.
  if (disallowValueAssign) engine->SetEngineProperty(asEP_DISALLOW_VALUE_ASSIGN_FOR_REF_TYPE, 1);
  // Both kinds provide the script type array, so just one of them can be registered in an engine.
  if (kind == ArrayKind::Addon)
    RegisterScriptArray(engine, true);
  else
    RegisterArray(engine, true);
  RegisterStdString(engine);
  RegisterExceptionRoutines(engine);
  Check(engine->RegisterGlobalFunction("void println(const string&in)", asFUNCTION(Println),
                                       asCALL_CDECL));
  RegisterValueProbes(engine);
  RegisterReferenceProbes(engine);
}

// Runs before the members are destroyed, so the transcript is still there for messages sent during
// shutdown.
ArrayEngine::~ArrayEngine() { engine->ShutDownAndRelease(); }

std::string ArrayEngine::Run(const std::string& script) {
  transcript.clear();
  asIScriptModule* module =
      engine->GetModule(("m" + std::to_string(modules++)).c_str(), asGM_ALWAYS_CREATE);
  module->AddScriptSection("snippet", script.data(), script.size());
  if (module->Build() < 0) {
    transcript += "build failed\n";
  } else if (asIScriptFunction* main = module->GetFunctionByDecl("void main()")) {
    asIScriptContext* context = engine->CreateContext();
    context->Prepare(main);
    // Lines printed before the exception stay in the transcript, so the output shows how far the
    // script got.
    if (context->Execute() == asEXECUTION_EXCEPTION)
      transcript += std::string("exception: ") + context->GetExceptionString() + "\n";
    // The context must let go of its references before the collection below, or objects it still
    // holds would be counted as left over.
    context->Release();
  }
  module->Discard();
  // A full cycle frees circular garbage, so what remains in the count is still referenced from
  // somewhere. A script that prints "hi" and leaves nothing gives "hi", then "gc: 0".
  engine->GarbageCollect(asGC_FULL_CYCLE);
  asUINT left = 0;
  engine->GetGCStatistics(&left);
  return transcript + "gc: " + std::to_string(left) + "\n";
}

// Tells whether array<type> compiles, and whether that instance is garbage collected. Both
// pointers are written on every call, so neither may be null.
bool ArrayEngine::Instantiate(const std::string& type, std::string* messages, bool* collected) {
  // Declares one script type of each sort for the caller to name, such as "Foo" or "IFace@". The
  // variable is only a handle, which makes the compiler instantiate the template without creating
  // an array, and f is never called.
  const std::string script =
      "class Foo {} class NoDefault { NoDefault(int) {} } interface IFace {} final class "
      "Final {} funcdef void CB(); enum E { a }\n"
      "void f() { array<" +
      type + ">@ x; }\n";
  transcript.clear();
  asIScriptModule* module =
      engine->GetModule(("t" + std::to_string(modules++)).c_str(), asGM_ALWAYS_CREATE);
  module->AddScriptSection("types", script.data(), script.size());
  const bool built = module->Build() >= 0;
  // Looked up only after a successful build, so a rejected type reports collected as false. The
  // flag is read from the instance and not from the template, since it can differ by element type.
  asITypeInfo* instance =
      built ? module->GetTypeInfoByDecl(("array<" + type + ">").c_str()) : nullptr;
  *collected = instance && (instance->GetFlags() & asOBJ_GC);
  *messages = transcript;
  // Comes after the flags are read, because the type may go away with its module.
  module->Discard();
  return built;
}
