/*
 * Turns SIGTERM, SIGINT and SIGHUP into one call of quit_ from the event loop through a connected
 * socket pair: the handler writes a byte to one end, and a read notifier on the other end drains
 * it. The first instance owns the pair and the handlers; a later one finds the pair open and stays
 * inactive.
 */
#include "platform/SystemQuit.h"

#include <QSocketNotifier>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

#include "common/GuaranteedEnd.h"

namespace tarn {
namespace {

constexpr std::array<int, 3> kSignals = {SIGTERM, SIGINT, SIGHUP};

// Written by the handler, read by the event loop.
int gPipe[2] = {-1, -1};
volatile sig_atomic_t gForcedEndStatus = SystemQuit::kNoForcedEnd;
struct sigaction gOld[kSignals.size()];

extern "C" void OnSignal(int sig) {
  // errno is put back afterwards because the interrupted code may read it right after this write
  // changes it.
  const int saved = errno;
  const char c = static_cast<char>(sig);
  [[maybe_unused]] const ssize_t n = ::write(gPipe[0], &c, 1);
  // kNoForcedEnd (-1) skips the second stage; a status of 0 or more arms it on each signal.
  if (gForcedEndStatus >= 0) ArmForcedEnd(kOrderlyEndSeconds, gForcedEndStatus);
  errno = saved;
}

void ClosePipe() {
  for (int& fd : gPipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

}  // namespace

SystemQuit::SystemQuit(std::function<void()> quit, int forcedEndStatus, QObject* parent)
    : QObject(parent), quit_(std::move(quit)) {
  setObjectName(QStringLiteral("SystemQuit"));
  if (gPipe[0] >= 0) return;  // another instance holds the signals
  gForcedEndStatus = forcedEndStatus;
  // Non-blocking ends: a full buffer makes the handler's write fail instead of hanging it, and the
  // drain loop stops at an empty end.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, gPipe) != 0) {
    gPipe[0] = gPipe[1] = -1;
    return;
  }
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    if (::sigaction(kSignals[i], &sa, &gOld[i]) != 0) {
      // The handlers installed before the failure are restored, so that no signal writes into the
      // closed pair.
      for (std::size_t j = 0; j < i; ++j) ::sigaction(kSignals[j], &gOld[j], nullptr);
      ClosePipe();
      return;
    }
  }
  notifier_ = new QSocketNotifier(gPipe[1], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &SystemQuit::readSignals);
}

SystemQuit::~SystemQuit() {
  if (notifier_ == nullptr) return;
  DisarmForcedEnd();
  gForcedEndStatus = kNoForcedEnd;
  for (std::size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &gOld[i], nullptr);
  // The notifier goes before the descriptor it watches is closed.
  delete notifier_;
  notifier_ = nullptr;
  ClosePipe();
}

void SystemQuit::readSignals() {
  char buf[16];
  bool any = false;
  while (::read(gPipe[1], buf, sizeof buf) > 0) any = true;
  // Several signals that arrive before the loop runs give a single quit call.
  if (any && quit_) quit_();
}

}  // namespace tarn
