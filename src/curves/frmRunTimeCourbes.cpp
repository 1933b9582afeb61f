/*
 * Shows the live curves window around a LiveCurvesEngine. The constructor wires the engine's hooks
 * to a RequestWaiter, the clock, the synoptic switch and the graph. It then lays out the graph,
 * the toolbar with value labels and hold button, and two time fields that set the time axis
 * limits. The first show queues runPreload(), and only the wait text is visible until it returns.
 * When it returns, the tools appear; a completed preload also starts the 2 s timer, whose ticks
 * feed the engine and refresh the value labels. reject() cancels a pending wait first and closes
 * only after the preload returns, and finishWindow() stops the timer and finishes the engine.
 */
#include "curves/frmRunTimeCourbes.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "common/HistoryFile.h"  // kProbeCount
#include "common/NumberText.h"
#include "curves/CurveWindows.h"
#include "curves/GraphToolbar.h"
#include "curves/plot/PlotWidget.h"
#include "link/Shared.h"
#include "platform/LocaleNumbers.h"
#include "platform/RequestWaiter.h"
#include "platform/Twips.h"

namespace tarn {
namespace {

constexpr const char* kTempCaption = "Temp\xC3\xA9rature (\xC2\xB0" "C)";
constexpr double kTimeAxisLead = 10.0 / 1440;  // the time axis reaches 10 min past now
constexpr const char* kHoldRunning = "Fermer";  // press to hold
constexpr const char* kHoldHeld = "Partir";     // press to run again
constexpr const char* kWaitText = "ATTENDRE .....";
constexpr const char* kLinkLost = "LIAISON PERDUE";

// The widest text a value label shows in the locale's numbers: a probe (the
// synoptic shows 0 above 990 °C), the flow and the consumption at the top of
// their 16-bit tenths.
QString WidestValueText(std::size_t i) {
  if (i < kProbeCount) return QStringLiteral(" 990\u00B0C");
  return OneDecimalText(3276.7) + (i == kFlowCurve ? QStringLiteral("m3/h") : QStringLiteral("m3"));
}

// Hour and minute as a fraction of a day, the graph's x unit; seconds are ignored. 06:30 gives 390
// / 1440, about 0.271.
double DaysOf(const QTime& t) { return (t.hour() * 60 + t.minute()) / 1440.0; }

}  // namespace

ClockReading SystemClock() {
  const QDateTime now = QDateTime::currentDateTime();
  const QDate d = now.date();
  const QTime t = now.time();
  // Milliseconds become a fraction of a second, so x values are finer than one second.
  return {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
}

frmRunTimeCourbes::frmRunTimeCourbes(Shared& shared, RequestEvents& events,
                                     std::function<void(bool)> setSynopticRefresh,
                                     std::function<ClockReading()> clock, QWidget* parent)
    : QDialog(parent), shared_(shared), clock_(std::move(clock)) {
  setObjectName(QStringLiteral("frmRunTimeCourbes"));
  setWindowTitle(QStringLiteral(" Courbes"));
  waiter_ = new RequestWaiter(events, this);

  LiveCurvesEngine::Hooks hooks;
  // Every engine request is routed through waiter_, which reject() can cancel.
  hooks.ask = [this](Request r) { return waiter_->ask(shared_, r); };
  hooks.now = clock_;
  hooks.setSynopticRefresh = std::move(setSynopticRefresh);
  hooks.append = [this](double x, const LiveRow& row) { appendPoint(x, row); };
  // events is captured by reference, so it must outlive the window.
  hooks.linkLive = [&events] { return events.linkLive(); };
  engine_ = std::make_unique<LiveCurvesEngine>(shared_, std::move(hooks));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* menus = new QMenuBar(this);
  layout->setMenuBar(menus);
  QMenu* file = menus->addMenu(QStringLiteral("&Fichier"));
  file->setObjectName(QStringLiteral("mnuFile"));
  file->addSeparator()->setObjectName(QStringLiteral("mnuNull1"));
  QAction* quit = file->addAction(QStringLiteral("&Quitter"));
  quit->setObjectName(QStringLiteral("mnuUscita"));
  connect(quit, &QAction::triggered, this, [this] { mnuUscita_Click(); });

  client_ = new QWidget(this);
  client_->setMinimumSize(TwipsToPixels(9915), TwipsToPixels(8775));
  layout->addWidget(client_);
  graph_ = new plot::PlotWidget(client_);
  graph_->setObjectName(QStringLiteral("CWGraph1"));
  graph_->setGeometry(TwipsRect(120, 60, 9675, 7815));
  SetupGraph(graph_->model(), kTempCaption, kFlowCaption);
  graph_->model().setCapacity(kLiveChartLength);
  graph_->setMouseMode(plot::MouseMode::Pan);

  toolbar_ = new GraphToolbar(*graph_, GraphToolbar::PadRelease::KeepMode, kGraphCurveNames, 205, client_);
  toolbar_->setGeometry(TwipsRect(1260, 7920, 7365, 795));
  hold_ = new QPushButton(QString::fromLatin1(kHoldRunning), toolbar_);
  hold_->setObjectName(QStringLiteral("CWButton5"));
  hold_->setCheckable(true);
  hold_->setGeometry(150, 3, 52, 46);
  // Stays disabled until a completed preload starts the timer.
  hold_->setEnabled(false);
  connect(hold_, &QPushButton::clicked, this, [this] { ToggleHold(); });
  // Each value label under its lamp, as wide as the widest value it shows.
  std::array<int, kGraphCurves> valueWidths{};
  for (std::size_t i = 0; i < kGraphCurves; ++i) {
    auto* v = new QLabel(QStringLiteral("-----"), toolbar_);
    v->setObjectName(QStringLiteral("lblMisura_%1").arg(i));
    v->setTextFormat(Qt::PlainText);
    QFont small = v->font();
    small.setPointSize(7);
    v->setFont(small);
    values_[i] = v;
    // One pixel of margin on the widest text's advance; the toolbar lays its columns from these
    // widths.
    valueWidths[i] = QFontMetrics(small).horizontalAdvance(WidestValueText(i)) + 1;
  }
  toolbar_->layColumns(valueWidths);
  for (std::size_t i = 0; i < kGraphCurves; ++i) {
    QLabel* v = values_[i];
    // Each label takes its column's left and width from the toolbar, and is at least 20 px tall.
    v->setGeometry(toolbar_->columnLeft(static_cast<int>(i)), 27, toolbar_->columnWidth(static_cast<int>(i)),
                   std::max(20, QFontMetrics(v->font()).height()));
  }

  frame2_ = new QFrame(client_);
  frame2_->setObjectName(QStringLiteral("Frame2"));
  frame2_->setGeometry(TwipsRect(120, 7920, 1125, 375));
  frame3_ = new QFrame(client_);
  frame3_->setObjectName(QStringLiteral("Frame3"));
  frame3_->setGeometry(TwipsRect(8700, 7920, 1095, 375));
  auto timeEdit = [](QWidget* parent, const char* name) {
    auto* e = new QTimeEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setDisplayFormat(QStringLiteral("H:mm"));
    e->setGeometry(1, 1, 46, 23);
    e->setKeyboardTracking(false);
    e->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return e;
  };
  limitMin_ = timeEdit(frame2_, "CWNumEdit2");
  limitMax_ = timeEdit(frame3_, "CWNumEdit1");
  auto* ok2 = new QPushButton(QStringLiteral("OK"), frame2_);
  ok2->setObjectName(QStringLiteral("CWButton6"));
  ok2->setGeometry(48, 1, 26, 23);
  auto* ok1 = new QPushButton(QStringLiteral("OK"), frame3_);
  ok1->setObjectName(QStringLiteral("CWButton7"));
  ok1->setGeometry(48, 1, 24, 23);
  connect(ok1, &QPushButton::clicked, this, [this] { ApplyXLimit1(); });
  connect(ok2, &QPushButton::clicked, this, [this] { ApplyXLimit2(); });
  // Each field applies whenever its time changes, besides its OK button. Keyboard tracking is off,
  // so typed times apply once editing ends.
  connect(limitMax_, &QTimeEdit::timeChanged, this, [this] { ApplyXLimit1(); });
  connect(limitMin_, &QTimeEdit::timeChanged, this, [this] { ApplyXLimit2(); });

  text1_ = new QLabel(QString::fromLatin1(kWaitText), client_);
  text1_->setObjectName(QStringLiteral("Text1"));
  text1_->setTextFormat(Qt::PlainText);
  QFont big = text1_->font();
  big.setPointSize(24);
  big.setBold(true);
  text1_->setFont(big);
  text1_->setStyleSheet(QStringLiteral("color: yellow; background: transparent;"));
  text1_->setAlignment(Qt::AlignCenter);
  // Around the centre of its design place, wide enough for every text it shows.
  const QRect text1Place = TwipsRect(3600, 3450, 3615, 525);
  text1_->setGeometry(text1Place);
  for (const char* text : {kWaitText, kLinkLost}) FitLabel(*text1_, QString::fromLatin1(text));
  // After fitting, the label is moved so its centre matches the design rectangle's centre.
  text1_->move(text1Place.center() - text1_->rect().center());

  // The tools stay hidden during the preload; runPreload() shows them.
  toolbar_->hide();
  frame2_->hide();
  frame3_->hide();

  // Generation 1 has no consumption.
  if (engine_->generation() < 2) {
    toolbar_->setConsumptionShown(false);
    values_[kConsumptionCurve]->hide();
    graph_->model().axis(plot::AxisId::Right).caption = kFlowOnlyCaption;
    // Curve 6 is hidden on the chart, and the right axis caption drops consumption.
    graph_->model().curve(6).visible = false;
  }
  // The title's date comes from the same clock the engine uses, read once here.
  const ClockReading today = clock_();
  graph_->model().title = std::string(kChartTitlePrefix) + PadZeros(shared_.ControllerAddress, 4) + "  -  " +
                          PadZeros(today.day, 2) + "/" + PadZeros(today.month, 2) + "/" +
                          PadZeros(today.year, 4);

  timer_ = new QTimer(this);
  timer_->setInterval(kLiveTickMs);
  connect(timer_, &QTimer::timeout, this, [this] { Timer1_Timer(); });
  resize(TwipsToPixels(9915), TwipsToPixels(8775) + menus->sizeHint().height());
}

// finish() acts only once, so calling it after finishWindow() adds nothing.
frmRunTimeCourbes::~frmRunTimeCourbes() { engine_->finish(); }

void frmRunTimeCourbes::appendPoint(double x, const LiveRow& row) {
  plot::PlotModel& m = graph_->model();
  // Both bounds are checked: a model with fewer curves takes only its first values.
  for (std::size_t k = 0; k < kGraphCurves && k < m.curveCount(); ++k) m.append(k, {x, row[k]});
  graph_->update();
}

void frmRunTimeCourbes::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (shownOnce_) return;
  // shownOnce_ keeps a later show from starting a second preload. The zero-delay timer lets the
  // show complete first.
  shownOnce_ = true;
  // The preload starts once the window is on screen.
  QTimer::singleShot(0, this, [this] { runPreload(); });
}

void frmRunTimeCourbes::runPreload() {
  const LiveCurvesEngine::PreloadEnd end = engine_->preload();
  preloadOver_ = true;
  // A cancelled wait, a quit during the wait or a closing waiter all stop here, before the tools
  // are shown.
  if (end == LiveCurvesEngine::PreloadEnd::Closed || closeAfterWait_ || waiter_->closing()) {
    // The window is closing: the waiter closes it, or the quit asked for it.
    if (closeAfterWait_) QMetaObject::invokeMethod(this, [this] { QDialog::reject(); }, Qt::QueuedConnection);
    return;
  }
  // Only a completed preload starts the ticks. After LinkLost the tools still show, but the timer
  // and hold stay off.
  if (end == LiveCurvesEngine::PreloadEnd::Completed) {
    timer_->start();
    hold_->setEnabled(true);
  }
  text1_->hide();
  toolbar_->show();
  frame2_->show();
  frame3_->show();
  plot::PlotModel& m = graph_->model();
  m.rescale(plot::AxisId::Left);
  m.rescale(plot::AxisId::Right);
  m.rescale(plot::AxisId::X);
  // The time axis reaches at least ten minutes past now.
  const double now = engine_->daysSincePreloadMidnight(clock_());
  // When rescaling to the history ends short of now plus ten minutes, the X range is widened. At
  // noon, now is 0.5 and the maximum becomes about 0.5069.
  if (m.max(plot::AxisId::X) < now + kTimeAxisLead)
    m.setRange(plot::AxisId::X, std::min(m.min(plot::AxisId::X), now), now + kTimeAxisLead);
  graph_->refresh();
  if (engine_->linkLost()) showLinkLost();
}

void frmRunTimeCourbes::showLinkLost() {
  // Said once; the curves and their tools stay for the user to look at.
  if (linkLostShown_) return;
  linkLostShown_ = true;
  // Stopping the timer ends the ticks; the engine already appends nothing more.
  timer_->stop();
  hold_->setEnabled(false);
  text1_->setText(QString::fromLatin1(kLinkLost));
  text1_->show();
  text1_->raise();
}

void frmRunTimeCourbes::Timer1_Timer() {
  if (engine_->finished()) return;
  if (engine_->tick()) {
    // Released by the tick: the button shows it without a click.
    hold_->setChecked(false);
    hold_->setText(QString::fromLatin1(kHoldRunning));
  }
  // Checked after the tick, since tick() is where the engine notices the loss.
  if (engine_->linkLost()) {
    showLinkLost();
    return;
  }
  showValues();
}

void frmRunTimeCourbes::showValues() {
  const LiveSample& v = shared_.LiveValues;
  const double temps[kProbeCount] = {v.S1, v.SP, v.S3, v.S4, v.S5};
  for (int k = 0; k < kProbeCount; ++k) {
    const double t = temps[k];
    // Non-negative values get a leading space to line up with a negative value's minus sign.
    values_[static_cast<std::size_t>(k)]->setText((t >= 0 ? QStringLiteral(" ") : QString()) +
                                                  QString::number(t) + QStringLiteral("\u00B0C"));
  }
  values_[kFlowCurve]->setText(OneDecimalText(v.Flow) + QStringLiteral("m3/h"));
  if (engine_->generation() >= 2) values_[kConsumptionCurve]->setText(OneDecimalText(v.Consumption) + QStringLiteral("m3"));
}

void frmRunTimeCourbes::ToggleHold() {
  // Clicks before the preload is over or after finish are ignored.
  if (engine_->finished() || !preloadOver_) return;
  hold_->setEnabled(false);
  engine_->toggleHold();
  hold_->setEnabled(true);
  // Checked state and caption are taken from held(), not from the click, so the button matches the
  // engine.
  hold_->setChecked(engine_->held());
  hold_->setText(QString::fromLatin1(engine_->held() ? kHoldHeld : kHoldRunning));
  graph_->refresh();
}

void frmRunTimeCourbes::ApplyXLimit1() {
  plot::PlotModel& m = graph_->model();
  const double max = DaysOf(limitMax_->time());
  if (m.min(plot::AxisId::X) >= max) return;  // a minimum at or past the maximum is ignored
  m.setRange(plot::AxisId::X, m.min(plot::AxisId::X), max);
  graph_->refresh();
}

void frmRunTimeCourbes::ApplyXLimit2() {
  plot::PlotModel& m = graph_->model();
  const double min = DaysOf(limitMin_->time());
  // Same rule for the minimum: a value at or past the current maximum is ignored.
  if (min >= m.max(plot::AxisId::X)) return;
  m.setRange(plot::AxisId::X, min, m.max(plot::AxisId::X));
  graph_->refresh();
}

void frmRunTimeCourbes::finishWindow() {
  // The timer stops first; finish() then resumes the synoptic and drops any kept samples.
  timer_->stop();
  engine_->finish();
}

void frmRunTimeCourbes::mnuUscita_Click() { reject(); }

void frmRunTimeCourbes::reject() {
  if (waiter_->waiting()) {
    // The wait ends first; the window closes once the preload has returned.
    closeAfterWait_ = true;
    waiter_->cancel();
    return;
  }
  finishWindow();
  QDialog::reject();
}

void frmRunTimeCourbes::closeEvent(QCloseEvent* event) {
  // A close during a wait never gets here: the waiter ends the wait first and
  // closes the window afterwards.
  finishWindow();
  QDialog::closeEvent(event);
}

void frmRunTimeCourbes::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  const int W = client_->width(), H = client_->height();
  const QRect g = graph_->geometry();
  const int frameH = toolbar_->height();
  // Nothing moves when the client is too small to leave the graph a positive height or width.
  if (H - frameH - g.top() <= 0) return;
  // The graph's left offset is mirrored on the right, keeping equal margins.
  const int width = W - 2 * g.left();
  const int height = H - frameH - g.top();
  if (width <= 0) return;
  graph_->setGeometry(g.left(), g.top(), width, height);
  // The strips sit right under the graph, and Frame3 stays flush with its right edge.
  const int top = g.top() + height;
  toolbar_->move(toolbar_->x(), top);
  frame2_->move(frame2_->x(), top);
  frame3_->move(g.left() + width - frame3_->width(), top);
  // The wait or link-lost text is re-centred on the graph while it can be shown.
  if (text1_->isVisible() || !preloadOver_ || linkLostShown_)
    text1_->move(g.left() + width / 2 - text1_->width() / 2, g.top() + height / 2 - text1_->height() / 2);
}

}  // namespace tarn
