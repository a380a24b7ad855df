/*
 * Starts the scene-detect program as a separate process and returns its exit status and output.
 * The plain way goes through the shell with both streams sent to files. The terminal way forks by
 * hand, because standard error must be a pseudo-terminal that the parent reads while the program
 * runs; standard output is still a file, read back after the exit.
 */
#include "tool_runner.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/temp_dir.h"

namespace {

// Makes one shell word of any text. A single quote closes the quoting, is added escaped, and opens
// it again: it's becomes 'it'\''s'.
std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

// Reads the bytes unchanged; a file that cannot be opened gives an empty string.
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

ToolRun run_tool_on_terminal(const std::vector<std::string>& args) { return run_tool_on_terminal_interrupted(args, 0); }

ToolRun run_tool_on_terminal_interrupted(const std::vector<std::string>& args, int signal) {
  sd_test::TempDir dir;
  const std::string out = dir.path() + "/out";
  ToolRun r;
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return r;
  std::vector<std::string> argv_text = {SCENE_DETECT_EXE};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  // Points into the strings of argv_text, which must not change or go away before execv.
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(master);
    const int in = open("/dev/null", O_RDONLY);
    const int file = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || file < 0) _exit(127);
    dup2(in, 0);
    dup2(file, 1);
    dup2(slave, 2);
    close(slave);
    // As started from an interactive shell, whatever this test was started with (a background job
    // of a script has SIGINT ignored).
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGTERM, SIG_DFL);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // The parent has to give up its copy of this end. While any copy is open, the read loop below
  // would not see the end and would hang.
  close(slave);
  if (pid < 0) {
    close(master);
    return r;
  }
  // The terminal's side ends with EIO once the program has closed its end.
  char buf[4096];
  for (;;) {
    const ssize_t n = read(master, buf, sizeof buf);
    if (n > 0) {
      r.err.append(buf, static_cast<std::size_t>(n));
      // Searches all that was received so far, since the two characters may arrive in separate
      // reads. Setting signal to 0 makes sure it is sent only once.
      if (signal != 0 && r.err.find("\r[") != std::string::npos) {
        kill(pid, signal);
        signal = 0;
      }
    } else if (n < 0 && errno == EINTR)
      continue;
    else
      break;
  }
  close(master);
  int status = 0;
  // Comes after the reading: a program blocked on a full terminal buffer would never exit if
  // waited for first.
  waitpid(pid, &status, 0);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  r.out = slurp(out);
  return r;
}
