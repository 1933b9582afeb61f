#include "records/EventPrint.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace tarn {

bool PrintEvents(QPagedPaintDevice& device, const std::vector<PrintLine>& lines) {
  QPainter painter;
  if (!painter.begin(&device)) return false;
  const QFont base = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  const int pageHeight = device.height();
  int y = 0;
  for (const PrintLine& line : lines) {
    QFont font = base;
    font.setPointSize(line.pointSize);
    font.setBold(line.style == PrintLine::Style::Bold);
    font.setItalic(line.style == PrintLine::Style::Italic);
    painter.setFont(font);
    const QFontMetrics metrics = painter.fontMetrics();
    if (y > 0 && y + metrics.height() > pageHeight) {
      if (!device.newPage()) {
        painter.end();
        return false;
      }
      y = 0;
    }
    painter.drawText(0, y + metrics.ascent(), QString::fromStdString(line.text));
    y += metrics.lineSpacing();
  }
  return painter.end();
}

std::unique_ptr<QPrinter> DefaultEventPrinter() {
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull()) return nullptr;
  return std::make_unique<QPrinter>(info);
}

}  // namespace tarn
