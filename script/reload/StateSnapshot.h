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

#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "script/reload/AddressMap.h"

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
  // Who else may hold the module's objects when it goes: anyone (their references are
  // counted, and an object something else holds is left whole with all it reaches), or
  // no one (on quitting, once the host let go of everything).
  enum class Holders { kCounted, kNone };
  // Before the old module goes, and after the new one made its globals: releases the
  // handles held by the old module's objects that nothing but its own state reaches
  // (they die with it), so that they are freed together rather than one link of a
  // chain per collection pass. Objects of classes with a destructor, and all they
  // reach, are left as they are.
  void BreakGarbageChains(Holders holders);
  // After the old module went, before Restore: frees the old state that died, so that
  // the copies take its place. Where the state held nothing the garbage collector keeps
  // track of (objects of collectable types, function handles), it died by its reference
  // counts alone, and the pass, which would only go over other modules' objects, is
  // skipped.
  void FreeOldState();
  // The restored copy of an extra object; null when its class is gone. The snapshot
  // holds the copy's reference until it ends.
  AngelScript::asIScriptObject* RestoredCopy(AngelScript::asIScriptObject* original);

  // For preservers of containers, inside their Store and Restore of `record`: save the
  // value at `address` as the record's next child (room for `count` may be made first),
  // how many children it has, and put child `index` back.
  static void ReserveChildren(AngelScript::CSerializedValue* record, std::size_t count);
  static void StoreChild(AngelScript::CSerializedValue* record, void* address, int typeId);
  static std::size_t ChildCount(const AngelScript::CSerializedValue* record);
  static void RestoreChild(AngelScript::CSerializedValue* record, std::size_t index, void* address,
                           int typeId);
  // For preservers that make a container's elements themselves, inside Restore: the new
  // module's type of a type saved under its full declaration; null when it is gone.
  static AngelScript::asITypeInfo* NewTypeOf(const std::string& declaration);

 private:
  struct Node;
  struct Face;

  // A saved function handle to a method of an object: the object and the method's
  // declaration.
  struct Delegate {
    Node* node;
    const std::string* declaration;
  };

  // One saved value: of a variable, a member or a container element. Small and plain
  // (a state of a million objects has millions of them): what only some kinds need
  // shares one field, and the old type's declaration is the snapshot's, by type id.
  struct Value {
    enum class Kind : unsigned char {
      kEmpty,         // nothing saved; the new value stays
      kBytes,         // primitive, enumeration or plain old data
      kHandle,        // handle to `node`, or a null handle
      kObject,        // the object `node`, held by value
      kPreserved,     // a value type saved by a preserver into `face`
      kFunction,      // function handle
      kUnrestorable,  // an application type nothing can copy (`node` when handles reach it)
    };
    static constexpr unsigned char kLargeBytes = 0xff;
    Kind kind = Kind::kEmpty;
    // kFunction: a function of the old module, looked up by declaration in the new one.
    bool functionOfModule = false;
    // kFunction: a delegate, in `delegate`.
    bool isDelegate = false;
    // kBytes: how many are kept in `small`, or kLargeBytes when they are in `large`.
    unsigned char byteCount = 0;
    int typeId = 0;  // the old one; OldTypeName gives its declaration
    union {
      char small[8];
      const std::string* large;  // kept by the snapshot
      Node* node;                // kHandle, kObject, kUnrestorable; may be null
      Face* face;                // kPreserved
      // kFunction: a function kept as it is, the declaration of a function of the old
      // module, or a delegate.
      AngelScript::asIScriptFunction* function;
      const std::string* functionDeclaration;
      const Delegate* delegate;
    };
    Value() : small{} {}
  };

  // What the walk needs of an old type, worked out once per type rather than per value:
  // its declaration, its preserver and, for script classes, its members' names.
  struct TypeFacts {
    AngelScript::asITypeInfo* type = nullptr;
    const std::string* name = nullptr;
    std::string plainName;  // without namespace or subtypes, for messages
    AngelScript::CUserType* preserver = nullptr;
    bool preserverLooked = false;
    bool membersLooked = false;
    std::vector<std::string> memberNames;  // by property index; empty where it has none
    // The new module's type of the same declaration, looked up once.
    AngelScript::asITypeInfo* newType = nullptr;
    bool newTypeLooked = false;
    // Where its objects point at others, for asking for those ahead of the walk.
    struct Layout {
      bool looked = false;
      std::vector<int> handleOffsets;  // script classes: of their handle properties
      bool handleElements = false;     // arrays: of handles
    } layout;
  };

  // One object, saved once however many handles and variables reach it.
  struct Node {
    enum class Kind : unsigned char {
      kScript,     // object of a class of the old module: recreated and filled
      kPreserved,  // registered type with a preserver: created anew and filled
      kKept,       // anything else: the same object is kept
    };
    union {
      void* address = nullptr;  // of the old object
      // Once `placed`: its copy, or the old object kept as it is (`keptAsIs`). The old
      // object's address is not needed once the restore has begun: the old state is
      // gone by then.
      void* restored;
    };
    // Of its old type (a script object's own class): the type, its declaration, its
    // members' names.
    TypeFacts* facts = nullptr;
    union {
      // kScript: the members' values by property index, in a block of the snapshot's
      // (no allocation per object).
      Value* members = nullptr;
      Face* face;  // kPreserved (FaceOf)
    };
    // Garbage chains: the references the old state holds to it (its globals', its
    // objects' and the snapshot's own, counted as they are saved).
    int internalReferences = 0;
    Kind kind = Kind::kKept;
    bool stored : 1;
    bool failed : 1;
    bool reached : 1;  // something that lives on reaches it
    // The snapshot holds a reference to the old object (to all but arrays, whose copies
    // are always made anew and whose old objects may die with their module).
    bool held : 1;
    // The snapshot holds the reference its copy was made with; the first handle to the
    // copy takes it over.
    bool ownsCopy : 1;
    bool placed : 1;    // `restored` is set
    bool keptAsIs : 1;  // `restored` is the old object itself
    Node()
        : stored(false),
          failed(false),
          reached(false),
          held(false),
          ownsCopy(false),
          placed(false),
          keptAsIs(false) {}
  };

  static AngelScript::asITypeInfo* OldType(const Node& node) { return node.facts->type; }
  // A script object's saved members (its class's properties, by index).
  static std::uint32_t MemberCount(const Node& node) {
    return node.kind == Node::Kind::kScript && node.members
               ? static_cast<std::uint32_t>(node.facts->memberNames.size())
               : 0;
  }
  // The type of `restored`; null while there is none.
  AngelScript::asITypeInfo* RestoredType(const Node& node);
  static Face* FaceOf(const Node& node) {
    return node.kind == Node::Kind::kPreserved ? node.face : nullptr;
  }

  // What a preserver saved: what it kept and the container elements it saved (values
  // in place, in a block of the snapshot's: an array of a hundred thousand handles
  // should not cost a hundred thousand records). The preserver sees it through one of
  // the snapshot's records while it stores or restores it.
  struct Face {
    AngelScript::CUserType* preserver = nullptr;
    void* userData = nullptr;
    Value* elements = nullptr;
    std::uint32_t count = 0;
    std::uint32_t capacity = 0;
    // Its preserver failed: nothing is restored from it, but what it saved so far is
    // still the old state's (and cleaned up by the preserver).
    bool failed = false;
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

  // The saved global of that name, looked for first at the new global's index.
  const Global* SavedGlobal(AngelScript::asUINT index, std::string_view name,
                            std::string_view nameSpace);

  // A state of at least this many objects is large: its snapshot's room is handed back
  // to the system when it ends.
  static constexpr std::size_t kLargeState = 1 << 18;
  // Once the restore is done: the saved values, fix-ups and work lists go.
  void ReleaseSavedValues();

  // Store side.
  void StoreValue(Value& value, void* address, int typeId);
  void StoreFunction(Value& value, AngelScript::asIScriptFunction* function);
  // The node of the object a reference being saved holds, made when the walk first
  // meets it.
  Node* NodeFor(void* object, AngelScript::asITypeInfo* staticType);
  Node* MappedNodeFor(void* object, AngelScript::asITypeInfo* staticType);
  bool OnlyFollowed(void* object, AngelScript::asITypeInfo* staticType);
  Node* NewNode(Node& node, void* object, AngelScript::asITypeInfo* staticType);
  void StoreNodeContent(Node& node);
  void DrainStoreQueue();
  // Steps ahead of storing a queued node: what its content points at is asked for.
  const TypeFacts::Layout& LayoutOf(AngelScript::asITypeInfo* type, TypeFacts& facts);
  void AskForContent(Node& node);
  void AskForElements(Node& node);
  const std::string* OldName(AngelScript::asITypeInfo* type);
  TypeFacts& Facts(AngelScript::asITypeInfo* type);
  const std::vector<std::string>& MemberNames(AngelScript::asITypeInfo* type, TypeFacts& facts);
  AngelScript::CUserType* PreserverFor(AngelScript::asITypeInfo* type);
  Face* NewFace(AngelScript::CUserType* preserver);
  // `count` values in a block of the snapshot's; null for none.
  Value* NewValues(std::size_t count);
  Value* NewValue();
  Value& AddElement(Face& face);
  void SetBytes(Value& value, const void* bytes, std::size_t count);
  static const char* BytesOf(const Value& value);
  static std::size_t ByteCount(const Value& value);
  // The engine's type of an id (handle flags aside), remembered for the walk.
  AngelScript::asITypeInfo* TypeById(int typeId);
  // The old type's declaration of a saved value's type id, noted as it is saved (the
  // type may be gone by the restore); null for primitives.
  void NoteOldName(int typeId, AngelScript::asITypeInfo* type);
  const std::string* OldTypeName(int typeId);

  // Garbage chains.
  static bool HoldsNode(const Value& value);
  template <typename Visit>
  void ForEachReference(const Value& value, Visit&& visit);
  template <typename Visit>
  void ForEachReference(const Node& node, Visit&& visit);
  // When this many of the state's objects have holders beyond it, garbage that only the
  // collector holds may be what holds them.
  static constexpr std::size_t kHeldByGarbage = 1024;
  // Broken objects that the collector's search holds, worth starting it anew for.
  static constexpr std::size_t kManyHeldByTheSearch = 1 << 16;
  // Frees what only the collector holds, unless a destructor of the old module's classes
  // could run; whether anything was freed.
  bool FreeUnreachedGarbage();
  // Steps ahead of following a node's references: its values, then what they name.
  static void AskForValues(const Node& node);
  static void AskForTargets(const Node& node);

  // Restore side.
  void RestoreValue(Value& value, void* address, int typeId);
  bool SameType(const Value& value, int typeId, AngelScript::asITypeInfo** newType);
  void Place(Node& node, void* object, AngelScript::asITypeInfo* type, bool withContent);
  void* Materialize(Node& node);
  void RestoreNodeContent(Node& node, void* object, AngelScript::asITypeInfo* type);
  void ResolveHandle(const Fixup& fixup);
  void ResolveFunction(const Fixup& fixup);
  void Drain();
  // The old members, by index, that the new class's properties take their values from
  // (-1: none), worked out once per pair of classes.
  const std::vector<int>& MemberMatch(TypeFacts& old, AngelScript::asITypeInfo* type);
  AngelScript::asITypeInfo* NewType(const std::string& name);
  const std::string& NewName(AngelScript::asITypeInfo* type);
  void CannotRestore(AngelScript::asITypeInfo* type);
  void CannotRestore(const std::string& typeName);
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
  bool collectable = false;
  // Objects of collectable types whose chains were broken: the collector frees them.
  std::size_t brokenCollectable = 0;
  void NoteType(AngelScript::asITypeInfo* type) {
    if (type && (type->GetFlags() & AngelScript::asOBJ_GC)) collectable = true;
  }

  // Preservers made for this snapshot, by type name; null where there is none.
  std::unordered_map<std::string, std::unique_ptr<AngelScript::CUserType>> preservers;
  std::unordered_map<AngelScript::asITypeInfo*, std::string> oldNames;
  std::unordered_map<AngelScript::asITypeInfo*, std::string> newNames;
  std::unordered_map<std::string, AngelScript::asITypeInfo*> newTypes;
  std::unordered_map<AngelScript::asITypeInfo*, TypeFacts> typeFacts;
  std::unordered_map<int, AngelScript::asITypeInfo*> typesById;
  std::unordered_map<int, const std::string*> oldNamesById;
  std::map<std::pair<const TypeFacts*, AngelScript::asITypeInfo*>, std::vector<int>> memberMatches;
  // The last type looked up in each of those: objects mostly come in runs of one class.
  AngelScript::asITypeInfo* lastFactsType = nullptr;
  TypeFacts* lastFacts = nullptr;
  int lastTypeId = 0;
  AngelScript::asITypeInfo* lastTypeById = nullptr;
  // The names looked up last, by the low bits of the id: a state's values take turns
  // among a few types (a graph's vertices, their arrays, the handles in them).
  struct NamedId {
    int id = 0;
    const std::string* name = nullptr;
  };
  NamedId recentNames[8];
  AngelScript::asITypeInfo* lastNewNameType = nullptr;
  const std::string* lastNewName = nullptr;
  std::pair<const TypeFacts*, AngelScript::asITypeInfo*> lastMatchKey{nullptr, nullptr};
  const std::vector<int>* lastMatch = nullptr;

  std::vector<Global> globals;
  // Namespace + '\n' + name: made on the first global that is not at its old place.
  std::unordered_map<std::string, std::size_t> globalIndex;
  std::vector<Node*> extras;
  std::vector<Node*> functionTargets;  // the objects of saved delegates
  AddressMap<Node> nodesByAddress;
  std::vector<std::unique_ptr<Value[]>> valueBlocks;
  std::size_t valueBlockSize = 0;
  std::size_t valueBlockUsed = 0;
  std::deque<std::string> largeBytes;  // of values of more than eight bytes

  std::deque<Node> nodes;
  std::deque<Value> values;
  std::deque<Face> faces;
  std::deque<std::string> declarations;  // of saved function handles
  std::deque<Delegate> delegates;
  // The records whose preserver is storing or restoring now: the only ones a child may
  // be added to or read from, and the record each is shown through.
  Face* storingFace = nullptr;
  Face* restoringFace = nullptr;
  AngelScript::CSerializedValue* storingRecord = nullptr;
  AngelScript::CSerializedValue* restoringRecord = nullptr;
  // The records preservers see, one per depth of preserved values inside preserved
  // values; each carries its face's user data only while its preserver runs.
  std::deque<AngelScript::CSerializedValue> records;
  std::size_t recordDepth = 0;

  std::vector<Node*> storeQueue;
  std::size_t storeNext = 0;  // the next of storeQueue to store
  std::vector<ContentJob> contentQueue;
  std::vector<Fixup> fixups;
  std::size_t nextFixup = 0;
  // Saved function handles (each takes a fix-up; room is made for them at once).
  std::size_t functionHandles = 0;

  // References the snapshot holds until it ends, and handle values replaced during a
  // restore (released only after it, so no script destructor runs in the middle).
  std::vector<std::pair<void*, AngelScript::asITypeInfo*>> heldObjects;
  std::vector<AngelScript::asIScriptFunction*> heldFunctions;

  static StateSnapshot* active;  // the snapshot whose Store or Restore is running

  // While a preserver stores, restores or cleans up `face`: the record it sees, which
  // holds the face's user data meanwhile, and the face its children belong to.
  class FaceScope {
   public:
    FaceScope(StateSnapshot& snapshot, Face*& current, AngelScript::CSerializedValue*& record,
              Face* face);
    ~FaceScope();
    AngelScript::CSerializedValue* Record() const { return record; }
    FaceScope(const FaceScope&) = delete;
    FaceScope& operator=(const FaceScope&) = delete;

   private:
    StateSnapshot& snapshot;
    Face*& current;
    AngelScript::CSerializedValue*& currentRecord;
    Face* previous;
    AngelScript::CSerializedValue* previousRecord;
    Face* face;
    AngelScript::CSerializedValue* record;
  };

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
