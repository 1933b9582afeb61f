// The curves' costs, each against its plain baseline in the same run:
// - reading a 720-line day file vs std::getline over the same file (target: within 5x;
//   the figure is BM_DayFileReaderVsGetline's ratio, the two alternated);
// - painting a 720-point, 7-curve chart vs QPainter::drawPolyline of the same
//   points into the same image, inside the same plot area and under the same
//   clip rectangle as the widget (target: within 3x), and the full 86400-point
//   ring vs its plain polyline (target: no slower); the widget thins a curve of
//   more than four points per pixel column to each column's lowest and highest
//   pixel, the polyline draws every point;
// - the live chart's memory after 72 h of 2 s ticks vs after 48 h (target:
//   within 1.05x), reported as counters.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "curves/DayFile.h"
#include "curves/LiveCurvesEngine.h"
#include "curves/plot/PlotWidget.h"
#include "WindowBenchMain.h"

namespace {

namespace fs = std::filesystem;
constexpr int kWidth = 713, kHeight = 385;  // the history chart's size, pixels

const fs::path& DayFilePath() {
  static fs::path path = [] {
    fs::path p = fs::temp_directory_path() / "tarn_bench_day.log";
    std::ofstream out(p, std::ios::binary);
    out << "0012    13/05/2010\r\n";
    for (int i = 0; i < 720; ++i)
      out << ' ' << 40 + i % 30 << "  61 -3  45  40  " << 100 + i % 50 << "  345  0  1  13\r\n";
    return p;
  }();
  return path;
}

void BM_ReadDayFile(benchmark::State& state) {
  for (auto _ : state) {
    tarn::DayFileResult r = tarn::ReadDayFile(DayFilePath(), 2);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_ReadDayFile);

void BM_GetlineDayFile(benchmark::State& state) {
  for (auto _ : state) {
    std::ifstream in(DayFilePath(), std::ios::binary);
    std::string line;
    std::size_t n = 0;
    while (std::getline(in, line)) n += line.size();
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_GetlineDayFile);

// The processor time of the calling thread, seconds.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The reader and std::getline alternated in every iteration, each timed on
// the thread's processor clock: the two benchmarks above run seconds apart,
// and on a shared machine their ratio moves by a third from one run to the
// next; alternated, a change of load weighs on both alike. The counter
// `ratio` is the figure the target speaks of.
void BM_DayFileReaderVsGetline(benchmark::State& state) {
  double reader = 0, plain = 0;
  for (auto _ : state) {
    const double t0 = ThreadSeconds();
    tarn::DayFileResult r = tarn::ReadDayFile(DayFilePath(), 2);
    benchmark::DoNotOptimize(r);
    const double t1 = ThreadSeconds();
    std::ifstream in(DayFilePath(), std::ios::binary);
    std::string line;
    std::size_t n = 0;
    while (std::getline(in, line)) n += line.size();
    benchmark::DoNotOptimize(n);
    plain += ThreadSeconds() - t1;
    reader += t1 - t0;
  }
  state.counters["reader_us"] = reader * 1e6 / static_cast<double>(state.iterations());
  state.counters["getline_us"] = plain * 1e6 / static_cast<double>(state.iterations());
  state.counters["ratio"] = plain > 0 ? reader / plain : 0;
}
BENCHMARK(BM_DayFileReaderVsGetline);

std::vector<std::vector<QPointF>> Curves(int points, int curves) {
  std::vector<std::vector<QPointF>> out(static_cast<std::size_t>(curves));
  for (int c = 0; c < curves; ++c)
    for (int i = 0; i < points; ++i)
      out[static_cast<std::size_t>(c)].push_back(
          {static_cast<double>(i) / points, 50 + 40 * std::sin(i * 0.01 + c) + (i % 7)});
  return out;
}

tarn::plot::PlotWidget& Chart(int points, int curves) {
  static tarn::plot::PlotWidget* chart = nullptr;
  static int made = -1;
  if (chart == nullptr) chart = new tarn::plot::PlotWidget;
  if (made != points * 10 + curves) {
    made = points * 10 + curves;
    chart->resize(kWidth, kHeight);
    tarn::plot::PlotModel& m = chart->model();
    m.clearCurves();
    auto data = Curves(points, curves);
    for (const auto& c : data) {
      tarn::plot::Curve curve;
      curve.colour = 0x00FFFF;
      for (const QPointF& p : c) curve.points.push_back({p.x(), p.y()});
      m.addCurve(std::move(curve));
    }
    m.setRange(tarn::plot::AxisId::X, 0, 1);
    m.setRange(tarn::plot::AxisId::Left, 0, 100);
  }
  return *chart;
}

void PaintChart(benchmark::State& state, int points, int curves) {
  tarn::plot::PlotWidget& chart = Chart(points, curves);
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter p(&image);
    chart.render(p, QRectF(0, 0, kWidth, kHeight));
  }
}

void Polyline(benchmark::State& state, int points, int curves) {
  auto data = Curves(points, curves);
  // The same points in the chart's pixels, inside the chart's plot area.
  const QRectF area = Chart(points, curves).plotArea(QRectF(0, 0, kWidth, kHeight));
  for (auto& c : data)
    for (QPointF& p : c) p = {area.left() + p.x() * area.width(), area.bottom() - p.y() / 100 * area.height()};
  constexpr double kMarkerPx = 3;  // the widget clips this much outside its plot area
  const QRectF clip = area.adjusted(-kMarkerPx, -kMarkerPx, kMarkerPx, kMarkerPx);
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter p(&image);
    p.fillRect(image.rect(), Qt::black);
    p.setClipRect(clip);
    p.setPen(QColor(255, 255, 0));
    for (const auto& c : data) p.drawPolyline(c.data(), static_cast<int>(c.size()));
  }
}

void BM_PaintChart720x7(benchmark::State& s) { PaintChart(s, 720, 7); }
void BM_Polyline720x7(benchmark::State& s) { Polyline(s, 720, 7); }
void BM_PaintRing86400(benchmark::State& s) { PaintChart(s, 86400, 1); }
void BM_PolylineRing86400(benchmark::State& s) { Polyline(s, 86400, 1); }
BENCHMARK(BM_PaintChart720x7);
BENCHMARK(BM_Polyline720x7);
BENCHMARK(BM_PaintRing86400);
BENCHMARK(BM_PolylineRing86400);

// Heap in use by a live chart fed for `hours` of 2 s ticks (the engine and a
// seven-curve ring of the live window's length).
double LiveHeapAfter(int hours) {
  const std::size_t before = mallinfo2().uordblks;
  {
    tarn::Shared shared;
    shared.ControllerVersion = 2;
    tarn::plot::PlotModel model;
    for (int k = 0; k < 7; ++k) model.addCurve(tarn::plot::Curve{});
    model.setCapacity(tarn::kLiveChartLength);
    double seconds = 0;
    tarn::LiveCurvesEngine::Hooks hooks;
    hooks.ask = [](tarn::Request) { return tarn::Outcome::Failed; };
    hooks.now = [&] {
      tarn::ClockReading c{2026, 12, 15, 0, 0, 0};
      c.second = seconds;  // seconds since midnight; the engine adds them up
      return c;
    };
    hooks.append = [&](double x, const tarn::LiveRow& row) {
      for (std::size_t k = 0; k < 7; ++k) model.append(k, {x, row[k]});
    };
    tarn::LiveCurvesEngine engine(shared, hooks);
    engine.preload();
    std::size_t peak = 0;
    const long ticks = hours * 1800L;
    for (long t = 0; t < ticks; ++t) {
      seconds += 2;
      shared.LiveValues.S1 = static_cast<double>(t % 90);
      shared.LiveValuesNew = true;
      engine.tick();
    }
    peak = mallinfo2().uordblks;
    return static_cast<double>(peak - before);
  }
}

void BM_LiveMemory72hVs48h(benchmark::State& state) {
  double h48 = 0, h72 = 0;
  for (auto _ : state) {
    h48 = LiveHeapAfter(48);
    h72 = LiveHeapAfter(72);
  }
  state.counters["heap48h_MB"] = h48 / 1e6;
  state.counters["heap72h_MB"] = h72 / 1e6;
  state.counters["ratio"] = h72 / h48;
}
BENCHMARK(BM_LiveMemory72hVs48h)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const int status = tarn::RunWindowBenchmarks(argc, argv);
  std::remove(DayFilePath().string().c_str());
  return status;
}
