#pragma once

#include <string>
#include <vector>

// Runs the built scene-detect program with arguments and collects what it wrote.
struct ToolRun {
  int status = -1;  // exit status, or -1 when it did not exit normally
  int signal = 0;   // the signal that ended it, if one did
  std::string out;
  std::string err;
  std::vector<std::string> out_lines() const;
};

ToolRun run_tool(const std::vector<std::string>& args);

// The same with standard error on a pseudo-terminal (standard output still a file): err holds
// the bytes the terminal received, progress bar included.
ToolRun run_tool_on_terminal(const std::vector<std::string>& args);

// The same, sending the program a signal as soon as the terminal has received the progress bar's
// first drawing.
ToolRun run_tool_on_terminal_interrupted(const std::vector<std::string>& args, int signal);
