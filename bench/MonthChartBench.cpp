// The monthly chart at full resolution: five curves of 31 × 720 points with gaps
// (a missing day, invalid readings), painted by the plot widget into a
// 1920×1080 picture, against a plain QPainter polyline of the same points with
// the same pen, in the same plot area and under the same clip rectangle, in one
// run. Target: the widget at most 2 times the polyline. The two do not draw
// the same number of segments: the widget thins each curve to the lowest and
// highest pixel of every pixel column (a curve of more than four points a
// column), the polyline draws all 22,320 points of each curve. Then one chart PDF as the window makes it:
// the window's own rendering, the bitmap, the JPEG at quality 98, the page.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cmath>
#include <vector>

#include "curves/plot/PlotWidget.h"
#include "monthly/MonthChartPdf.h"
#include "pdf/DIBSection.h"
#include "pdf/IntelJPEGLibrary.h"
#include "pdf/PdfNotifier.h"
#include "platform/DibQt.h"
#include "WindowBenchMain.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kDays = 31;
constexpr int kPerDay = 720;
const std::uint32_t kColours[5] = {0xFFFF80, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF00FF};

std::vector<tarn::plot::Point> Curve(int c) {
  std::vector<tarn::plot::Point> points;
  points.reserve(kDays * kPerDay);
  for (int d = 0; d < kDays; ++d) {
    for (int j = 0; j < kPerDay; ++j) {
      const double x = d + static_cast<double>(j) / kPerDay;
      double y = 50 + 20 * std::sin(x * (1.0 + c) + c) + 5 * std::sin(j / 7.0);
      if (d == 9 || (j + 13 * c) % 97 == 0) y = tarn::plot::kGap;  // day 10 missing, invalid readings
      points.push_back({x, y});
    }
  }
  return points;
}

tarn::plot::PlotWidget& Chart() {
  static tarn::plot::PlotWidget* w = [] {
    auto* p = new tarn::plot::PlotWidget;
    p->resize(kWidth, kHeight);
    tarn::plot::PlotModel& m = p->model();
    m.title = "VELMOR -  Tarn Control - 4321 - Décembre";
    m.backgroundColour = m.plotAreaColour = 0xFFFFFF;
    m.axis(tarn::plot::AxisId::X).caption = "Jour";
    m.axis(tarn::plot::AxisId::X).tickStep = 1;
    m.axis(tarn::plot::AxisId::X).decimals = 1;
    m.axis(tarn::plot::AxisId::Left).caption = "Température";
    m.axis(tarn::plot::AxisId::Left).decimals = 1;
    for (int c = 0; c < 5; ++c) {
      tarn::plot::Curve curve;
      curve.colour = kColours[c];
      m.addCurve(curve);
      m.setPoints(static_cast<std::size_t>(c), Curve(c));
    }
    m.setRange(tarn::plot::AxisId::X, 0, kDays + 1);
    m.setRange(tarn::plot::AxisId::Left, 0, 80);
    return p;
  }();
  return *w;
}

QColor FromBgr(std::uint32_t bgr) {
  return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                static_cast<int>((bgr >> 16) & 0xFF));
}

void BM_PlotWidgetMonth(benchmark::State& state) {
  tarn::plot::PlotWidget& chart = Chart();
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter p(&image);
    chart.render(p, QRectF(0, 0, kWidth, kHeight));
    p.end();
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["points"] = 5.0 * kDays * kPerDay;
}

void BM_PlainPolylineMonth(benchmark::State& state) {
  const tarn::plot::PlotModel& m = Chart().model();
  // The same plot area the widget uses, so both draw the same pixels' worth of lines.
  const QRectF area = Chart().plotArea(QRectF(0, 0, kWidth, kHeight));
  const double xs = area.width() / (kDays + 1);
  const double ys = area.height() / 80;
  constexpr double kMarkerPx = 3;  // the widget clips this much outside its plot area
  const QRectF clip = area.adjusted(-kMarkerPx, -kMarkerPx, kMarkerPx, kMarkerPx);
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  std::vector<QPointF> run;
  for (auto _ : state) {
    image.fill(Qt::white);
    QPainter p(&image);
    p.setClipRect(clip);
    for (std::size_t c = 0; c < m.curveCount(); ++c) {
      p.setPen(QPen(FromBgr(m.curve(c).colour), 1));
      run.clear();
      for (const tarn::plot::Point& pt : m.curve(c).points) {
        if (tarn::plot::IsGap(pt.y)) {
          if (run.size() > 1) p.drawPolyline(run.data(), static_cast<int>(run.size()));
          run.clear();
          continue;
        }
        run.emplace_back(area.left() + pt.x * xs, area.bottom() - pt.y * ys);
      }
      if (run.size() > 1) p.drawPolyline(run.data(), static_cast<int>(run.size()));
    }
    p.end();
    benchmark::DoNotOptimize(image.constBits());
  }
}

struct SilentNotifier : tarn::PdfNotifier {
  void showMessage(const tarn::PdfMessage&) override {}
  bool askRetry(const tarn::PdfMessage&) override { return false; }
};

// One chart PDF: grab, bitmap, JPEG at 98, the page (the window's steps but the boxes).
void BM_ChartPdf(benchmark::State& state) {
  tarn::plot::PlotWidget& chart = Chart();
  QTemporaryDir folder;
  const std::filesystem::path jpeg = std::filesystem::path(folder.path().toStdString()) / "chart.jpg";
  const std::filesystem::path pdf = std::filesystem::path(folder.path().toStdString()) / "chart.pdf";
  SilentNotifier notifier;
  const auto texts = tarn::MonthChartPdfTexts(12, "2026", "Bellevue");
  for (auto _ : state) {
    const QImage window = chart.grab().toImage();
    const QImage picture = window.copy(0, 0, window.width(), static_cast<int>(window.height() * 0.95));
    tarn::cDIBSection dib;
    tarn::CreateFromPicture(dib, picture);
    tarn::mIntelJPEGLibrary::SaveJpegFile(dib, jpeg, 98);
    if (!tarn::WriteMonthChartPdf(notifier, TARN_SOURCE_DIR "/data", texts, jpeg, pdf)) {
      state.SkipWithError("PDF not written");
      break;
    }
  }
}

BENCHMARK(BM_PlotWidgetMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainPolylineMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartPdf)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return tarn::RunWindowBenchmarks(argc, argv); }
