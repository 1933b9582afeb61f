// Wire efficiency: the poll machine and the serial port against tarn-sim over a
// pseudo-terminal, ticking every 25 ms in the event loop. For one request kind,
// the asker raises the flag again as soon as it is lowered; after 200 such
// requests the measured ticks per request are set against the model: the ticks
// one rotation of the serving order takes when only that flag is pending and
// every reply is complete by the next tick. A measured figure above the model
// is a tick lost to the event loop or the port layer.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <cstdio>
#include <string>

#include "LinkRig.h"

using tarn::Outcome;
using tarn::Request;
using tarn::sim::LinkRig;

namespace {

constexpr int kRequests = 200;

// Ticks of one rotation with only this flag pending. Every rotation has the
// tick that writes the frame and the tick that takes the reply; then, from the
// state after the reply, one tick walks the states 2..16 (or what is left of
// them) on to 18, and the states 18, 20, 22, 24, 28 and 30 take one tick each.
//   display, key, event, history page, history day, identification: 1 + 1 + 7
//   measure (its reply leads to 18): 1 + 1 + 6
//   level (its reply leads back to 2): 1 + 1
//   command (1 tick to reach 18) / number (2 ticks to reach 20) /
//   erase (5 ticks to reach 28) / flash read (6 ticks to reach 30): 8 each
int ModelTicks(Request r) {
  switch (r) {
    case Request::Display:
    case Request::Key:
    case Request::Event:
    case Request::LogPage:
    case Request::DayTable:
    case Request::Info: return 9;
    case Request::Level: return 2;
    case Request::Measure:
    case Request::Command:
    case Request::Address:
    case Request::Erase:
    case Request::FlashRead: return 8;
  }
  return 0;
}

void SetParameters(tarn::Shared& s, Request r) {
  s.ControllerVersion = 2;
  switch (r) {
    case Request::Key: s.KeyIndex = 2; break;
    case Request::Level: s.AuthLevel = 1; break;
    case Request::Event: s.EventIndex = 5; break;
    case Request::LogPage: s.LogSampleIndex = 9360; break;
    case Request::DayTable: s.DayTableIndex = 3; break;
    case Request::Command: s.CommandCode = "02"; break;
    case Request::Address: s.NewAddress = 11111; break;
    case Request::Erase: s.EraseCode = 31; break;
    case Request::FlashRead: s.FlashAddress = 0; s.FlashCount = 160; break;
    default: break;
  }
}

void WireEfficiency(benchmark::State& state, Request kind) {
  for (auto _ : state) {
    LinkRig rig;
    std::string error;
    if (!rig.start({"--freeze"}, &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    SetParameters(rig.shared, kind);
    int served = 0, failed = 0, firstTick = 0, lastTick = 0;
    rig.served = [&](Request r, Outcome o) {
      if (r != kind) return;
      if (o != Outcome::Ok) ++failed;
      if (++served == 1) firstTick = rig.ticks;
      lastTick = rig.ticks;
      if (served <= kRequests) rig.shared.flag(kind) = tarn::kPending;  // the asker asks again at once
    };
    rig.machine.startPolling();
    rig.shared.flag(kind) = tarn::kPending;
    // Rotations are counted from the first reply to the 201st.
    rig.run([&] { return served > kRequests; }, (kRequests + 1) * 40);
    if (served <= kRequests) {
      state.SkipWithError("the requests were not all served");
      return;
    }
    const double measured = static_cast<double>(lastTick - firstTick) / kRequests;
    const double model = ModelTicks(kind);
    state.counters["ticks_per_request"] = measured;
    state.counters["model_ticks"] = model;
    state.counters["excess_pct"] = 100.0 * (measured - model) / model;
    state.counters["failed"] = failed;
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const std::pair<const char*, Request> kinds[] = {
      {"Display", Request::Display}, {"Key", Request::Key},         {"Level", Request::Level},
      {"Event", Request::Event},     {"LogPage", Request::LogPage}, {"DayTable", Request::DayTable},
      {"Info", Request::Info},       {"Measure", Request::Measure}, {"Command", Request::Command},
      {"Address", Request::Address}, {"Erase", Request::Erase},     {"FlashRead", Request::FlashRead},
  };
  for (const auto& [name, kind] : kinds) {
    benchmark::RegisterBenchmark((std::string("WireEfficiency/") + name).c_str(), WireEfficiency, kind)
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
