#pragma once
// State preservation of resource handles held by scripts across a reload.

#include "script/reload/ReloadTracker.h"

// One factory for the four handle types, which share their layout and copy
// rules: a handle is saved by copying it (the copy holds its own count), put
// back by assignment, and the saved copy is then destroyed.
ReloadTracker::PreserverFactory ResourceHandlePreserver();
