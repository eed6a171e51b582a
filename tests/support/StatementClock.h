#pragma once
// A clock for the time budget of script calls that moves one millisecond each time the
// budget reads it and stands still otherwise. The budget reads its clock once every few
// thousand statements, so on this clock a call is stopped after a fixed count of its
// statements (about four million for the budget of one second) however slow or busy the
// machine is. For tests whose script code must end by itself: a loaded machine cannot turn
// the end they expect into a stop by the budget, and code that no longer ends is still
// stopped instead of hanging the test.

#include "script/calls/TimeBudget.h"

// Sets the clock of `budget` to the statement clock.
void CountStatements(TimeBudget& budget);
