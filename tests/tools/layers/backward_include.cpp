// Built against the lowest script layer alone: the include of a higher layer must fail to
// build (test layers.build_refuses_backward_include).
#include "game/Level.h"
