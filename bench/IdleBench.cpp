// Idle cost of the panel: the main window connected to tarn-sim and polling,
// with nothing asked of it, against a bare Qt window that runs the same three
// timers (25, 50 and 500 ms) and does nothing in them. Both run at
// once, each in a process of its own, for the same time; the processor time
// (time on the processor from /proc/<pid>/schedstat, or user + system from
// /proc/<pid>/stat) and the peak resident memory (VmHWM, from
// /proc/<pid>/status) of each are set side by side.
//
//   bench_idle [--seconds N]     (default 60)
//   bench_idle --only panel|bare [--seconds N]   one side alone, in this process
//
// Targets: panel CPU at most 1.5 times the bare window's; panel RSS under 80 MB.
//
// The panel's three timers keep one step (all precise, the 50 ms and 500 ms
// ticks on 25 ms ticks: 40 wake-ups a second); the bare window's are the
// plain ones a window gets, whose coarse 50 ms timer mostly wakes on its own
// (about 60 wake-ups a second, where it falls set by the moment it starts: the
// largest part of the spread between runs).
//   bench_idle --bare-in-step    the bare window's timers kept in step too, so
//                                that the ratio is only the work in the ticks

#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "SimProcess.h"
#include "link/Shared.h"
#include "panel/frmPannello.h"
#include "platform/SettingsStore.h"
#include "platform/testing/FakeFileDialogs.h"
#include "platform/testing/FakeMessages.h"
#include "platform/WindowRules.h"

namespace {

struct Usage {
  double cpuSeconds = 0;  // user + system
  long peakKb = 0;        // VmHWM
};

Usage OwnUsage() {
  Usage u;
  std::ifstream stat("/proc/self/stat");
  std::string line;
  std::getline(stat, line);
  // Fields after the command name in parentheses: state is field 3, utime 14, stime 15.
  const std::size_t close = line.rfind(')');
  std::istringstream rest(line.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int n = 3; n <= 15 && rest >> field; ++n) {
    if (n == 14) utime = std::stoull(field);
    if (n == 15) stime = std::stoull(field);
  }
  u.cpuSeconds = static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
  // The scheduler's own count, in nanoseconds, is finer than the clock ticks
  // of /proc/self/stat (10 ms); it is the figure used when present.
  std::ifstream sched("/proc/self/schedstat");
  unsigned long long runNs = 0;
  if (sched >> runNs && runNs > 0) u.cpuSeconds = static_cast<double>(runNs) / 1e9;
  std::ifstream status("/proc/self/status");
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) u.peakKb = std::atol(line.c_str() + 6);
  }
  return u;
}

// The bare window: the same size and the same three timers, empty slots. As
// a window gets them: 25 ms precise, the other two coarse, each started on its
// own. With inStep, all three are precise and started together (and again on
// the first pass of the event loop), as the panel's link session runs them.
class BareWindow : public QWidget {
 public:
  explicit BareWindow(bool inStep) {
    resize(720, 300);
    for (const auto& [ms, precise] : {std::pair{25, true}, {50, false}, {500, false}}) {
      auto* t = new QTimer(this);
      if (precise || inStep) t->setTimerType(Qt::PreciseTimer);
      t->setInterval(ms);
      connect(t, &QTimer::timeout, this, [] {});
      t->start();
      timers_.push_back(t);
    }
    if (inStep) {
      QTimer::singleShot(0, this, [this] {
        for (QTimer* t : timers_) t->start();
      });
    }
  }

 private:
  std::vector<QTimer*> timers_;
};

