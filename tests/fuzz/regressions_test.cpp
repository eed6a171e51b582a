// Every input a fuzz run ever kept, replayed through its target: fuzz/regressions/<target>/.
// An input listed in fuzz/regressions/UNFIXED still fails: it is instantiated as
// DISABLED_Unfixed and skipped until its fault is fixed and the line is taken out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/FuzzTargets.h"

namespace {

namespace fs = std::filesystem;

using Target = int (*)(const std::uint8_t*, std::size_t);

const std::map<std::string, Target>& Targets() {
  static const std::map<std::string, Target> targets = {
      {"level_parse", &fuzz::FuzzLevelParse},
      {"level_source", &fuzz::FuzzLevelSource},
      {"script_reload", &fuzz::FuzzScriptReload},
  };
  return targets;
}

const fs::path kRegressions = fs::path(TEST_SOURCE_DIR) / ".." / "fuzz" / "regressions";

struct KeptInput {
  std::string target;  // the folder's name
  fs::path path;
  bool unfixed;
};

// "target/file" per line; '#' starts a comment.
std::set<std::string> UnfixedInputs() {
  std::set<std::string> unfixed;
  std::ifstream list(kRegressions / "UNFIXED");
  for (std::string line; std::getline(list, line);) {
    std::istringstream words(line.substr(0, line.find('#')));
    std::string entry;
    if (words >> entry) unfixed.insert(entry);
  }
  return unfixed;
}

std::vector<KeptInput> AllKeptInputs() {
  std::vector<KeptInput> inputs;
  std::error_code error;
  if (!fs::is_directory(kRegressions, error)) return inputs;
  const std::set<std::string> unfixed = UnfixedInputs();
  for (const fs::directory_entry& folder : fs::directory_iterator(kRegressions)) {
    if (!folder.is_directory()) continue;
    for (const fs::directory_entry& file : fs::directory_iterator(folder.path())) {
      const std::string name = file.path().filename().string();
      if (!file.is_regular_file() || name.front() == '.') continue;
      const std::string target = folder.path().filename().string();
      inputs.push_back({target, file.path(), unfixed.count(target + "/" + name) != 0});
    }
  }
  std::sort(inputs.begin(), inputs.end(),
            [](const KeptInput& a, const KeptInput& b) { return a.path < b.path; });
  return inputs;
}

std::vector<KeptInput> KeptInputs(bool unfixed) {
  std::vector<KeptInput> inputs = AllKeptInputs();
  inputs.erase(std::remove_if(inputs.begin(), inputs.end(),
                              [unfixed](const KeptInput& i) { return i.unfixed != unfixed; }),
               inputs.end());
  return inputs;
}

std::string TestName(const ::testing::TestParamInfo<KeptInput>& info) {
  std::string name = info.param.target + "_" + info.param.path.filename().string();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

// Test listings show the parameter: the kept file, not the object's bytes.
void PrintTo(const KeptInput& input, std::ostream* out) {
  *out << input.target << "/" << input.path.filename().string();
}

class FuzzRegression : public ::testing::TestWithParam<KeptInput> {};

TEST_P(FuzzRegression, RunsClean) {
  const KeptInput& input = GetParam();
  const auto target = Targets().find(input.target);
  ASSERT_NE(target, Targets().end()) << "no fuzz target named " << input.target;
  std::ifstream file(input.path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
  // A crash ends the test process; an input the target now refuses no longer tests anything.
  EXPECT_EQ(target->second(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0)
      << input.path << " is refused by its target";
}

INSTANTIATE_TEST_SUITE_P(Kept, FuzzRegression, ::testing::ValuesIn(KeptInputs(false)), TestName);
INSTANTIATE_TEST_SUITE_P(DISABLED_Unfixed, FuzzRegression, ::testing::ValuesIn(KeptInputs(true)),
                         TestName);
// No input kept yet is a clean record, not a mistake.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FuzzRegression);

}  // namespace
