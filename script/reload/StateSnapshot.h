#pragma once
// The script state that a reload carries from the old module into the new one: every
// global variable and every extra (tracked) object, with the objects they reach through
// handles. Values are matched the way the script library's serializer add-on matches
// them (primitives by type id; other types by kind and full declaration; members of
// script classes by name; preserved types through their CUserType; plain-old-data
// bytewise; anything else keeps its new initial value with "Cannot restore type '...'").
//
// The walk is the host's own rather than the add-on's, which crashes on handles of
// template instances and of types in a namespace, loses objects behind handles of
// registered types, and recurses along handle chains. This one never follows a handle
// by recursion, checks every type it looks up, and assigns a handle only to an object
// that the new handle type accepts. Beyond the add-on's rules: constants take the new
// text's value; objects of other modules' classes and of registered reference types
// are kept as they are (the same object); preservers apply to value types, templates
// and reference types of the global namespace only, since their names carry no namespace.

#include <angelscript.h>
#include <serializer.h>

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class StateSnapshot {
 public:
  using PreserverFactory = std::function<AngelScript::CUserType*()>;
  using PreserverFactories = std::unordered_map<std::string, PreserverFactory>;

  // `factories` (script type name to preserver factory) must outlive the snapshot.
  StateSnapshot(AngelScript::asIScriptEngine* engine, const PreserverFactories& factories);
  // Frees what the preservers kept and every reference the snapshot holds, among them
  // the one on each recreated object: a copy nothing else took dies here.
  ~StateSnapshot();
  StateSnapshot(const StateSnapshot&) = delete;
  StateSnapshot& operator=(const StateSnapshot&) = delete;

  // An object of the module's classes to keep even if no global reaches it. Before Store.
  void AddExtraObject(AngelScript::asIScriptObject* object);
  // Saves the module's global variables and the extra objects.
  void Store(AngelScript::asIScriptModule* module);
  // Puts the saved values into the new module's global variables and recreates the
  // extra objects whose class the new module has.
  void Restore(AngelScript::asIScriptModule* module);
  // The same, naming `file` in what it reports (the script as spelled on disk).
  void Restore(AngelScript::asIScriptModule* module, const std::string& file);
  // The restored copy of an extra object; null when its class is gone. The snapshot
  // holds the copy's reference until it ends.
  AngelScript::asIScriptObject* RestoredCopy(AngelScript::asIScriptObject* original) const;

  // For preservers of containers, inside their Store and Restore: save the value at
  // `address` as a new child record of `record`, and put a child record back.
  static void StoreChild(AngelScript::CSerializedValue* record, void* address, int typeId);
  static void RestoreChild(AngelScript::CSerializedValue* child, void* address, int typeId);
  // For preservers that make a container's elements themselves, inside Restore: the new
  // module's type of a type saved under its full declaration; null when it is gone.
  static AngelScript::asITypeInfo* NewTypeOf(const std::string& declaration);

 private:
  struct Node;
  struct Face;

  // One saved value: of a variable, a member or a container element.
  struct Value {
    enum class Kind : unsigned char {
      kEmpty,         // nothing saved; the new value stays
      kBytes,         // primitive, enumeration or plain old data
      kHandle,        // handle to `node`, or a null handle
      kObject,        // the object `node`, held by value
      kPreserved,     // a value type saved by a preserver into `face`
      kFunction,      // function handle
      kUnrestorable,  // an application type nothing can copy
    };
    Kind kind = Kind::kEmpty;
    int typeId = 0;
    const std::string* typeName = nullptr;  // full declaration; null for primitives
    std::string bytes;
    Node* node = nullptr;
    Face* face = nullptr;
    // Function handles: a function kept as it is, or one looked up by declaration in
    // the new module, or a delegate of `node`'s method named by the declaration.
    AngelScript::asIScriptFunction* function = nullptr;
    std::string functionDeclaration;
    bool functionOfModule = false;
  };

  struct Member {
    std::string name;
    Value* value;
  };

  // One object, saved once however many handles and variables reach it.
  struct Node {
    enum class Kind : unsigned char {
      kScript,     // object of a class of the old module: recreated and filled
      kPreserved,  // registered type with a preserver: created anew and filled
      kKept,       // anything else: the same object is kept
    };
    Kind kind = Kind::kKept;
    void* address = nullptr;
    AngelScript::asITypeInfo* oldType = nullptr;
    const std::string* typeName = nullptr;
    std::vector<Member> members;
    Face* face = nullptr;
    bool stored = false;
    void* restored = nullptr;
    AngelScript::asITypeInfo* restoredType = nullptr;
    bool failed = false;
  };

  // A record as the preservers see it. The preserver that filled it, or the saved
  // element for a container's child record.
  struct Face : AngelScript::CSerializedValue {
    AngelScript::CUserType* preserver = nullptr;
    Value* value = nullptr;
  };

  // A handle or function handle to assign once every object is placed.
  struct Fixup {
    void* address;
    int typeId;
    Value* value;
  };

  // Object content to put into a new object (the first placement of a node, or
  // another copy of it).
  struct ContentJob {
    Node* node;
    void* object;
    AngelScript::asITypeInfo* type;
  };

  struct Global {
    std::string name;
    std::string nameSpace;
    Value* value;
    bool constant;  // its value came from the text, not from the running game
  };

  // Store side.
  void StoreValue(Value& value, void* address, int typeId);
  void StoreFunction(Value& value, AngelScript::asIScriptFunction* function);
  Node* NodeFor(void* object, AngelScript::asITypeInfo* staticType);
  void StoreNodeContent(Node& node);
  void DrainStoreQueue();
  const std::string* OldName(AngelScript::asITypeInfo* type);
  AngelScript::CUserType* PreserverFor(AngelScript::asITypeInfo* type);
  Face* NewFace(AngelScript::CUserType* preserver);
  Value* NewValue();

  // Restore side.
  void RestoreValue(Value& value, void* address, int typeId);
  bool SameType(const Value& value, int typeId, AngelScript::asITypeInfo** newType);
  void Place(Node& node, void* object, AngelScript::asITypeInfo* type, bool withContent);
  void* Materialize(Node& node);
  void RestoreNodeContent(Node& node, void* object, AngelScript::asITypeInfo* type);
  void ResolveHandle(const Fixup& fixup);
  void ResolveFunction(const Fixup& fixup);
  void Drain();
  AngelScript::asITypeInfo* NewType(const std::string& name);
  const std::string& NewName(AngelScript::asITypeInfo* type);
  void CannotRestore(AngelScript::asITypeInfo* type);
  // What is being restored, for CannotRestore: a global (no class) or a member of the
  // class; null name when it is not known (a handle followed later).
  const char* placeName = nullptr;
  AngelScript::asITypeInfo* placeClass = nullptr;
  std::string file;
  // A preserver that threw: the value starts afresh, and the author is told why.
  void PreserverFailed(const char* step, const std::exception& e) const;
  static bool Accepts(AngelScript::asITypeInfo* handleType, AngelScript::asITypeInfo* objectType);
  void Hold(void* object, AngelScript::asITypeInfo* type);
  void Hold(AngelScript::asIScriptFunction* function);

  AngelScript::asIScriptEngine* engine;
  const PreserverFactories& factories;
  AngelScript::asIScriptModule* oldModule = nullptr;
  AngelScript::asIScriptModule* newModule = nullptr;

  // Preservers made for this snapshot, by type name; null where there is none.
  std::unordered_map<std::string, std::unique_ptr<AngelScript::CUserType>> preservers;
  std::unordered_map<AngelScript::asITypeInfo*, std::string> oldNames;
  std::unordered_map<AngelScript::asITypeInfo*, std::string> newNames;
  std::unordered_map<std::string, AngelScript::asITypeInfo*> newTypes;

  std::vector<Global> globals;
  std::unordered_map<std::string, std::size_t> globalIndex;  // namespace + '\n' + name
  std::vector<Node*> extras;
  std::unordered_map<void*, Node*> nodesByAddress;

  std::deque<Node> nodes;
  std::deque<Value> values;
  std::deque<Face> faces;
  std::unordered_set<const AngelScript::CSerializedValue*> faceSet;

  std::vector<Node*> storeQueue;
  std::vector<ContentJob> contentQueue;
  std::vector<Fixup> fixups;
  std::size_t nextFixup = 0;

  // References the snapshot holds until it ends, and handle values replaced during a
  // restore (released only after it, so no script destructor runs in the middle).
  std::vector<std::pair<void*, AngelScript::asITypeInfo*>> heldObjects;
  std::vector<AngelScript::asIScriptFunction*> heldFunctions;

  static StateSnapshot* active;  // the snapshot whose Store or Restore is running

  class ActiveScope {
   public:
    explicit ActiveScope(StateSnapshot* snapshot) : previous(active) { active = snapshot; }
    ~ActiveScope() { active = previous; }
    ActiveScope(const ActiveScope&) = delete;
    ActiveScope& operator=(const ActiveScope&) = delete;

   private:
    StateSnapshot* previous;
  };
};
