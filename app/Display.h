#pragma once
// Whether a window can be opened at all. The window library ends the program with an
// abort when it cannot reach the X server, before anything could report it cleanly.

// True when the X server named by the environment answers, or when that cannot be asked
// (the X library is not there to ask with).
bool DisplayAvailable();
