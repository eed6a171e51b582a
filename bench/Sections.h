#pragma once
// The benchmark sections; each returns its rows of the table.

#include <string>
#include <vector>

#include "bench/Bench.h"

// CallHook against a bare call loop; a reload against a plain build (no window).
std::vector<bench::Row> ScriptRows();
// Reloads and quitting as the live state grows, in several shapes; the real game's
// quit in a window.
std::vector<bench::Row> StateRows();
// Reloads and quitting with states of a million objects, and the resident size they
// take against the state's own (no window; each in a process of its own).
std::vector<bench::Row> LargeStateRows();
// The measurement of one of those processes: prints its figures; the exit status.
int MeasureLargeState(const std::string& shape, int count);
// A saved script to the first frame that runs it, through the real watcher and loop.
std::vector<bench::Row> LatencyRows();
// The game state's frame against a bare loop of the same draw calls.
std::vector<bench::Row> FrameRows();
// Resident size over 1000 reloads and over ten minutes of simulated play.
std::vector<bench::Row> MemoryRows();
// The error panel's frame under a flood of faults, against one fault repeating.
std::vector<bench::Row> PanelRows();
// `--check` of the content folder, against an absolute limit.
std::vector<bench::Row> CheckRows();
