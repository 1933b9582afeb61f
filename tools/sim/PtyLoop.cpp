/*
 * Serves a Line on the master side of a pseudo-terminal; the other end uses the slave path as its
 * serial device. Each pass collects the line's due output, then sleeps in ppoll until there is
 * input, room to write, the line's next due time or the hangup time. It then feeds what was read
 * to the line and writes as much pending output as the master accepts. RequestStop sets the flag
 * that ends the loop at its next pass.
 */
#include "PtyLoop.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace tarn::sim {
namespace {

volatile std::sig_atomic_t g_stop = 0;

// Control and non-ASCII bytes show as <XX>, so each chunk fits on one readable log line.
void Log(const char* direction, const std::string& bytes) {
  std::string text;
  for (unsigned char c : bytes) {
    if (c == '\r') text += "<CR>";
    else if (c == '\n') text += "<LF>";
    else if (c < 0x20 || c >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%02X>", c);
      text += hex;
    } else {
      text += static_cast<char>(c);
    }
  }
  std::fprintf(stderr, "tarn-sim %s %s\n", direction, text.c_str());
}

}  // namespace

void RequestStop() { g_stop = 1; }

Pty OpenPty() {
  Pty pty;
  char name[256] = {};
  termios tio{};
  cfmakeraw(&tio);
  cfsetispeed(&tio, B19200);
  cfsetospeed(&tio, B19200);
  tio.c_cflag |= CLOCAL | CREAD;
  if (openpty(&pty.master, &pty.slave, name, &tio, nullptr) != 0)
    throw std::runtime_error(std::string("cannot open a pseudo-terminal: ") + std::strerror(errno));
  pty.slavePath = name;
  const int flags = fcntl(pty.master, F_GETFL);
  // The master is non-blocking, so an empty read or a partial write returns instead of stalling
  // the loop.
  fcntl(pty.master, F_SETFL, flags | O_NONBLOCK);
  fcntl(pty.master, F_SETFD, FD_CLOEXEC);
  fcntl(pty.slave, F_SETFD, FD_CLOEXEC);
  return pty;
}

void ClosePty(Pty& pty) {
  if (pty.master >= 0) close(pty.master);
  if (pty.slave >= 0) close(pty.slave);
  pty.master = pty.slave = -1;
}

int RunLoop(Pty& pty, Line& line, const Clock& clock, const LoopOptions& options) {
  sigset_t blocked, waitMask;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGINT);
  sigaddset(&blocked, SIGTERM);
  sigaddset(&blocked, SIGHUP);
  // ppoll installs the old mask kept in waitMask only while it waits, so a stop signal cannot slip
  // in between the g_stop check and the wait.
  sigprocmask(SIG_BLOCK, &blocked, &waitMask);  // signals arrive only inside ppoll

  std::string outgoing;
  char buffer[512];
  int result = 0;
  while (!g_stop) {
    const std::int64_t now = clock();
    if (options.hangupAtMs >= 0 && now >= options.hangupAtMs) break;
    outgoing += line.takeOutput();

    std::int64_t wait = -1;
    if (auto due = line.nextDueMs()) wait = *due - now;
    if (options.hangupAtMs >= 0 && (wait < 0 || options.hangupAtMs - now < wait)) wait = options.hangupAtMs - now;
    // Example: a reply due in 30 ms with hangup in 10 ms waits 10. A due time already passed gives
    // a negative wait, which becomes 0. With neither a due time nor a hangup, -1 means no timeout.
    if (wait < 0 && (line.nextDueMs() || options.hangupAtMs >= 0)) wait = 0;

    pollfd fd{pty.master, static_cast<short>(POLLIN | (outgoing.empty() ? 0 : POLLOUT)), 0};
    timespec ts{};
    timespec* timeout = nullptr;
    if (wait >= 0) {
      ts.tv_sec = static_cast<time_t>(wait / 1000);
      ts.tv_nsec = static_cast<long>(wait % 1000) * 1000000L;
      timeout = &ts;
    }
    const int ready = ppoll(&fd, 1, timeout, &waitMask);
    if (ready < 0) {
      if (errno == EINTR) continue;
      std::perror("tarn-sim: poll");
      result = 1;
      break;
    }
    if (fd.revents & POLLIN) {
      const ssize_t n = read(pty.master, buffer, sizeof buffer);
      if (n > 0) {
        const std::string received(buffer, static_cast<std::size_t>(n));
        if (options.verbose) Log("<-", received);
        line.receive(received);
        // Collected right after receive, so a reply due at once leaves in this same pass.
        outgoing += line.takeOutput();
      } else if (n < 0 && errno != EAGAIN && errno != EINTR && errno != EIO) {
        std::perror("tarn-sim: read");
        result = 1;
        break;
      }
    }
    if (!outgoing.empty()) {
      const ssize_t n = write(pty.master, outgoing.data(), outgoing.size());
      if (n > 0) {
        if (options.verbose) Log("->", outgoing.substr(0, static_cast<std::size_t>(n)));
        // Only the written part is removed; the rest stays, and POLLOUT is requested for it on the
        // next pass.
        outgoing.erase(0, static_cast<std::size_t>(n));
      } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
        std::perror("tarn-sim: write");
        result = 1;
        break;
      }
    }
  }
  sigprocmask(SIG_SETMASK, &waitMask, nullptr);
  return result;
}

}  // namespace tarn::sim
