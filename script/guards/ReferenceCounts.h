#pragma once
// The script library's reference counter, without its bound.
//
// Debian's build keeps the library's internal assertions, and its counter asserts that a
// count is below a million whenever it is read, set, raised or lowered. A script class
// holds one reference per live instance, and an object one per handle to it, so a state
// of a million objects of one class (or a million handles to one object) stopped the
// program: the 1,000,001st instance could not be made, and at a million exactly none
// could be freed and no module discarded. The counter is a 32-bit count; the bound is
// only the library's guess at memory gone bad. This file defines the counter's methods
// as the library does minus the assertion: the program's own definitions come before
// the shared library's, and the library reaches its counter only through them.

// Does nothing: the host calls it so that the definitions are linked into every program
// that starts an engine.
void LinkUnboundedReferenceCounts();

// True when the library's calls reach the definitions here (a program linked with the
// shared library; tests).
bool ReferenceCountsUnbounded();
