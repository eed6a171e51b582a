#pragma once
// The beat and the keys typed toward it, as rules over timestamps: when the beat falls,
// which keys make its command, when a single late key waits for a second one, how long
// the flash lasts, and how a pause shifts all of it. It plays, runs and draws nothing:
// the game state asks it and acts on the answers.

#include <string>

#include "base/Time.h"

class BeatRules {
 public:
  // The lengths of the one-second beat; a beat of another period scales them with it, so
  // that a shorter beat plays the same, only faster.
  static constexpr Timespan kDefaultPeriod{1000000000};
  // A single key typed this close before the beat may be the first of two.
  static constexpr Timespan kLateWindow{250000000};
  // How long past the beat such a key waits for its second one.
  static constexpr Timespan kGrace{200000000};
  // How long the beat's flash lasts.
  static constexpr Timespan kFlash{200000000};

  // The first beat falls on the first step at or after `start`, with nothing typed
  // toward it. Throws std::invalid_argument for a period that is not positive.
  explicit BeatRules(Timestamp start, Timespan period = kDefaultPeriod);

  // Takes effect from the next beat on; the windows scale with it. Same refusal.
  void SetPeriod(Timespan period);
  Timespan Period() const { return period; }
  Timespan LateWindow() const { return lateWindow; }
  Timespan Grace() const { return grace; }

  // A key typed at `now`, collected toward the next command; false, and not collected,
  // while paused.
  bool Key(char key, Timestamp now);
  const std::string& Keys() const { return keys; }
  // What was typed goes, and a waiting key with it (a level won, ended or started afresh).
  void Drop();

  // What a fixed step at `now` brings. Ask again until it brings nothing, acting on each
  // answer first: what a command's hook does (keys typed, a pause, a restart) then counts
  // for the rest of the step, as it would have had the command run on its own.
  struct Due {
    bool command = false;  // run a command of TakeKeys() now
    bool beat = false;     // the beat fell (after that command, when both are set)
    explicit operator bool() const { return command || beat; }
  };
  // `canHold`: a late key may wait for its second one (there is a program to run it).
  Due Next(Timestamp now, bool canHold);
  // The keys of the command that is due: the input is empty afterwards.
  std::string TakeKeys();

  // Paused, nothing falls, keys are not collected and the flash stands still; on resuming
  // every time the rules keep moves on by the pause, so each keeps what it had left.
  void SetPaused(bool paused, Timestamp now);
  bool Paused() const { return paused; }

  // A single late key waits for a second one past the beat.
  bool Held() const { return held; }
  // The part of the period gone by: 0 at a beat, 1 at the next (more while it is late).
  float Progress(Timestamp now) const;
  // What is left of the last beat's flash, from 1 as it falls down to 0.
  float Flash(Timestamp now) const;
  // The flashing beat held its key rather than run it.
  bool FlashHeld() const { return flashHeld; }

 private:
  // `now`, or the moment of the pause while paused.
  Timestamp At(Timestamp now) const { return paused ? pausedAt : now; }

  Timespan period;
  Timespan lateWindow;
  Timespan grace;
  Timespan flash;
  std::string keys;
  Timestamp lastKey;
  Timestamp nextBeat;
  Timestamp heldUntil;
  Timestamp beatAt;  // when the last beat fell
  Timestamp pausedAt;
  bool beaten = false;  // a beat has fallen
  bool held = false;
  bool flashHeld = false;
  bool paused = false;
};
