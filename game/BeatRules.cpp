#include "game/BeatRules.h"

#include <stdexcept>

namespace {

float Share(Timespan part, Timespan whole) {
  return static_cast<float>(static_cast<double>(part.count()) / static_cast<double>(whole.count()));
}

}  // namespace

BeatRules::BeatRules(Timestamp start, Timespan beatPeriod) : nextBeat(start) {
  SetPeriod(beatPeriod);
}

void BeatRules::SetPeriod(Timespan beatPeriod) {
  if (beatPeriod <= Timespan::zero())
    throw std::invalid_argument("the beat's period must be longer than zero");
  period = beatPeriod;
  // In double: a long period times a window overflows 64-bit nanoseconds.
  const double factor =
      static_cast<double>(period.count()) / static_cast<double>(kDefaultPeriod.count());
  const auto scaled = [factor](Timespan span) {
    return Timespan(static_cast<Timespan::rep>(static_cast<double>(span.count()) * factor));
  };
  lateWindow = scaled(kLateWindow);
  grace = scaled(kGrace);
  flash = scaled(kFlash);
}

bool BeatRules::Key(char key, Timestamp now) {
  if (paused) return false;
  keys += key;
  lastKey = now;
  return true;
}

void BeatRules::Drop() {
  keys.clear();
  held = false;
}

BeatRules::Due BeatRules::Next(Timestamp now, bool canHold) {
  Due due;
  if (paused) return due;
  // A second key joined the held one, or its grace is over.
  if (held && (keys.size() >= 2 || now >= heldUntil)) {
    held = false;
    due.command = true;
    return due;
  }
  if (now < nextBeat) return due;
  // A hold the beat caught up with ends first. The grace, a fifth of the beat, ends
  // before the next beat falls; this keeps a hold from ever spanning two beats.
  if (held) {
    held = false;
    due.command = true;
    return due;
  }
  // A single key typed just before the beat may be the first of two: wait for the second
  // a little, rather than split the command. The first beat falls at once: nothing was
  // typed toward it.
  const bool late = beaten && keys.size() == 1 && nextBeat - lastKey <= lateWindow;
  beaten = true;
  // A beat found late (a long frame) may have no grace left to wait.
  if (late && canHold && now < nextBeat + grace) {
    held = true;
    heldUntil = nextBeat + grace;
  }
  flashHeld = held;
  beatAt = now;
  nextBeat = now + period;
  due.command = !held;
  due.beat = true;
  return due;
}

std::string BeatRules::TakeKeys() {
  std::string taken;
  taken.swap(keys);
  return taken;
}

void BeatRules::SetPaused(bool pause, Timestamp now) {
  if (pause == paused) return;
  if (pause) {
    pausedAt = now;
  } else {
    // The beat resumes with as much of its period left as it had.
    const Timespan stood = now - pausedAt;
    nextBeat += stood;
    heldUntil += stood;
    lastKey += stood;
    beatAt += stood;
  }
  paused = pause;
}

float BeatRules::Progress(Timestamp now) const { return 1.0f - Share(nextBeat - At(now), period); }

float BeatRules::Flash(Timestamp now) const {
  if (!beaten) return 0.0f;
  const float left = 1.0f - Share(At(now) - beatAt, flash);
  return left < 0.0f ? 0.0f : left > 1.0f ? 1.0f : left;
}
