/*
 * Checks how strings of 0 and 1 map to robot commands. CommandName looks up the label for a
 * string, while Execute applies the command to the Robot passed in and reports whether the string
 * was known. The commands change only the robot's targets, so a bare Robot is enough, with no
 * board or level.
 */
#include "game/Program.h"

#include <gtest/gtest.h>

#include "game/Robot.h"

namespace {

TEST(Program, NamesTheSixCommandsAndNothingElse) {
  BaseProgram program;
  // Keys are matched as text, not as numbers: "0" and "00" are different commands, and "000" is
  // none. An unknown string reads as NOP, but an empty one gives an empty name.
  const std::pair<const char*, const char*> table[] = {
      {"0", "STOP"},       {"1", "FULL_FORWARD"}, {"00", "SLOW_FORWARD"},
      {"01", "TURN_LEFT"}, {"10", "TURN_RIGHT"},  {"11", "BACK_THAT_ASS_UP"},
      {"000", "NOP"},      {"2", "NOP"},          {"", ""}};
  for (const auto& row : table) EXPECT_EQ(program.CommandName(row.first), row.second) << row.first;
  EXPECT_EQ(program.Name(), "BaseProgramming");
}

TEST(Program, CommandsSetTheRobotsTargets) {
  BaseProgram program;
  Robot robot;
  EXPECT_TRUE(program.Execute("1", robot));
  EXPECT_FLOAT_EQ(robot.targetSpeed, 1.0f);
  EXPECT_TRUE(program.Execute("00", robot));
  EXPECT_FLOAT_EQ(robot.targetSpeed, 0.5f);
  EXPECT_TRUE(program.Execute("11", robot));
  EXPECT_FLOAT_EQ(robot.targetSpeed, -0.5f);
  EXPECT_TRUE(program.Execute("0", robot));
  EXPECT_FLOAT_EQ(robot.targetSpeed, 0.0f);

  // Turns add up without wrapping.
  EXPECT_TRUE(program.Execute("01", robot));
  EXPECT_TRUE(program.Execute("01", robot));
  // A left turn subtracts a quarter turn in radians, so two from 0 give about -3.14159; the right
  // turn below adds one back.
  EXPECT_FLOAT_EQ(robot.targetHeading, -2 * 1.5707964f);
  EXPECT_TRUE(program.Execute("10", robot));
  EXPECT_FLOAT_EQ(robot.targetHeading, -1.5707964f);
  EXPECT_FLOAT_EQ(robot.speed, 0.0f);
  EXPECT_FLOAT_EQ(robot.heading, 0.0f);
}

TEST(Program, UnknownBitsLeaveTheRobotAlone) {
  BaseProgram program;
  Robot robot;
  // Nonzero values, so that a reset to the defaults would show as well.
  robot.targetSpeed = 0.7f;
  robot.targetHeading = 0.3f;
  EXPECT_FALSE(program.Execute("000", robot));
  EXPECT_FALSE(program.Execute("", robot));
  EXPECT_FLOAT_EQ(robot.targetSpeed, 0.7f);
  EXPECT_FLOAT_EQ(robot.targetHeading, 0.3f);
}

TEST(Program, AddingUnderExistingBitsReplacesTheCommand) {
  BaseProgram program;
  int calls = 0;
  program.AddCommand("1", "JUMP", [&calls](Robot&) { ++calls; });
  Robot robot;
  EXPECT_EQ(program.CommandName("1"), "JUMP");
  EXPECT_TRUE(program.Execute("1", robot));
  EXPECT_EQ(calls, 1);
  // Still at its initial 0, so the replaced FULL_FORWARD action did not run too.
  EXPECT_FLOAT_EQ(robot.targetSpeed, 0.0f);
  EXPECT_EQ(program.CommandCount(), 6u);
}

TEST(Program, CreateProgramReportsOtherNamesAndGivesTheBuiltInOne) {
  // Capturing spans both calls, so the exact match below also proves that the known name prints
  // nothing.
  testing::internal::CaptureStdout();
  const auto other = CreateProgram("Other");
  const auto base = CreateProgram("BaseProgramming");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unknown programming Other\n");
  EXPECT_EQ(other->Name(), "BaseProgramming");
  EXPECT_EQ(base->Name(), "BaseProgramming");
  EXPECT_EQ(other->CommandName("01"), "TURN_LEFT");
}

}  // namespace
