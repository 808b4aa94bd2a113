/*
 * Runs a command line through popen, with standard error sent into the captured output, and adds
 * shell quoting and a program lookup, which runs through the same call.
 */
#include "support/run_command.h"

#include <sys/wait.h>

#include <cstdio>

CommandResult RunCommand(const std::string& command) {
  CommandResult result;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  int status = pclose(pipe);
  // pclose gives a wait status, not an exit code: a command that exits with 3 yields 3, and one
  // ended by a signal yields -1.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

bool HaveProgram(const std::string& program) {
  return RunCommand("command -v " + program + " >/dev/null").status == 0;
}
