/*
 * A base for the history windows that builds the menu bar and client area and asks for a day file
 * once the window is first shown. It then loads, plots and prints days through the derived
 * window's chart, strip and hooks. loadDay reads the whole file before calling applyDay.
 * historyLoaded_ and the enabled state of the print action keep printing limited to a day that
 * loaded.
 */
#include "curves/DayChartWindow.h"

#include <QAction>
#include <QMenuBar>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "curves/frmPrinter.h"
#include "curves/plot/PlotWidget.h"
#include "link/Shared.h"
#include "platform/Messages.h"
#include "platform/PrinterService.h"

namespace tarn {

DayChartWindow::DayChartWindow(const char* objectName, Shared& shared, Messages& messages, FileDialogs& dialogs,
                               PrinterService& printers, QWidget* parent)
    : QDialog(parent), shared_(shared), messages_(messages), dialogs_(dialogs), printers_(printers) {
  setObjectName(QString::fromLatin1(objectName));
  setWindowTitle(QStringLiteral("  Historique"));
  // This is the default choice; setPrinterChoice can replace it, and mnuStampa_Click does nothing
  // if it is left empty.
  choosePrinter_ = [this] { return frmPrinter::Choose(shared_, printers_, messages_, this); };

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  menus_ = new QMenuBar(this);
  layout->setMenuBar(menus_);
  QMenu* file = menus_->addMenu(QStringLiteral("&Fichier"));
  file->setObjectName(QStringLiteral("mnuFile"));
  QAction* open = file->addAction(QStringLiteral("&Ouvrir ..."));
  open->setObjectName(QStringLiteral("mnuApri"));
  file->addSeparator()->setObjectName(QStringLiteral("mnuNull1"));
  QAction* print = file->addAction(QStringLiteral("&Imprimer ..."));
  print->setObjectName(QStringLiteral("mnuStampa"));
  print->setEnabled(false);  // until a day is loaded
  print_ = print;
  file->addSeparator()->setObjectName(QStringLiteral("mnuNull2"));
  QAction* quit = file->addAction(QStringLiteral("&Quitter"));
  quit->setObjectName(QStringLiteral("mnuUscita"));
  QAction* config = menus_->addAction(QStringLiteral("&Configuration ..."));
  config->setObjectName(QStringLiteral("mnuConfigurazione"));
  config->setEnabled(false);
  connect(open, &QAction::triggered, this, [this] { mnuApri_Click(); });
  connect(print, &QAction::triggered, this, [this] { mnuStampa_Click(); });
  connect(quit, &QAction::triggered, this, [this] { mnuUscita_Click(); });

  client_ = new QWidget(this);
  layout->addWidget(client_);
}

void DayChartWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The file is asked for once, after the window is on screen; the printer
  // dialog and other activations keep the curves.
  if (shownOnce_) return;
  shownOnce_ = true;
  // A zero-delay timer runs loadDay from the event loop, after the show event has finished.
  QTimer::singleShot(0, this, [this] { loadDay(); });
}

void DayChartWindow::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FitChartAboveStrip(*client_, dayChart(), strip());
}

bool DayChartWindow::loadDay() {
  // The flag is cleared first, so any early return, including a cancelled box, leaves printing
  // refused.
  historyLoaded_ = false;
  std::optional<std::filesystem::path> path = ChooseLogFile(dialogs_);
  if (!path) {
    // Queued: the window may still be on its way to the screen.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    return false;
  }
  fileName_ = *path;
  DayFileResult r = ReadDayFile(fileName_, shared_.ControllerVersion);
  if (!r.file) {
    // A failed read empties the chart before the failure box, so no curve or title of an earlier
    // day remains.
    clearDay();
    reportLoadFailure(r.error);
    return false;
  }
  if (r.file->incomplete)
    messages_.show(MessageIcon::Warning, MessageButtons::Ok, QString::fromLatin1(kIncompleteFileText), {});
  applyDay(*r.file);
  historyLoaded_ = true;
  print_->setEnabled(true);
  return true;
}

void DayChartWindow::clearDay() {
  print_->setEnabled(false);
  plot::PlotWidget& chart = dayChart();
  plot::PlotModel& m = chart.model();
  m.title.clear();
  for (std::size_t k = 0; k < m.curveCount(); ++k) m.setPoints(k, {});
  present_ = 0;
  chart.refresh();
}

void DayChartWindow::plotDay(const DayFile& day, double (*x)(std::size_t row)) {
  plot::PlotModel& m = dayChart().model();
  m.title = kChartTitlePrefix + day.header;
  present_ = day.curveCount();
  // The bound is the smaller of kDayCurves and the model's curve count. Curves from present_ on
  // get an empty point list but still get their colour. Example: a generation 1 file gives
  // present_ = 6, so curve 6 is emptied.
  for (std::size_t k = 0; k < kDayCurves && k < m.curveCount(); ++k) {
    std::vector<plot::Point> points;
    if (k < present_) {
      points.reserve(day.rows.size());
      for (std::size_t i = 0; i < day.rows.size(); ++i) points.push_back({x(i), day.rows[i][k]});
    }
    m.setPoints(k, std::move(points));
    m.curve(k).colour = curveColour(k);
  }
}

void DayChartWindow::mnuStampa_Click() {
  // Only a day read to its end is printed.
  if (!historyLoaded_ || !choosePrinter_ || !choosePrinter_()) return;
  const PrintResult printed = PrintCurvePage(printers_, dayChart(), CurveLogo(), LegendBand(printLegend()));
  if (!printed.ok) messages_.show(MessageIcon::Critical, MessageButtons::Ok, PrintFailedText(printed.reason), {});
}

}  // namespace tarn
