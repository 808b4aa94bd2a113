// Runs a shell command for a test and collects what it printed.
#ifndef ZR_TESTS_SUPPORT_RUN_COMMAND_H_
#define ZR_TESTS_SUPPORT_RUN_COMMAND_H_

#include <string>

struct CommandResult {
  int status = -1;     // exit status; -1 when the command did not exit normally
  std::string output;  // standard output and standard error, interleaved
};

CommandResult RunCommand(const std::string& command);

// `text` quoted for the shell: in single quotes, each of its own single
// quotes written as '\''.
std::string ShellQuote(const std::string& text);

// True when `program` is found on PATH.
bool HaveProgram(const std::string& program);

#endif  // ZR_TESTS_SUPPORT_RUN_COMMAND_H_
