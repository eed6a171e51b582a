#pragma once
// Robot programs: tables from typed bit strings ("01") to named commands.

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

class Robot;

class Program {
 public:
  using Action = std::function<void(Robot&)>;
  struct Command {
    std::string name;
    Action action;
  };

  explicit Program(std::string name);
  virtual ~Program();

  // The command's name; "NOP" for bits that name none, "" for no bits at all.
  virtual const std::string& CommandName(const std::string& bits) const;
  virtual const std::string& Name() const;
  // Runs the command's action on the robot; false when the bits name none.
  virtual bool Execute(const std::string& bits, Robot& robot);

  // Adds the command, or replaces the name and action of the one under these bits.
  void AddCommand(const std::string& bits, const std::string& name, Action action);
  std::size_t CommandCount() const { return commands.size(); }

 protected:
  std::unordered_map<std::string, Command> commands{8};
  std::string name;
};

// The built-in program, "BaseProgramming", with its six commands.
class BaseProgram : public Program {
 public:
  BaseProgram();
};

// A new program for the robot; any name but "BaseProgramming" is reported on standard
// output and gets the built-in program all the same.
std::unique_ptr<Program> CreateProgram(const std::string& name);
