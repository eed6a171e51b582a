#include "script/guards/ReferenceCounts.h"

#include <angelscript.h>
#include <dlfcn.h>

#include <cstring>

namespace AngelScript {

// The library's own declaration (as_atomic.h of 2.35.1, built with atomics: one
// 32-bit value, no lock). Its methods are not inlined into the library: each call goes
// through the symbol, which the program's definition below takes over.
class asCAtomic {
 public:
  asCAtomic();
  asDWORD get() const;
  void set(asDWORD val);
  asDWORD atomicInc();
  asDWORD atomicDec();

 protected:
  asDWORD value;
};

asCAtomic::asCAtomic() { value = 0; }
asDWORD asCAtomic::get() const { return __atomic_load_n(&value, __ATOMIC_RELAXED); }
void asCAtomic::set(asDWORD val) { __atomic_store_n(&value, val, __ATOMIC_RELAXED); }
asDWORD asCAtomic::atomicInc() { return __atomic_add_fetch(&value, 1, __ATOMIC_SEQ_CST); }
asDWORD asCAtomic::atomicDec() { return __atomic_sub_fetch(&value, 1, __ATOMIC_SEQ_CST); }

}  // namespace AngelScript

void LinkUnboundedReferenceCounts() {}

bool ReferenceCountsUnbounded() {
  // Where the name the library calls through leads: to this program, not the library.
  void* reached = dlsym(RTLD_DEFAULT, "_ZN11AngelScript9asCAtomic9atomicIncEv");
  Dl_info found{};
  if (!reached || !dladdr(reached, &found) || !found.dli_fname) return false;
  Dl_info own{};
  if (!dladdr(reinterpret_cast<void*>(&ReferenceCountsUnbounded), &own) || !own.dli_fname)
    return false;
  return std::strcmp(found.dli_fname, own.dli_fname) == 0;
}
