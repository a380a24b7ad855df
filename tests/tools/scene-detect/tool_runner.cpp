#include "tool_runner.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/temp_dir.h"

namespace {

std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') q += "'\\''";
    else q += c;
  }
  return q + "'";
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

std::vector<std::string> ToolRun::out_lines() const {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

ToolRun run_tool(const std::vector<std::string>& args) {
  sd_test::TempDir dir;
  std::string cmd = quote(SCENE_DETECT_EXE);
  for (const std::string& a : args) cmd += " " + quote(a);
  const std::string out = dir.path() + "/out";
  const std::string err = dir.path() + "/err";
  cmd += " </dev/null >" + quote(out) + " 2>" + quote(err);
  ToolRun r;
  const int raw = std::system(cmd.c_str());
  r.status = (raw != -1 && WIFEXITED(raw)) ? WEXITSTATUS(raw) : -1;
  r.out = slurp(out);
  r.err = slurp(err);
  return r;
}
