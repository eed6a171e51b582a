/*
 * Passes Run the arguments after the program name; its result is the exit code.
 */
#include <iostream>
#include <string>
#include <vector>

#include "tools/soundtool/Synth.h"

int main(int argc, char** argv) {
  return soundtool::Run(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
