#pragma once
// Small text helpers that several layers need.

#include <string>

bool EndsWith(const std::string& text, const std::string& suffix);
