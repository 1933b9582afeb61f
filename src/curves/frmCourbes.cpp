#include "curves/frmCourbes.h"

#include <QLabel>
#include <QMenuBar>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "common/Numbers.h"
#include "curves/CurveWindows.h"
#include "curves/GraphToolbar.h"
#include "curves/frmPrinter.h"
#include "curves/plot/PlotWidget.h"
#include "link/Shared.h"
#include "platform/Messages.h"
#include "platform/Twips.h"

namespace tarn {
namespace {

constexpr const char* kFlowCaption = " D\xC3\xA9" "bit (m3/h) - Consommation [m3]";
constexpr const char* kFlowOnlyCaption = "D\xC3\xA9" "bit (m3/h)";
constexpr std::array<const char*, 7> kCaptions = {"S1", "SP", "S3", "S4", "S5", "D", "CONS"};

}  // namespace

frmCourbes::frmCourbes(Shared& shared, Messages& messages, FileDialogs& dialogs, PrinterService& printers,
                       QWidget* parent)
    : QDialog(parent), shared_(shared), messages_(messages), dialogs_(dialogs), printers_(printers) {
  setObjectName(QStringLiteral("frmCourbes"));
  setWindowTitle(QStringLiteral("  Historique"));
  choosePrinter_ = [this] { return frmPrinter::Choose(shared_, printers_, messages_, this); };

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* menus = new QMenuBar(this);
  layout->setMenuBar(menus);
  QMenu* file = menus->addMenu(QStringLiteral("&Fichier"));
  file->setObjectName(QStringLiteral("mnuFile"));
  QAction* open = file->addAction(QStringLiteral("&Ouvrir ..."));
  open->setObjectName(QStringLiteral("mnuApri"));
  file->addSeparator()->setObjectName(QStringLiteral("mnuNull1"));
  QAction* print = file->addAction(QStringLiteral("&Imprimer ..."));
  print->setObjectName(QStringLiteral("mnuStampa"));
  file->addSeparator()->setObjectName(QStringLiteral("mnuNull2"));
  QAction* quit = file->addAction(QStringLiteral("&Quitter"));
  quit->setObjectName(QStringLiteral("mnuUscita"));
  QAction* config = menus->addAction(QStringLiteral("&Configuration ..."));
  config->setObjectName(QStringLiteral("mnuConfigurazione"));
  config->setEnabled(false);
  connect(open, &QAction::triggered, this, [this] { mnuApri_Click(); });
  connect(print, &QAction::triggered, this, [this] { mnuStampa_Click(); });
  connect(quit, &QAction::triggered, this, [this] { mnuUscita_Click(); });

  client_ = new QWidget(this);
  client_->setMinimumSize(TwipsToPixels(10785), TwipsToPixels(6855));
  layout->addWidget(client_);
  graph_ = new plot::PlotWidget(client_);
  graph_->setObjectName(QStringLiteral("CWGraph1"));
  graph_->setGeometry(TwipsRect(0, 30, 10785, 6045));
  SetupGraph(graph_->model(), "Temperature \xC2\xB0" "C", kFlowCaption);
  graph_->model().axis(plot::AxisId::Left).caption = "Temperature \xC2\xB0" "C";
  toolbar_ = new GraphToolbar(*graph_, GraphToolbar::PadRelease::NoInteraction, kCaptions, 152, client_);
  toolbar_->setGeometry(TwipsRect(0, 6090, 7515, 765));
  resize(TwipsToPixels(10785), TwipsToPixels(6855) + menus->sizeHint().height());
}

void frmCourbes::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (shownOnce_) return;  // the printer dialog and other activations keep the curves
  shownOnce_ = true;
  QTimer::singleShot(0, this, [this] { LoadLogGraph(); });
}

void frmCourbes::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FitChartAboveStrip(*client_, *graph_, *toolbar_);
}

bool frmCourbes::LoadLogGraph() {
  historyLoaded_ = false;
  std::optional<std::filesystem::path> path = ChooseLogFile(dialogs_);
  if (!path) {
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    return false;
  }
  DayFileResult r = ReadDayFile(*path, shared_.ControllerVersion);
  if (!r.file) {
    messages_.information(QString::fromStdString(ErrorNumberText(r.error.number, r.error.text)));
    return false;
  }
  if (r.file->incomplete)
    messages_.show(MessageIcon::Warning, MessageButtons::Ok, QString::fromLatin1(kIncompleteFileText), {});
  applyDay(*r.file);
  historyLoaded_ = true;
  return true;
}

void frmCourbes::applyDay(const DayFile& day) {
  plot::PlotModel& m = graph_->model();
  m.title = kChartTitlePrefix + day.header;
  present_ = day.curveCount();
  for (std::size_t k = 0; k < 7; ++k) {
    std::vector<plot::Point> points;
    if (k < present_)
      for (std::size_t i = 0; i < day.rows.size(); ++i) points.push_back({DayFile::Day(i), day.rows[i][k]});
    m.setPoints(k, std::move(points));
    m.curve(k).colour = toolbar_->lamp(static_cast<int>(k))->maskColour();
  }
  graph_->setMouseMode(plot::MouseMode::Pan);
  const bool consumption = present_ >= 7;
  toolbar_->setConsumptionShown(consumption);
  m.axis(plot::AxisId::Right).caption = consumption ? kFlowCaption : kFlowOnlyCaption;
  m.rescale(plot::AxisId::X);
  m.rescale(plot::AxisId::Left);
  m.rescale(plot::AxisId::Right);
  graph_->refresh();
}

void frmCourbes::mnuStampa_Click() {
  if (!choosePrinter_ || !choosePrinter_()) return;
  std::vector<LegendEntry> legend;
  for (std::size_t k = 0; k < 7; ++k)
    legend.push_back({QString::fromLatin1(kCaptions[k]), kGraphCurveColours[k]});
  if (!PrintCurvePage(printers_, *graph_, CurveLogo(), LegendBand(legend)))
    messages_.show(MessageIcon::Critical, MessageButtons::Ok, QString::fromLatin1(kPrintFailedText), {});
}

}  // namespace tarn
