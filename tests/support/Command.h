#pragma once
// A shell command run by a test (qpdf, pdftotext, a built program), its output
// captured; or a program of ours started without a shell, in an environment
// the test sets, its output into files.
//
//   const CommandResult r = RunCommand("qpdf --check " + Quoted(file));
//   EXPECT_EQ(r.status, 0) << r.output;

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/WaitBounds.h"

extern char** environ;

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

// A program started by a test without a shell.
struct SpawnSpec {
  std::string program;
  std::vector<std::string> args;
  // The test's environment less every variable starting with one of these
  // (say "TARN_", "QT_QPA_PLATFORM="), then these ("NAME=value").
  std::vector<std::string> dropped;
  std::vector<std::string> added;
  std::filesystem::path out;  // its standard output (or `terminal`)
  std::filesystem::path err;  // its standard error
  int terminal = -1;          // a descriptor for its standard output instead of `out`
};

// Starts `spec`; its process number, or -1 when it could not start.
inline pid_t Spawn(const SpawnSpec& spec) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string v = *e;
    bool drop = false;
    for (const std::string& prefix : spec.dropped) drop = drop || v.rfind(prefix, 0) == 0;
    if (!drop) env.push_back(v);
  }
  env.insert(env.end(), spec.added.begin(), spec.added.end());
  std::vector<std::string> all{spec.program};
  all.insert(all.end(), spec.args.begin(), spec.args.end());
  std::vector<char*> argv, envp;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (spec.terminal >= 0) {
    posix_spawn_file_actions_adddup2(&actions, spec.terminal, STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, spec.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, spec.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  if (posix_spawn(&pid, spec.program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Waits for `pid` to end, running `during` between looks, with `normalBound`
// (in the normal build's terms, scaled with the build: support/WaitBounds.h)
// far above a slow machine's need (what fails is a program that never ends: it
// is killed). Its exit status, 128 + a signal, or -1 when it had to be killed.
inline int WaitExit(pid_t pid, std::chrono::seconds normalBound, const std::function<void()>& during = {}) {
  const auto until = std::chrono::steady_clock::now() + Scaled(normalBound);
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    if (during) during();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace tarn::testing
