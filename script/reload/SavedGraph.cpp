#include "script/reload/SavedGraph.h"

#include <malloc.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "script/reload/ObjectReferences.h"

using namespace AngelScript;

namespace reload_state {

SavedGraph::SavedGraph(asIScriptEngine* scriptEngine) : engine(scriptEngine) {
  // A large state has millions of values and objects.
  static_assert(sizeof(Value) == 16 && sizeof(Node) == 32, "saved values and objects stay small");
}

void SavedGraph::ReleaseValues() {
  // What preservers kept stays for their clean-up; their elements were in the blocks.
  for (PreservedData& data : preserved) {
    data.elements = nullptr;
    data.count = data.capacity = 0;
  }
  std::vector<std::unique_ptr<Value[]>>().swap(valueBlocks);
  valueBlockSize = valueBlockUsed = 0;
  std::deque<Value>().swap(values);
  std::deque<std::string>().swap(largeBytes);
  globals.clear();
  globalIndex.clear();
}

void SavedGraph::Free() {
  // A large state's graph took as much room as the state: what it freed goes back to
  // the system rather than staying with the allocator, which keeps the free pages in the
  // middle of its heap. A small one's reload is not slowed by a walk over the heap.
  const bool large = nodes.size() >= kLargeState;
  ReleaseValues();
  std::deque<Node>().swap(nodes);
  std::deque<PreservedData>().swap(preserved);
  std::vector<std::pair<void*, asITypeInfo*>>().swap(heldObjects);
  nodesByAddress = AddressMap<Node>();
  if (large) malloc_trim(0);
}

const SavedGraph::Global* SavedGraph::FindGlobal(asUINT index, std::string_view name,
                                                 std::string_view nameSpace) {
  // Globals mostly keep their order: the same place is looked at first, and the index by
  // name is made only when one has moved.
  if (index < globals.size() && globals[index].name == name &&
      globals[index].nameSpace == nameSpace)
    return &globals[index];
  if (globalIndex.empty())
    for (std::size_t g = 0; g < globals.size(); ++g)
      globalIndex.emplace(globals[g].nameSpace + '\n' + globals[g].name, g);
  const auto found = globalIndex.find(std::string(nameSpace) + '\n' + std::string(name));
  return found == globalIndex.end() ? nullptr : &globals[found->second];
}

SavedGraph::PreservedData* SavedGraph::NewPreservedData(CUserType* preserver) {
  PreservedData& data = preserved.emplace_back();
  data.preserver = preserver;
  return &data;
}

SavedGraph::Value* SavedGraph::NewValue() { return &values.emplace_back(); }

SavedGraph::Value* SavedGraph::NewValues(std::size_t count) {
  if (count == 0) return nullptr;
  // Blocks start small and double: a small state's reload neither makes nor frees a
  // block large enough for the allocator to map pages for it or to tidy its whole heap
  // when it goes.
  constexpr std::size_t kFirstBlock = 128, kLargestBlock = 4096;
  if (valueBlockUsed + count > valueBlockSize) {
    const std::size_t next =
        valueBlockSize == 0 ? kFirstBlock : std::min(kLargestBlock, valueBlockSize * 2);
    valueBlockSize = std::max(next, count);
    valueBlocks.emplace_back(new Value[valueBlockSize]);
    valueBlockUsed = 0;
  }
  Value* block = valueBlocks.back().get() + valueBlockUsed;
  valueBlockUsed += count;
  return block;
}

SavedGraph::Value& SavedGraph::AddElement(PreservedData& data) {
  if (data.count == data.capacity) {
    // Moved to a larger place; the old one is left in its block. Values are plain, and
    // none is pointed at while its record is stored.
    const std::uint32_t capacity = std::max<std::uint32_t>(4, data.capacity * 2);
    Value* elements = NewValues(capacity);
    std::copy(data.elements, data.elements + data.count, elements);
    data.elements = elements;
    data.capacity = capacity;
  }
  return data.elements[data.count++];
}

void SavedGraph::ReserveElements(PreservedData& data, std::size_t count) {
  if (count <= data.capacity || count > UINT32_MAX) return;
  Value* elements = NewValues(count);
  std::copy(data.elements, data.elements + data.count, elements);
  data.elements = elements;
  data.capacity = static_cast<std::uint32_t>(count);
}

void SavedGraph::SetBytes(Value& value, const void* bytes, std::size_t count) {
  value.kind = Value::Kind::kBytes;
  if (count <= sizeof value.small) {
    value.byteCount = static_cast<unsigned char>(count);
    std::memcpy(value.small, bytes, count);
    return;
  }
  value.byteCount = Value::kLargeBytes;
  value.large = &largeBytes.emplace_back(static_cast<const char*>(bytes), count);
}

const char* SavedGraph::BytesOf(const Value& value) {
  return value.byteCount == Value::kLargeBytes ? value.large->data() : value.small;
}

std::size_t SavedGraph::ByteCount(const Value& value) {
  return value.byteCount == Value::kLargeBytes ? value.large->size() : value.byteCount;
}

const std::string* SavedGraph::NewDeclaration(std::string declaration) {
  return &declarations.emplace_back(std::move(declaration));
}

const SavedGraph::Delegate* SavedGraph::NewDelegate(Node* node, const std::string* declaration) {
  return &delegates.emplace_back(Delegate{node, declaration});
}

void SavedGraph::Hold(void* object, asITypeInfo* type) {
  AddRefObject(engine, object, type);
  heldObjects.emplace_back(object, type);
}

void SavedGraph::Hold(asIScriptFunction* function) {
  function->AddRef();
  heldFunctions.push_back(function);
}

}  // namespace reload_state
