// Download efficiency: one history day (72 pages) and 100 events written to
// their files by the download runs, through the poll machine and the serial
// port against tarn-sim over a pseudo-terminal, ticking every 25 ms. The
// ticks per request are set against bench_wire's model for those kinds: 9
// ticks a rotation when only that flag is pending (the tick that writes the
// frame, the tick that takes the reply, then the walk through the states to
// 18 and the six states 18..30). A figure above the model is a tick the
// download logic or its file writes cost between two requests.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "LinkRig.h"
#include "records/EventDownload.h"
#include "records/HistoryDownload.h"

using tarn::Outcome;
using tarn::Request;
using tarn::sim::LinkRig;

namespace {

constexpr double kModelTicks = 9.0;  // history page and event: see bench_wire
constexpr int kEvents = 100;

struct Counted {
  int served = 0, failed = 0, firstTick = 0, lastTick = 0;
};

// Waits for one request as a window's RequestWaiter does, counting the tick of
// every serving.
Outcome Ask(LinkRig& rig, Counted& c, Request r) {
  bool done = false;
  Outcome got = Outcome::None;
  rig.served = [&](Request x, Outcome o) {
    if (x != r) return;
    done = true;
    got = o;
    if (o != Outcome::Ok) ++c.failed;
    if (++c.served == 1) c.firstTick = rig.ticks;
    c.lastTick = rig.ticks;
  };
  rig.shared.flag(r) = tarn::kPending;
  rig.run([&] { return done; }, 2000);
  rig.served = nullptr;
  return done ? got : Outcome::Failed;
}

std::filesystem::path Folder() {
  auto dir = std::filesystem::temp_directory_path() / ("tarn-bench-records-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

void Report(benchmark::State& state, const Counted& c) {
  const double measured = static_cast<double>(c.lastTick - c.firstTick) / (c.served - 1);
  state.counters["requests"] = c.served;
  state.counters["ticks_per_request"] = measured;
  state.counters["model_ticks"] = kModelTicks;
  state.counters["excess_pct"] = 100.0 * (measured - kModelTicks) / kModelTicks;
  state.counters["failed"] = c.failed;
}

bool Start(benchmark::State& state, LinkRig& rig) {
  std::string error;
  if (!rig.start({"--freeze", "--history-end", "2027-01-05"}, &error)) {
    state.SkipWithError(error.c_str());
    return false;
  }
  rig.shared.ControllerVersion = 2;
  if (!rig.connect()) {
    state.SkipWithError("no handshake");
    return false;
  }
  return true;
}

void HistoryDay(benchmark::State& state) {
  const auto folder = Folder();
  for (auto _ : state) {
    LinkRig rig;
    if (!Start(state, rig)) return;
    Counted c;
    tarn::Shared& s = rig.shared;
    s.DayTable.fill(tarn::EmptyDayEntry());
    s.DayTable[0] = tarn::DayEntry{13, 5, 1, 27, 0};
    tarn::HistoryDownload run(s, [&](Request r) { return Ask(rig, c, r); });
    if (run.run(0, 0, 1, folder, true, tarn::ClockTime{}) != tarn::HistoryDownload::End::Done) {
      state.SkipWithError("the day was not downloaded");
      return;
    }
    Report(state, c);
  }
  std::filesystem::remove_all(folder);
}

void Events(benchmark::State& state) {
  const auto folder = Folder();
  for (auto _ : state) {
    LinkRig rig;
    if (!Start(state, rig)) return;
    Counted c;
    tarn::EventDownload* self = nullptr;
    tarn::EventDownload run(rig.shared, [&](Request r) {
      const Outcome o = Ask(rig, c, r);
      if (c.served == kEvents) self->requestStop();
      return o;
    });
    self = &run;
    if (run.run(folder / "bench.evn", tarn::ClockTime{}) != tarn::EventDownload::End::Stopped) {
      state.SkipWithError("the events were not downloaded");
      return;
    }
    Report(state, c);
  }
  std::filesystem::remove_all(folder);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::RegisterBenchmark("RecordsDownload/HistoryDay", HistoryDay)->Iterations(1)->Unit(benchmark::kSecond);
  benchmark::RegisterBenchmark("RecordsDownload/Events100", Events)->Iterations(1)->Unit(benchmark::kSecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
