/*
 * Helpers shared by the history windows: they resize the chart and its strip of buttons, size
 * labels, ask for a log file and build the printed page. PrintCurvePage assembles that page from
 * the CurveLogo image, the LegendBand image and a finer render of the chart. It places them at the
 * twip rectangles of CurveLogo's companion CurvePageLayout and scales them to printer units.
 * ColourButton paints itself from its back colour, darkened when it is checkable and unchecked.
 */
#include "curves/CurveWindows.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPaintEvent>

#include "common/NumberText.h"
#include "curves/CurvePageLayout.h"
#include "curves/plot/PlotWidget.h"
#include "platform/FileDialogs.h"
#include "platform/Lamp.h"
#include "platform/PictureFile.h"
#include "platform/PrinterService.h"
#include "platform/Twips.h"
#include "platform/ProgramFolder.h"

namespace tarn {

void FitChartAboveStrip(const QWidget& client, QWidget& chart, QWidget& strip) {
  const QSize inner = client.size();
  const QRect c = chart.geometry();
  const int stripHeight = strip.height();
  // The chart's top margin must fit four times into the client height and the strip must leave
  // room, else nothing moves. Example: a 600 x 400 client, a chart at (8, 10) and a strip 40 high
  // give a chart of 584 x 350 and put the strip at y = 360.
  if (inner.height() <= 4 * c.top() || inner.height() <= stripHeight) return;
  const int width = inner.width() - 2 * c.left();
  const int height = inner.height() - stripHeight - c.top();
  if (width <= 0 || height <= 0) return;
  chart.setGeometry(c.left(), c.top(), width, height);
  strip.move(strip.x(), c.top() + height);
}

void FitLabel(QLabel& label, const QString& text) {
  const QFontMetrics fm(label.font());
  // Horizontal padding for both sides comes from the label's margin and half its indent, plus one
  // pixel each side; with margin and indent 0 it is 2 pixels.
  const int margin = 2 * (label.margin() + label.indent() / 2 + 1);
  const QSize needed(fm.horizontalAdvance(text.isEmpty() ? label.text() : text) + margin, fm.height());
  label.resize(label.size().expandedTo(needed));
}

std::optional<std::filesystem::path> ChooseLogFile(FileDialogs& dialogs) {
  std::optional<QString> path =
      dialogs.openFile(QStringLiteral("Ouvrir"), QString(), QStringLiteral("Log Files (*.log)|*.log;*.LOG"));
  if (!path || path->isEmpty()) return std::nullopt;
  return std::filesystem::path(path->toStdString());
}

QString ErrorNumberTitle(int number) {
  return QStringLiteral("Error Number") + QString::fromStdString(vbStr(number));
}

ColourButton::ColourButton(QWidget* parent) : QAbstractButton(parent) { setFocusPolicy(Qt::TabFocus); }

void ColourButton::setBackColour(std::uint32_t bgr) {
  if (back_ == bgr) return;
  back_ = bgr;
  update();
}

void ColourButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QColor fill = ColourFromBgr(back_);
  // darker(400) leaves a quarter of the brightness, so an unchecked lamp reads as off.
  if (isCheckable() && !isChecked()) fill = fill.darker(400);
  p.fillRect(rect(), fill);
  p.setPen(isDown() ? Qt::white : Qt::darkGray);
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  if (hasFocus()) {
    // The keyboard focus: a frame two pixels wide in the colour that stands
    // out from the button's own, since the button is too small for a dotted one.
    p.setPen(QPen(ContrastColour(fill), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
  }
  if (!text().isEmpty()) {
    p.setPen(Qt::black);
    p.drawText(rect(), Qt::AlignCenter, text());
  }
}

QImage LegendBand(const std::vector<LegendEntry>& entries) {
  QImage band(kLegendWidthPx, kLegendHeightPx, QImage::Format_RGB32);
  band.fill(Qt::white);
  QPainter p(&band);
  QFont f = p.font();
  f.setPixelSize(10);
  p.setFont(f);
  QFontMetrics fm(f);
  // Each entry takes an 8-pixel square at x and puts its name 11 pixels further on. The next entry
  // starts after the name's width plus 5 pixels; the first square starts 2 pixels in.
  int x = 2;
  for (const LegendEntry& e : entries) {
    p.fillRect(QRect(x, 5, 8, 8), ColourFromBgr(e.colour));
    p.setPen(Qt::black);
    p.drawRect(QRect(x, 5, 8, 8));
    x += 11;
    p.drawText(QRect(x, 0, kLegendWidthPx - x, kLegendHeightPx), Qt::AlignVCenter | Qt::AlignLeft, e.name);
    x += fm.horizontalAdvance(e.name) + 5;
  }
  return band;
}

QImage CurveLogo() {
  const QImage logo = ReadPictureFile(ProgramFolder() / "Logo.png");
  // A logo of any other size is also replaced by the blank box.
  if (logo.isNull() || logo.size() != QSize(kLogoWidthPx, kLogoHeightPx)) {
    // No logo beside the program: a white box of its size.
    QImage blank(kLogoWidthPx, kLogoHeightPx, QImage::Format_RGB32);
    blank.fill(Qt::white);
    return blank;
  }
  return logo;
}

namespace {

// Puts the plot area back to black however printing ends.
struct BlackPlotAreaGuard {
  plot::PlotWidget& chart;
  ~BlackPlotAreaGuard() {
    chart.model().plotAreaColour = 0x000000;
    chart.refresh();
  }
};

}  // namespace

PrintResult PrintCurvePage(PrinterService& printers, plot::PlotWidget& chart, const QImage& logo,
                           const QImage& legend) {
  // The guard is made before the plot area turns white, so its destructor restores black on every
  // return, including a page that does not fit or an exception.
  BlackPlotAreaGuard guard{chart};
  chart.model().plotAreaColour = 0xFFFFFF;
  chart.refresh();
  printers.setOrientation(QPageLayout::Landscape);
  return PrintDocument(printers, QStringLiteral("Courbes"), [&](PrintJob& job) {
    // The layout is computed in twips from the drawing area divided by device units per twip; each
    // rectangle is then multiplied back by k for drawing.
    const double k = job.devicePerTwip();
    QRectF area = job.drawingArea();
    CurvePage page = CurvePageLayout(area.width() / k, area.height() / k);
    if (!page.fits) return false;
    auto dev = [k](const TwipRect& r) { return QRectF(r.left * k, r.top * k, r.width * k, r.height * k); };
    QPainter& p = job.painter();
    p.drawImage(dev(page.logo), logo);
    // The image of the whole chart, as on screen (three times finer), stretched
    // onto the page.
    constexpr int kFiner = 3;
    // expandedTo keeps the image at least 1 x 1 for a chart with no size. The device pixel ratio
    // lets render draw at the chart's logical size into three times as many pixels each way.
    const QSize own = chart.size().expandedTo(QSize(1, 1));
    QImage picture(own * kFiner, QImage::Format_RGB32);
    picture.setDevicePixelRatio(kFiner);
    {
      QPainter ip(&picture);
      chart.render(ip, QRectF(QPointF(0, 0), QSizeF(own)));
    }
    p.drawImage(dev(page.graph), picture);
    p.drawImage(dev(page.legend), legend);
    return true;
  });
}

}  // namespace tarn
