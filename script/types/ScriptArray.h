#pragma once
// The script array type, "array<T>" (and "T[]" when it is the default array), registered
// by the host on the SDK's CScriptArray class: the same declarations, flags and meaning
// as the SDK's RegisterScriptArray, so every native user of CScriptArray is unaffected,
// but without its faults that no script exception or time budget can stop:
//  - range arguments (removeRange, sortAsc/sortDesc with a range) are checked in 64 bits,
//    so a start and count that wrap around in 32 bits no longer reach past the buffer;
//  - while an array is sorted or searched (sort*, find, opEquals), a script callback
//    (opCmp, opEquals, a sort predicate) cannot resize, refill or reorder it: the change
//    raises "Cannot change an array while it is sorted or searched" in the callback, and
//    again in the caller once the operation has ended. The array, and a handle array's
//    elements, stay alive meanwhile; a handle a callback stores into an array being
//    sorted is overwritten by the sorted result;
//  - a factory that raised "Too large array size" frees its object and returns null, so
//    the script's try/catch can handle it.

#include <angelscript.h>

// Registers array<T>; with `defaultArray` it is also the default array type (T[]).
// Throws std::runtime_error if the engine refuses a declaration.
void RegisterArray(AngelScript::asIScriptEngine* engine, bool defaultArray);
