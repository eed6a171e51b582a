#pragma once
// The saved state of a reload as a graph: the old module's globals, each object they
// reach once however many handles reach it, and the values of both, in an arena of the
// graph's own. A state of a million objects has millions of values: they are small and
// plain, and live in blocks rather than an allocation each.

#include <angelscript.h>
#include <serializer.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "script/reload/AddressMap.h"
#include "script/reload/TypeFacts.h"

namespace reload_state {

// The walks fill and read its lists as they go; the arena's blocks are its own.
class SavedGraph {
 public:
  struct Node;
  struct PreservedData;

  // A saved function handle to a method of an object: the object and the method's
  // declaration.
  struct Delegate {
    Node* node;
    const std::string* declaration;
  };

  // One saved value: of a variable, a member or a container element. Small and plain
  // (a state of a million objects has millions of them): what only some kinds need
  // shares one field, and the old type's declaration is the type table's, by type id.
  struct Value {
    enum class Kind : unsigned char {
      kEmpty,         // nothing saved; the new value stays
      kBytes,         // primitive, enumeration or plain old data
      kHandle,        // handle to `node`, or a null handle
      kObject,        // the object `node`, held by value
      kPreserved,     // a value type saved by a preserver into `preserved`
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
    int typeId = 0;  // the old one; TypeTable::OldTypeName gives its declaration
    union {
      char small[8];
      const std::string* large;  // kept by the graph
      Node* node;                // kHandle, kObject, kUnrestorable; may be null
      PreservedData* preserved;  // kPreserved
      // kFunction: a function kept as it is, the declaration of a function of the old
      // module, or a delegate.
      AngelScript::asIScriptFunction* function;
      const std::string* functionDeclaration;
      const Delegate* delegate;
    };
    Value() : small{} {}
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
      // kScript: the members' values by property index, in a block of the graph's
      // (no allocation per object).
      Value* members = nullptr;
      PreservedData* preserved;  // kPreserved (PreservedDataOf)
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

  // What a preserver saved: what it kept and the container elements it saved (values
  // in place, in a block of the graph's: an array of a hundred thousand handles should
  // not cost a hundred thousand records). The preserver sees it through one of the
  // snapshot's records while it stores or restores it (PreserverRecords).
  struct PreservedData {
    AngelScript::CUserType* preserver = nullptr;
    void* userData = nullptr;
    Value* elements = nullptr;
    std::uint32_t count = 0;
    std::uint32_t capacity = 0;
    // Its preserver failed: nothing is restored from it, but what it saved so far is
    // still the old state's (and cleaned up by the preserver).
    bool failed = false;
  };

  struct Global {
    std::string name;
    std::string nameSpace;
    Value* value;
    bool constant;  // its value came from the text, not from the running game
  };

  explicit SavedGraph(AngelScript::asIScriptEngine* scriptEngine);
  SavedGraph(const SavedGraph&) = delete;
  SavedGraph& operator=(const SavedGraph&) = delete;

  // The arena. `count` values in a block of the graph's; null for none.
  Value* NewValues(std::size_t count);
  Value* NewValue();
  Node& AddNode() { return nodes.emplace_back(); }
  PreservedData* NewPreservedData(AngelScript::CUserType* preserver);
  Value& AddElement(PreservedData& data);
  // Room for `count` elements, made ahead of saving them.
  void ReserveElements(PreservedData& data, std::size_t count);
  void SetBytes(Value& value, const void* bytes, std::size_t count);
  static const char* BytesOf(const Value& value);
  static std::size_t ByteCount(const Value& value);
  const std::string* NewDeclaration(std::string declaration);
  const Delegate* NewDelegate(Node* node, const std::string* declaration);

  // References the snapshot holds until it ends (heldObjects, heldFunctions).
  void Hold(void* object, AngelScript::asITypeInfo* type);
  void Hold(AngelScript::asIScriptFunction* function);
  void NoteType(AngelScript::asITypeInfo* type) {
    if (type && (type->GetFlags() & AngelScript::asOBJ_GC)) collectable = true;
  }

  // The saved global of that name, looked for first at the new global's index.
  const Global* FindGlobal(AngelScript::asUINT index, std::string_view name,
                           std::string_view nameSpace);

  // Once the restore is done: the saved values go.
  void ReleaseValues();
  // All of it, once the references are let go of. A large state's room is handed back to
  // the system.
  void Free();

  // The module the state was saved from; null before Store.
  AngelScript::asIScriptModule* module = nullptr;
  std::vector<Global> globals;
  std::vector<Node*> extras;
  std::vector<Node*> functionTargets;  // the objects of saved delegates
  AddressMap<Node> nodesByAddress;
  std::deque<Node> nodes;
  std::deque<PreservedData> preserved;
  // Saved function handles (each takes a fix-up; room is made for them at once).
  std::size_t functionHandles = 0;
  // The state held something the collector keeps track of.
  bool collectable = false;
  // References the snapshot holds until it ends, and handle values replaced during a
  // restore (released only after it, so no script destructor runs in the middle).
  std::vector<std::pair<void*, AngelScript::asITypeInfo*>> heldObjects;
  std::vector<AngelScript::asIScriptFunction*> heldFunctions;

 private:
  // A state of at least this many objects is large: its room is handed back to the
  // system when it ends.
  static constexpr std::size_t kLargeState = 1 << 18;

  AngelScript::asIScriptEngine* engine;
  // Namespace + '\n' + name: made on the first global that is not at its old place.
  std::unordered_map<std::string, std::size_t> globalIndex;
  std::vector<std::unique_ptr<Value[]>> valueBlocks;
  std::size_t valueBlockSize = 0;
  std::size_t valueBlockUsed = 0;
  std::deque<std::string> largeBytes;  // of values of more than eight bytes
  std::deque<Value> values;
  std::deque<std::string> declarations;  // of saved function handles
  std::deque<Delegate> delegates;
};

using Value = SavedGraph::Value;
using Node = SavedGraph::Node;
using PreservedData = SavedGraph::PreservedData;

inline AngelScript::asITypeInfo* OldType(const Node& node) { return node.facts->type; }
// A script object's saved members (its class's properties, by index).
inline std::uint32_t MemberCount(const Node& node) {
  return node.kind == Node::Kind::kScript && node.members
             ? static_cast<std::uint32_t>(node.facts->memberNames.size())
             : 0;
}
inline PreservedData* PreservedDataOf(const Node& node) {
  return node.kind == Node::Kind::kPreserved ? node.preserved : nullptr;
}

}  // namespace reload_state
