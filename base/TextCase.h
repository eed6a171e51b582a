#pragma once
// Small text helpers that several layers need.

#include <string>

// The text with ASCII letters in lower case: the form the script host keeps module
// names in, and level files' embedded names are matched by.
std::string ToLower(std::string text);
bool EndsWith(const std::string& text, const std::string& suffix);
