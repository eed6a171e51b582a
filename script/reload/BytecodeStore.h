#pragma once
// An in-memory byte stream: a build's compiled bytecode is written into it and read
// back into the module that replaces the old one.

#include <angelscript.h>

#include <cstddef>
#include <vector>

class BytecodeStore : public AngelScript::asIBinaryStream {
 public:
  // Copies the next `size` bytes; fails (negative) and copies nothing when fewer are
  // left, so a store that received nothing makes loading fail cleanly.
  int Read(void* destination, AngelScript::asUINT size) override;
  int Write(const void* source, AngelScript::asUINT size) override;

  std::size_t Size() const { return data.size(); }

 private:
  std::vector<unsigned char> data;
  std::size_t readPosition = 0;
};

// Whether moving the module as bytecode would change what it computes. The library writes
// a 64-bit constant whose bits are 0x8000000000000000 (the smallest int64, 2^63 as uint64,
// -0.0 as double) as a negative zero, which reads back as 0.
// `highestId` is the highest function id any scan has seen, kept by the caller between
// scans: ids up to it are all looked at, whatever the gaps between them.
bool LosesConstantsInBytecode(AngelScript::asIScriptModule* module, int& highestId);
