#pragma once
// Shared pieces of the curve window tests: fixture paths, a temporary folder,
// PDF tools and pixel checks.

#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <filesystem>
#include <string>
#include "support/WaitBounds.h"


namespace tarn::testing {

inline QString Fixture(const char* name) {
  return QString::fromStdString((std::filesystem::path(TARN_FIXTURES_DIR) / "curves" / name).string());
}

// Output of a tool, empty when it did not run.
inline QString Run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(testing::ScaledMs(std::chrono::seconds(60)))) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The first page of a PDF as an image, at `dpi`.
inline QImage PdfPage(const QString& pdf, const QString& folder, int dpi = 72) {
  QString stem = QDir(folder).filePath(QStringLiteral("page"));
  Run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                                   QStringLiteral("-singlefile"), pdf, stem});
  return QImage(stem + QStringLiteral(".png"));
}

// True when the colour is within `tol` of (r, g, b) on every channel.
inline bool Near(QColor c, int r, int g, int b, int tol = 40) {
  return std::abs(c.red() - r) <= tol && std::abs(c.green() - g) <= tol && std::abs(c.blue() - b) <= tol;
}

// How many pixels of `img` inside `area` are near the colour.
inline int CountNear(const QImage& img, QRect area, int r, int g, int b, int tol = 40) {
  int n = 0;
  area = area.intersected(img.rect());
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (Near(img.pixelColor(x, y), r, g, b, tol)) ++n;
  return n;
}

// True when a control looks different once the keyboard focus is on it: its
// window active, the focus brought by Tab changes some pixel of its picture.
inline bool FocusIsShown(QWidget& window, QWidget& control) {
  window.activateWindow();
  if (!testing::WaitForActive(&window)) return false;
  control.clearFocus();
  const QImage without = control.grab().toImage();
  control.setFocus(Qt::TabFocusReason);
  if (!control.hasFocus()) return false;
  const QImage with = control.grab().toImage();
  control.clearFocus();
  return with != without;
}

// True when a label shows its whole text: it is at least as wide and as high
// as the text in its font.
inline bool TextFits(const QLabel& label) {
  const QFontMetrics fm(label.font());
  return label.width() >= fm.horizontalAdvance(label.text()) && label.height() >= fm.height();
}

// Where a label's text ends on its parent (left-aligned text).
inline int TextRight(const QLabel& label) {
  return label.x() + QFontMetrics(label.font()).horizontalAdvance(label.text());
}

}  // namespace tarn::testing
