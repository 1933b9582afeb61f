#pragma once
// A shell command run by a test (qpdf, pdftotext, a built program), its output
// captured.
//
//   const CommandResult r = RunCommand("qpdf --check " + Quoted(file));
//   EXPECT_EQ(r.status, 0) << r.output;

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace tarn::testing {

struct CommandResult {
  int status = -1;     // as pclose() gives it (0: ended with 0); -1 when it could not start
  std::string output;  // standard output, and the errors too unless left out
};

// Runs `command` through the shell. `withErrors`: its error output comes in
// `output` too (after "2>&1"); without it, the command's own redirection holds.
inline CommandResult RunCommand(const std::string& command, bool withErrors = true) {
  CommandResult r;
  std::FILE* p = ::popen((withErrors ? command + " 2>&1" : command).c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  std::size_t n = 0;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
  r.status = ::pclose(p);
  return r;
}

// The exit code in a pclose() status; 128 + the signal for a command a signal ended.
inline int ExitCode(int status) {
  if (status < 0) return status;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// `path` in single quotes, for a command line.
inline std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

}  // namespace tarn::testing
