#pragma once
// Statements written to break whatever script code runs them, each with the script
// exception it must raise instead. Every statement relies on kFaultSupport.

#include <ostream>

namespace hostile {

struct Fault {
  const char* name;
  const char* statement;
  const char* exception;
};

inline void PrintTo(const Fault& fault, std::ostream* os) { *os << fault.name; }

// Declarations the statements use; a module that runs them carries this text.
constexpr const char* kFaultSupport =
    "class Victim { int n; }\n"
    "int Down(int n) { return Down(n + 1) + 1; }\n";

constexpr Fault kFaults[] = {
    {"NullHandle", "Victim@ nothing; nothing.n = 1;", "Null pointer access"},
    // Without a bound on the call stack this would grow slower and slower for ever.
    {"Recursion", "Down(0);", "Stack overflow"},
    {"IndexOutOfRange", "array<int> three(3); three[3] = 1;", "Index out of bounds"},
    {"DivisionByZero", "int zero = 0; zero = 1 / zero;", "Divide by zero"},
    // The processor traps on this one as it does on a zero divisor.
    {"DivisionOverflow", "int low = -2147483648; int minus = -1; low = low % minus;",
     "Overflow in integer division"},
    {"HugeResize", "array<int> huge; huge.resize(0xFFFFFFFF);", "Too large array size"},
    {"MissingDictionaryKey", "dictionary d; const dictionary@ c = d; int n = int(c['none']);",
     "Invalid access to non-existing value"},
    // A native function that throws: the resource manager's failed load.
    {"NativeException", "Resources::GetSoundBuffer(\"missing.wav\");",
     "Failed to load missing.wav"},
};

}  // namespace hostile
