/*
 * Draws the event print model onto a print job and submits it through PrintDocument under the job
 * name "Evenements". Lines are laid from the top of the page down in the system's fixed font, each
 * line at its own size and style.
 */
#include "records/EventPrint.h"

#include <QFontDatabase>
#include <QPainter>

namespace tarn {

bool DrawEventPages(PrintJob& job, const std::vector<PrintLine>& lines) {
  QPainter& painter = job.painter();
  const QFont base = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  const double pageHeight = job.drawingArea().height();
  double y = 0;
  for (const PrintLine& line : lines) {
    QFont font = base;
    font.setPointSize(line.pointSize);
    font.setBold(line.style == PrintLine::Style::Bold);
    font.setItalic(line.style == PrintLine::Style::Italic);
    painter.setFont(font);
    const QFontMetricsF metrics(painter.font(), painter.device());
    // The y > 0 test means the first line on a page is always drawn, even one taller than the
    // page, so no loop of empty pages can start.
    if (y > 0 && y + metrics.height() > pageHeight) {
      if (!job.newPage()) return false;
      y = 0;
    }
    // Text is drawn at its baseline, so the ascent is added to the line's top; the next line then
    // starts one line spacing lower.
    painter.drawText(QPointF(0, y + metrics.ascent()), QString::fromStdString(line.text));
    y += metrics.lineSpacing();
  }
  return true;
}

PrintResult PrintEvents(PrinterService& printers, const std::vector<PrintLine>& lines) {
  return PrintDocument(printers, QStringLiteral("Evenements"),
                       [&lines](PrintJob& job) { return DrawEventPages(job, lines); });
}

}  // namespace tarn
