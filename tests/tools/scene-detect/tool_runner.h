#pragma once

#include <string>
#include <vector>

// Runs the built scene-detect program with arguments and collects what it wrote.
struct ToolRun {
  int status = -1;  // exit status, or -1 when it did not exit normally
  std::string out;
  std::string err;
  std::vector<std::string> out_lines() const;
};

ToolRun run_tool(const std::vector<std::string>& args);