// Runs in a child process; writes "cpu peak" on `out` at the end.
int RunChild(const char* which, int seconds, int out) {
  int argc = 1;
  char name[] = "bench_idle";
  char* argv[] = {name, nullptr};
  tarn::PanelApplication app(argc, argv);
  std::string error;
  tarn::sim::SimProcess sim;
  tarn::Shared shared;
  std::unique_ptr<tarn::SettingsStore> settings;
  tarn::FakeMessages messages;
  tarn::FakeFileDialogs dialogs;
  std::unique_ptr<QWidget> window;
  if (std::strcmp(which, "panel") == 0) {
    if (!sim.start(TARN_SIM_PROGRAM, {"--number", "1234"}, &error)) {
      std::fprintf(stderr, "bench_idle: %s\n", error.c_str());
      return 1;
    }
    char folder[] = "/tmp/tarn-idle-XXXXXX";
    if (mkdtemp(folder) == nullptr) return 1;
    settings = std::make_unique<tarn::SettingsStore>(std::filesystem::path(folder) / "settings.ini");
    auto panel = std::make_unique<tarn::frmPannello>(shared, *settings, messages, dialogs);
    panel->setQuitAction([] {});
    panel->show();
    tarn::frmPannello& w = *panel;
    window = std::move(panel);
    shared.ControllerAddress = 1234;
    shared.LinkMode = tarn::LinkMode::Direct;
    if (!w.session().openDevice(QString::fromStdString(sim.device()))) {
      std::fprintf(stderr, "bench_idle: %s\n", w.serialPort().errorText().toLocal8Bit().constData());
      return 1;
    }
    w.session().startHandshake();
    QEventLoop wait;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (shared.Connected == 1 || shared.CommState == tarn::kStateIdle) wait.quit();
    });
    poll.start(25);
    wait.exec();
    if (shared.Connected != 1) {
      std::fprintf(stderr, "bench_idle: the board did not answer the handshake\n");
      return 1;
    }
    w.session().startPolling();
    w.identifyController();
    std::filesystem::remove_all(folder);
  } else {
    window = std::make_unique<BareWindow>(std::strcmp(which, "bare-in-step") == 0);
    window->show();
  }
  const Usage before = OwnUsage();
  QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
  app.exec();
  const Usage after = OwnUsage();
  char line[128];
  const int n = std::snprintf(line, sizeof line, "%.3f %ld\n", after.cpuSeconds - before.cpuSeconds, after.peakKb);
  if (write(out, line, static_cast<std::size_t>(n)) != n) return 1;
  return 0;
}

pid_t Spawn(const char* which, int seconds, int& readEnd) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    _exit(RunChild(which, seconds, fds[1]));
  }
  close(fds[1]);
  readEnd = fds[0];
  return pid;
}

bool Collect(pid_t pid, int readEnd, Usage& u) {
  std::string text;
  char buf[128];
  ssize_t n;
  while ((n = read(readEnd, buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
  close(readEnd);
  int status = 0;
  waitpid(pid, &status, 0);
  return std::sscanf(text.c_str(), "%lf %ld", &u.cpuSeconds, &u.peakKb) == 2 && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = 60;
  bool bareInStep = false;
  const char* only = nullptr;  // "panel" or "bare": that side alone, in this process (for a profiler)
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) seconds = std::max(1, std::atoi(argv[++i]));
    if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) only = argv[++i];
    if (std::strcmp(argv[i], "--bare-in-step") == 0) bareInStep = true;
  }
  if (std::getenv("QT_QPA_PLATFORM") == nullptr && std::getenv("DISPLAY") == nullptr) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  if (only != nullptr) return RunChild(only, seconds, STDOUT_FILENO);
  int panelPipe = -1, barePipe = -1;
  const pid_t panelPid = Spawn("panel", seconds, panelPipe);
  const pid_t barePid = Spawn(bareInStep ? "bare-in-step" : "bare", seconds, barePipe);
  Usage panel, bare;
  const bool ok = Collect(panelPid, panelPipe, panel) & Collect(barePid, barePipe, bare);
  if (!ok) {
    std::fprintf(stderr, "bench_idle: a run failed\n");
    return 1;
  }
  const double ratio = bare.cpuSeconds > 0 ? panel.cpuSeconds / bare.cpuSeconds : 0;
  std::printf("idle for %d s, side by side (platform %s)\n", seconds,
              std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "default");
  std::printf("%-34s %10s %12s\n", "", "CPU s", "peak RSS MB");
  std::printf("%-34s %10.3f %12.1f\n", "panel connected to tarn-sim", panel.cpuSeconds, panel.peakKb / 1024.0);
  std::printf("%-34s %10.3f %12.1f\n", bareInStep ? "bare window, 3 timers in step" : "bare window, the same 3 timers",
              bare.cpuSeconds, bare.peakKb / 1024.0);
  std::printf("ratio %.2f (target at most 1.5); panel RSS %s 80 MB\n", ratio,
              panel.peakKb < 80 * 1024 ? "under" : "OVER");
  return 0;
}
