#pragma once
// The main of a benchmark that shows windows: offscreen unless a platform is
// named, the program's own application (its window rules), then every
// benchmark registered.
//
//   int main(int argc, char** argv) { return tarn::RunWindowBenchmarks(argc, argv); }

#include <benchmark/benchmark.h>

#include <QtGlobal>

#include "platform/WindowRules.h"

namespace tarn {

inline int RunWindowBenchmarks(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  PanelApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace tarn
