#include "script_api/Random.h"

#include <chrono>
#include <random>
#include <stdexcept>
#include <string>

#include "script_api/Namespace.h"

using namespace AngelScript;

namespace {

std::mt19937& Generator() {
  static std::mt19937 generator(
      static_cast<std::uint32_t>(std::chrono::system_clock::now().time_since_epoch().count() ^
                                 std::chrono::steady_clock::now().time_since_epoch().count()));
  return generator;
}

std::uint32_t Next() { return static_cast<std::uint32_t>(Generator()()); }

}  // namespace

namespace random_numbers {

void Seed(std::uint32_t seed) { Generator().seed(seed); }

int Int(int min, int max) {
  if (min > max)
    throw std::invalid_argument("Random::Int: min (" + std::to_string(min) +
                                ") is greater than max (" + std::to_string(max) + ")");
  constexpr std::uint64_t kValues = std::uint64_t(1) << 32;
  const std::uint64_t span = static_cast<std::uint64_t>(std::int64_t(max) - min) + 1;
  // Draws past the last whole multiple of the span are thrown back, so that every value
  // is equally likely (a plain remainder favours the low ones).
  const std::uint64_t limit = kValues - kValues % span;
  std::uint64_t draw = Next();
  while (draw >= limit) draw = Next();
  return static_cast<int>(std::int64_t(min) + static_cast<std::int64_t>(draw % span));
}

// The top 24 bits: every value a multiple of 2^-24, exact in a float, and never 1.
float Float() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }

}  // namespace random_numbers

void RegisterRandomApi(asIScriptEngine* e) {
  NamespaceGuard ns(e, "Random");
  e->RegisterGlobalFunction("void Seed(uint seed)", asFUNCTION(random_numbers::Seed), asCALL_CDECL);
  e->RegisterGlobalFunction("int Int(int min, int max)", asFUNCTION(random_numbers::Int),
                            asCALL_CDECL);
  e->RegisterGlobalFunction("float Float()", asFUNCTION(random_numbers::Float), asCALL_CDECL);
}
