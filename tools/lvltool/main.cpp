/*
 * Hands the words after the program name to Run and returns its status.
 */
#include <iostream>
#include <string>
#include <vector>

#include "tools/lvltool/LevelTool.h"

int main(int argc, char** argv) {
  return lvltool::Run(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
