#include "support/StatementClock.h"

#include <atomic>
#include <chrono>

namespace {

// Only differences between readings count, so one clock serves every budget in the test.
std::atomic<TimeBudget::Clock::rep> milliseconds{0};

TimeBudget::Clock::time_point Read() {
  return TimeBudget::Clock::time_point(std::chrono::milliseconds(++milliseconds));
}

}  // namespace

void CountStatements(TimeBudget& budget) { budget.SetClock(&Read); }
