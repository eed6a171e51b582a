// Timespan, Timestamp and the Time namespace: the native time values seen from scripts.
#include "script_api/Time.h"

#include <cstdint>
#include <ctime>
#include <new>
#include <string>

#include "base/Log.h"
#include "base/Time.h"
#include "script/host/ScriptManager.h"
#include "script/reload/Preservers.h"
#include "script_api/Namespace.h"

using namespace AngelScript;

namespace {

// Overflow is not checked, but it must not be undefined: the counts wrap in two's
// complement, as the processor's own arithmetic does.
std::int64_t WrappingAdd(std::int64_t a, std::int64_t b) {
  // Unsigned arithmetic is modulo 2^64, so INT64_MAX + 1 comes back as INT64_MIN, where signed
  // addition would be undefined.
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}
// The low 64 bits of a product are the same for signed and unsigned factors, so negative values
// come out right: -3 times 1000000 gives -3000000.
std::int64_t WrappingMul(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}
// Truncates toward zero; out of range (or NaN) gives what the processor gives, INT64_MIN.
std::int64_t Truncate(float value) {
  // Both bounds are powers of two that a float holds exactly. The upper one is excluded because
  // 2^63 is one more than INT64_MAX. Comparisons with NaN are false, so the negated test catches
  // it too, before a cast that would be undefined.
  if (!(value >= -9223372036854775808.0f && value < 9223372036854775808.0f)) return INT64_MIN;
  return static_cast<std::int64_t>(value);
}

// Compares instead of subtracting, since a difference of two counts can overflow, or lose its sign
// when narrowed to int.
int Compare(std::int64_t a, std::int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

void ConstructStamp(Timestamp* memory) { new (memory) Timestamp(); }
void DestructStamp(Timestamp*) {}
Timestamp& AssignStamp(Timestamp& self, const Timestamp& other) { return self = other; }
Timestamp AddSpan(const Timestamp& self, const Timespan& span) {
  return Timestamp(Timespan(WrappingAdd(self.time_since_epoch().count(), span.count())));
}
// Adds the other stamp's count times -1, which keeps the wrapping rule: 5 s minus 7 s gives a span
// of -2 s, and INT64_MIN negates to itself.
Timespan SubStamp(const Timestamp& self, const Timestamp& other) {
  return Timespan(WrappingAdd(self.time_since_epoch().count(),
                              WrappingMul(other.time_since_epoch().count(), -1)));
}
int CompareStamps(const Timestamp& self, const Timestamp& other) {
  return Compare(self.time_since_epoch().count(), other.time_since_epoch().count());
}
std::string StampText(const Timestamp& self) { return ToString(self); }

// Left open for the default span; zero is what a script author expects of a fresh value.
void ConstructSpan(Timespan* memory) { new (memory) Timespan(0); }
void DestructSpan(Timespan*) {}
Timespan& AssignSpan(Timespan& self, const Timespan& other) { return self = other; }
int CompareSpans(const Timespan& self, const Timespan& other) {
  return Compare(self.count(), other.count());
}
std::int64_t Count(const Timespan& self) { return self.count(); }
// Integer division drops the fraction toward zero: 1999999 ns is 1 ms and -1999999 ns is -1 ms.
std::int64_t WholeMilliseconds(const Timespan& self) { return self.count() / 1000000; }
// A float carries about seven significant digits, so long spans lose their fine part: near 100000
// s neighbouring values lie almost 8 ms apart. Count gives the exact value.
float Seconds(const Timespan& self) { return static_cast<float>(self.count()) / 1000000000.0f; }
std::string SpanText(const Timespan& self) { return ToString(self); }

Timestamp ClockNow() { return Now(); }
Timespan SinceStart() { return Now() - Anchor().stamp; }

// A local calendar time on the monotonic clock, through the anchor. The C library decides
// whether daylight saving time applies to it.
Timestamp At(unsigned year, unsigned mon, unsigned day, unsigned h, unsigned m, unsigned s) {
  std::tm local{};
  local.tm_sec = static_cast<int>(s);
  local.tm_min = static_cast<int>(m);
  local.tm_hour = static_cast<int>(h);
  local.tm_mday = static_cast<int>(day);
  // The month counts from 0 and the year from 1900: March 2024 is stored as tm_mon 2 and tm_year
  // 124. Month 0 wraps to -1, which mktime normalises to December of the year before.
  local.tm_mon = static_cast<int>(mon - 1u);
  local.tm_year = static_cast<int>(year - 1900u);
  local.tm_isdst = -1;
  const Timestamp stamp = FromUnixSeconds(std::mktime(&local));
  Log::Out() << stamp << std::endl;
  return stamp;
}
Timespan MakeNanoseconds(std::int64_t count) { return Timespan(count); }
// Wraps rather than fails past about 9.2e12 milliseconds, which is some 292 years.
Timespan MakeMilliseconds(std::int64_t count) { return Timespan(WrappingMul(count, 1000000)); }
// The multiplication is done in float: 1.5 gives 1500000000 ns, while NaN or anything from about
// 9.2e9 seconds up ends as INT64_MIN.
Timespan MakeSeconds(float seconds) { return Timespan(Truncate(seconds * 1000000000.0f)); }

}  // namespace

#define OBJFIRST(f) asFUNCTION(f), asCALL_CDECL_OBJFIRST

void RegisterTimeApi(asIScriptEngine* e) {
  // Both types first: each one's methods name the other.
  e->RegisterObjectType(
      "Timestamp", sizeof(Timestamp),
      asOBJ_VALUE | asOBJ_POD | asGetTypeTraits<Timestamp>() | asOBJ_APP_CLASS_ALLINTS);
  // ALLINTS tells the engine that the class holds only integers, which on 64-bit Linux decides the
  // registers that carry a small value returned by native code.
  e->RegisterObjectType(
      "Timespan", sizeof(Timespan),
      asOBJ_VALUE | asOBJ_POD | asGetTypeTraits<Timespan>() | asOBJ_APP_CLASS_ALLINTS);

  e->RegisterObjectBehaviour("Timestamp", asBEHAVE_CONSTRUCT, "void f()",
                             asFUNCTION(ConstructStamp), asCALL_CDECL_OBJLAST);
  e->RegisterObjectBehaviour("Timestamp", asBEHAVE_DESTRUCT, "void f()", asFUNCTION(DestructStamp),
                             asCALL_CDECL_OBJLAST);
  e->RegisterObjectMethod("Timestamp", "Timestamp& opAssign(const Timestamp&in)",
                          OBJFIRST(AssignStamp));
  e->RegisterObjectMethod("Timestamp", "Timestamp opAdd(const Timespan&in) const",
                          OBJFIRST(AddSpan));
  e->RegisterObjectMethod("Timestamp", "Timespan opSub(const Timestamp&in) const",
                          OBJFIRST(SubStamp));
  // Gives scripts the ordering operators, and == and != as well, since no opEquals is registered.
  e->RegisterObjectMethod("Timestamp", "int opCmp(const Timestamp&in) const",
                          OBJFIRST(CompareStamps));
  e->RegisterObjectMethod("Timestamp", "string opConv() const", OBJFIRST(StampText));
  e->RegisterObjectMethod("Timestamp", "string ToString() const", OBJFIRST(StampText));

  e->RegisterObjectBehaviour("Timespan", asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(ConstructSpan),
                             asCALL_CDECL_OBJLAST);
  e->RegisterObjectBehaviour("Timespan", asBEHAVE_DESTRUCT, "void f()", asFUNCTION(DestructSpan),
                             asCALL_CDECL_OBJLAST);
  e->RegisterObjectMethod("Timespan", "Timespan& opAssign(const Timespan&in)",
                          OBJFIRST(AssignSpan));
  e->RegisterObjectMethod("Timespan", "int opCmp(const Timespan&in) const", OBJFIRST(CompareSpans));
  e->RegisterObjectMethod("Timespan", "int64 get_Count() const", OBJFIRST(Count));
  e->RegisterObjectMethod("Timespan", "int64 get_Nanoseconds() const", OBJFIRST(Count));
  e->RegisterObjectMethod("Timespan", "int64 get_Milliseconds() const",
                          OBJFIRST(WholeMilliseconds));
  e->RegisterObjectMethod("Timespan", "float get_Seconds() const", OBJFIRST(Seconds));
  e->RegisterObjectMethod("Timespan", "string opConv() const", OBJFIRST(SpanText));
  e->RegisterObjectMethod("Timespan", "string ToString() const", OBJFIRST(SpanText));

  // From here on names land in the Time namespace. The two types were registered before the guard
  // and stay global, hence the leading :: in the declarations below.
  NamespaceGuard ns(e, "Time");
  e->RegisterGlobalFunction("::Timestamp get_Now()", asFUNCTION(ClockNow), asCALL_CDECL);
  e->RegisterGlobalFunction("::Timespan get_Total()", asFUNCTION(SinceStart), asCALL_CDECL);
  e->RegisterGlobalFunction(
      "::Timestamp At(uint year, uint mon, uint day, uint h = 0, uint m = 0, uint s = 0)",
      asFUNCTION(At), asCALL_CDECL);
  e->RegisterGlobalFunction("::Timespan Nanoseconds(int64)", asFUNCTION(MakeNanoseconds),
                            asCALL_CDECL);
  e->RegisterGlobalFunction("::Timespan Milliseconds(int64)", asFUNCTION(MakeMilliseconds),
                            asCALL_CDECL);
  e->RegisterGlobalFunction("::Timespan Seconds(float)", asFUNCTION(MakeSeconds), asCALL_CDECL);
}

// The preserved names must match those that RegisterTimeApi registers. Both types are plain
// values, so a simple copy is enough to carry one across a reload.
void AddTimeExtension(ScriptManager& scripts) {
  scripts.AddExtension("Time", &RegisterTimeApi);
  scripts.Tracker().AddPreservedType("Timestamp", [] { return new CSimpleType<Timestamp>(); });
  scripts.Tracker().AddPreservedType("Timespan", [] { return new CSimpleType<Timespan>(); });
}
