/*
 * Looks up typed bits in a table of named actions that set a robot's target speed or heading;
 * Robot::Update then eases toward those targets. Bits match as exact strings, so "0" and "00" are
 * different commands.
 */
#include "game/Program.h"

#include "base/Log.h"
#include "game/Robot.h"

namespace {

constexpr float kQuarterTurn = 1.5707964f;
const std::string kNop = "NOP";
const std::string kNone;

}  // namespace

Program::Program(std::string given) : name(std::move(given)) {}
Program::~Program() = default;

// Returns a reference into the table or to a file-level constant, so no temporary is involved;
// replacing the command changes the string a caller still refers to.
const std::string& Program::CommandName(const std::string& bits) const {
  const auto entry = commands.find(bits);
  if (entry != commands.end()) return entry->second.name;
  return bits.empty() ? kNone : kNop;
}

const std::string& Program::Name() const { return name; }

bool Program::Execute(const std::string& bits, Robot& robot) {
  const auto entry = commands.find(bits);
  if (entry == commands.end()) return false;
  // A command with an empty action does nothing but still counts as executed.
  if (entry->second.action) entry->second.action(robot);
  return true;
}

void Program::AddCommand(const std::string& bits, const std::string& commandName, Action action) {
  Command& command = commands[bits];
  command.name = commandName;
  command.action = std::move(action);
}

BaseProgram::BaseProgram() : Program("BaseProgramming") {
  AddCommand("0", "STOP", [](Robot& r) { r.targetSpeed = 0.0f; });
  AddCommand("1", "FULL_FORWARD", [](Robot& r) { r.targetSpeed = 1.0f; });
  AddCommand("00", "SLOW_FORWARD", [](Robot& r) { r.targetSpeed = 0.5f; });
  // Turns add to the target, so two quick "10" commands ask for a half turn, whereas the speed
  // commands overwrite each other.
  AddCommand("01", "TURN_LEFT", [](Robot& r) { r.targetHeading -= kQuarterTurn; });
  AddCommand("10", "TURN_RIGHT", [](Robot& r) { r.targetHeading += kQuarterTurn; });
  AddCommand("11", "BACK_THAT_ASS_UP", [](Robot& r) { r.targetSpeed = -0.5f; });
}

std::unique_ptr<Program> CreateProgram(const std::string& name) {
  if (name != "BaseProgramming") Log::Out() << "Unknown programming " << name << std::endl;
  return std::make_unique<BaseProgram>();
}
