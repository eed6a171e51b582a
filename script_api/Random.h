#pragma once
#include <angelscript.h>

#include <cstdint>

// The "Random" namespace: Seed(uint), Int(min, max) with both ends included, Float() in
// [0, 1). One generator for the whole game (std::mt19937, whose output the standard
// fixes), seeded from the clock until a script seeds it; the mapping to ranges is the
// game's own, so one seed gives the same numbers with every standard library.
void RegisterRandomApi(AngelScript::asIScriptEngine* engine);

namespace random_numbers {
void Seed(std::uint32_t seed);
// Throws std::invalid_argument when min > max.
int Int(int min, int max);
float Float();
}  // namespace random_numbers
