/*
 * Starts a program as a child process with its stdout on a pipe and takes the first line it
 * prints, within 5 s, as the device path. After that the pipe is closed and the object only tracks
 * the child by its pid. running() polls the child with waitpid without blocking and records its
 * exit status; wait() repeats that every 10 ms until a deadline; stop() sends SIGTERM, waits up to
 * 2 s, then sends SIGKILL and reaps. The destructor calls stop().
 */
#include "SimProcess.h"

#include <fcntl.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

extern char** environ;

namespace tarn::sim {

// Ending the object ends and reaps a child that still runs.
SimProcess::~SimProcess() { stop(); }

bool SimProcess::start(const std::string& program, const std::vector<std::string>& args, std::string* error,
                       const std::string& stderrFile) {
  // out[0] stays with this process for reading; out[1] becomes the child's stdout.
  int out[2];
  if (pipe(out) != 0) {
    *error = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  // argv points into the strings of `all`, so `all` must outlive posix_spawn; argv[0] is the
  // program itself.
  std::vector<std::string> all{program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  if (!stderrFile.empty())
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  // Both pipe ends are closed in the child after the dup2, so the child's stdout is the only write
  // end it holds.
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // With this process's write end closed, read returns 0 once the child closes stdout, and the
  // loop below ends then instead of at the deadline.
  close(out[1]);
  // posix_spawn returns its error number instead of setting errno, hence strerror(rc).
  if (rc != 0) {
    close(out[0]);
    pid_ = -1;
    *error = "cannot start " + program + ": " + std::strerror(rc);
    return false;
  }
  // The first line on stdout is the device path.
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (line.find('\n') == std::string::npos) {
    // The remaining time is recomputed on each pass, so the total stays within 5 s: after 3.2 s,
    // poll waits at most 1800 ms.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    pollfd fd{out[0], POLLIN, 0};
    if (left <= 0 || poll(&fd, 1, static_cast<int>(left)) <= 0) break;
    char buf[256];
    const ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    line.append(buf, static_cast<std::size_t>(n));
  }
  close(out[0]);
  const auto nl = line.find('\n');
  if (nl == std::string::npos) {
    *error = "tarn-sim printed no device path";
    stop();
    return false;
  }
  // Anything read past the first newline is dropped.
  device_ = line.substr(0, nl);
  return true;
}

bool SimProcess::running() {
  if (pid_ < 0) return false;
  int status = 0;
  // A result of 0 means the child still runs; only its own pid ends the tracking.
  const pid_t r = waitpid(pid_, &status, WNOHANG);
  if (r == pid_) {
    // A killed child gets 128 plus the signal number, so SIGTERM (15) gives 143.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    pid_ = -1;
    return false;
  }
  return true;
}

int SimProcess::wait(int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (running()) {
    // On timeout it returns -1 and pid_ stays set, so the child is still tracked.
    if (std::chrono::steady_clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return status_;
}

void SimProcess::stop() {
  if (!running()) return;
  kill(pid_, SIGTERM);
  // wait() may already have reaped the child after SIGTERM, which clears pid_; SIGKILL follows
  // only when it did not.
  if (wait(2000) < 0 && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
}

}  // namespace tarn::sim
