#include "script_api/MathTypes.h"

using namespace AngelScript;

namespace {
// PI2 is a half turn's half (pi / 2), not a full turn.
const float kPi = 3.14159265358979323846f;
const float kPi2 = kPi / 2.0f;
const float kRad2Deg = 180.0f / kPi;
const float kDeg2Rad = kPi / 180.0f;
}  // namespace

void RegisterMathTypes(asIScriptEngine* e) {
  // Read-only for scripts; the engine's interface takes a non-const address.
  e->RegisterGlobalProperty("const float PI", const_cast<float*>(&kPi));
  e->RegisterGlobalProperty("const float PI2", const_cast<float*>(&kPi2));
  e->RegisterGlobalProperty("const float RAD2DEG", const_cast<float*>(&kRad2Deg));
  e->RegisterGlobalProperty("const float DEG2RAD", const_cast<float*>(&kDeg2Rad));
}
