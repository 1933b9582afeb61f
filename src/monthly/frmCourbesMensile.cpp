/*
 * Loads one month of probe readings through BuildMonthChart, shows each probe as a curve on a
 * PlotWidget, and lets the user toggle curves, zoom, and write the chart into a PDF. The
 * constructor builds the widgets and Form_Load hides probes without a name of their own. The first
 * show queues Form_Activate, which reads the settings and loads the month once. A load either
 * fills chart_ through applyMonth, which sets hasMonth_, or empties everything through clearMonth;
 * hasMonth_ gates the toggles, the zooms and the PDF. ranges_ holds the computed ranges,
 * applyRanges pushes them to the plot, and it takes back any axis the plot refuses.
 */
#include "monthly/frmCourbesMensile.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <cerrno>
#include <filesystem>
#include <new>
#include <optional>
#include <system_error>

#include "common/AtomicFile.h"
#include "common/Fields.h"
#include "common/NumberText.h"
#include "common/Numbers.h"
#include "common/SystemErrorText.h"
#include "curves/plot/PlotWidget.h"
#include "link/Shared.h"
#include "monthly/MonthChartPdf.h"
#include "monthly/MonthChartZoom.h"
#include "monthly/MonthSettings.h"
#include "monthly/ReportFileBox.h"
#include "common/RunTimeErrors.h"
#include "pdf/DIBSection.h"
#include "pdf/PdfNotifier.h"
#include "platform/DibQt.h"
#include "platform/DocumentOpener.h"
#include "platform/FileDialogs.h"
#include "platform/Lamp.h"
#include "platform/Messages.h"
#include "platform/ProgramFolder.h"
#include "platform/QtPdfNotifier.h"
#include "platform/SettingsStore.h"
#include "platform/Twips.h"
#include "platform/Utf8Text.h"

namespace tarn {

namespace {

constexpr int kJpegQuality = 98;
// writePdf rounds this half to even and keeps at least one row: a window 801 pixels high gives
// 760.95, so 761 rows.
constexpr double kCaptureHeight = 0.95;  // the capture keeps the window's top 95 %

// Indexed by probe, so kButtonNames[p] names the button that toggles curve p.
const char* const kButtonNames[kProbeCount] = {"cmdS1", "cmdSP", "cmdS3", "cmdS4", "cmdS5"};

// Every size in this window is written in twips and turned into pixels here.
int Px(int twips) { return TwipsToPixels(twips); }

// The pen colour of a curve from its button's MaskColor, as the chart takes it.
std::uint32_t CurveColour(std::uint32_t mask) {
  // The mask goes to ColorToRGB as decimal text; a negative red gives 0 (black), otherwise the
  // parts are packed as 0x00BBGGRR with red in the low byte.
  std::int16_t red = 0, green = 0, blue = 0;
  ColorToRGB(red, green, blue, std::to_string(mask));
  if (red < 0) return 0;
  return static_cast<std::uint32_t>(red) | (static_cast<std::uint32_t>(green) << 8) |
         (static_cast<std::uint32_t>(blue) << 16);
}


// The pictures of the zoom and PDF buttons, drawn rather than stored.
QIcon ButtonIcon(const QString& kind) {
  // A 40 by 40 transparent pixmap; any kind other than "pdf" draws a magnifier.
  QPixmap pm(40, 40);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  if (kind == QLatin1String("pdf")) {
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(Qt::white);
    p.drawRect(8, 3, 24, 32);
    p.setPen(QColor(200, 0, 0));
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(11);
    p.setFont(f);
    p.drawText(QRect(8, 12, 24, 14), Qt::AlignCenter, QStringLiteral("PDF"));
    return QIcon(pm);
  }
  // Ring, handle and a minus bar; "in" adds a vertical bar to make a plus, "none" adds a second
  // bar, "out" keeps the minus alone.
  p.setPen(QPen(Qt::black, 3));
  p.drawEllipse(QPointF(16, 16), 11, 11);
  p.drawLine(QPointF(24, 24), QPointF(36, 36));
  p.setPen(QPen(Qt::black, 2));
  p.drawLine(QPointF(10, 16), QPointF(22, 16));
  if (kind == QLatin1String("in")) p.drawLine(QPointF(16, 10), QPointF(16, 22));
  if (kind == QLatin1String("none")) p.drawLine(QPointF(10, 12), QPointF(22, 12));
  return QIcon(pm);
}

// The hourglass for the time of one handler, whichever way it ends.
class WaitCursor {
 public:
  // The override cursor is set here and restored when the object goes out of scope, on return or
  // on a throw; copying is deleted so each set has exactly one restore.
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

// home_ is the fallback folder offered for the chart PDF when FolderGraph is empty.
frmCourbesMensile::frmCourbesMensile(Shared& shared, SettingsStore& settings, Messages& messages,
                                     FileDialogs& dialogs, DocumentOpener& opener, QWidget* parent)
    : QDialog(parent),
      shared_(shared),
      settings_(settings),
      messages_(messages),
      dialogs_(dialogs),
      opener_(opener),
      home_(QDir::homePath().toStdString()) {
  setObjectName(QStringLiteral("frmCourbesMensile"));
  setWindowTitle(QStringLiteral("Historique mensuel"));
  // A maximise button and no minimise button.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  setWindowState(Qt::WindowMaximized);
  setModal(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  setAutoFillBackground(true);
  setWindowIcon(ButtonIcon(QStringLiteral("in")));
  // The size the window takes when it leaves the maximised state.
  resize(Px(10935), Px(8160));
  // buildWindow must come first: Form_Load reads buttons_ and labels_, which it creates.
  buildWindow();
  Form_Load();
}

frmCourbesMensile::~frmCourbesMensile() = default;

void frmCourbesMensile::buildWindow() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* bar = new QMenuBar(this);
  bar->setObjectName(QStringLiteral("menuBar"));
  QMenu* file = bar->addMenu(QStringLiteral("&Fichier"));
  file->setObjectName(QStringLiteral("mnuFile"));
  // A row without a text is a separator; "&Imprimer ..." has no handler:
  // choosing it does nothing.
  struct Item {
    const char* name;
    const char* text;
    void (frmCourbesMensile::*click)();
  };
  // "&Quitter" is wired to reject, which closes the modal dialog.
  const Item items[] = {
      {"mnuApri", "&Ouvrir ...", &frmCourbesMensile::mnuApri_Click},
      {"mnuNull1", nullptr, nullptr},
      {"mnuStampa", "&Imprimer ...", nullptr},
      {"mnuNull2", nullptr, nullptr},
      {"mnuUscita", "&Quitter", &frmCourbesMensile::reject},
  };
  for (const Item& item : items) {
    // Separators get an object name too; only rows with a handler are connected.
    QAction* a = item.text ? file->addAction(QString::fromLatin1(item.text)) : file->addSeparator();
    a->setObjectName(QString::fromLatin1(item.name));
    if (item.click) connect(a, &QAction::triggered, this, [this, click = item.click] { (this->*click)(); });
  }
  QAction* config = bar->addAction(QStringLiteral("&Configuration ..."));
  config->setObjectName(QStringLiteral("mnuConfigurazione"));
  // Shown but disabled and never connected.
  config->setEnabled(false);
  layout->setMenuBar(bar);

  plot_ = new plot::PlotWidget(this);
  plot_->setObjectName(QStringLiteral("MSChart1"));
  plot_->setMinimumSize(Px(3000), Px(2000));
  plot::PlotModel& m = plot_->model();
  m.backgroundColour = 0xFFFFFF;
  m.plotAreaColour = 0xFFFFFF;
  m.foregroundColour = 0x000000;
  m.gridColour = 0xC0C0C0;
  monthchart::SetupMonthChartAxes(m);
  // One curve per probe in probe order, so curve index i is probe i; setPoints(i) and curve(i)
  // rely on this.
  for (int p = 0; p < kProbeCount; ++p) {
    plot::Curve c;
    c.name = kProbeLabels[static_cast<std::size_t>(p)];
    c.colour = CurveColour(kMaskColours[static_cast<std::size_t>(p)]);
    m.addCurve(std::move(c));
  }
  connect(plot_, &plot::PlotWidget::pressed, this, [this](Qt::MouseButton button, QPointF pos) {
    // The button becomes 1 for left, 2 for right, 4 otherwise, and the pixel position becomes
    // twips from the chart's corner: pixel 100 is 1500 twips at 15 per pixel.
    const int vbButton = button == Qt::LeftButton ? 1 : button == Qt::RightButton ? 2 : 4;
    SelectZoomArea(vbButton, pos.x() * kTwipsPerPixel, pos.y() * kTwipsPerPixel);
  });
  // Stretch factor 1 gives the chart all spare height; the strip below keeps a fixed height.
  layout->addWidget(plot_, 1);

  // The strip under the chart: the probe row, then the zoom and PDF buttons.
  frame1_ = new QWidget(this);
  frame1_->setObjectName(QStringLiteral("Frame1"));
  frame1_->setFixedHeight(Px(1965));
  frame1_->setAutoFillBackground(true);
  frame1_->setPalette(palette());
  auto* strip = new QVBoxLayout(frame1_);
  strip->setContentsMargins(0, Px(240), 0, Px(30));
  strip->setSpacing(0);

  auto* probes = new QHBoxLayout;
  probes->setSpacing(0);
  // A stretch before the first group and after every group spreads the five button-label pairs
  // evenly.
  probes->addStretch(1);
  QFont labelFont(QStringLiteral("Arial"), 12);
  labelFont.setBold(true);
  for (int p = 0; p < kProbeCount; ++p) {
    const auto i = static_cast<std::size_t>(p);
    auto* b = new QPushButton(frame1_);
    b->setObjectName(QString::fromLatin1(kButtonNames[p]));
    b->setFixedSize(Px(255), Px(315));
    b->setFocusPolicy(Qt::TabFocus);  // Tab reaches it, Space toggles its curve, as in the other charts
    connect(b, &QPushButton::clicked, this, [this, p] { ProbeToggle(p); });
    buttons_[i] = b;
    // Buttons start in kStartColours; after a toggle off and on they take kMaskColours, which
    // differ for probe 0.
    setButtonColour(p, kStartColours[i]);
    auto* l = new QLabel(frame1_);
    l->setObjectName(QStringLiteral("Label1_%1").arg(p));
    l->setFont(labelFont);
    l->setTextFormat(Qt::PlainText);
    l->setText(QString::fromLatin1(kProbeLabels[i]));
    labels_[i] = l;
    probes->addWidget(b);
    probes->addSpacing(Px(50));
    probes->addWidget(l);
    probes->addStretch(1);
  }
  strip->addLayout(probes);
  strip->addStretch(1);

  auto* tools = new QHBoxLayout;
  tools->setSpacing(0);
  // Marker drawing follows this box's state, which starts unchecked, so curves show no markers
  // unless something checks it.
  check1_ = new QCheckBox(QStringLiteral("Mark"), frame1_);
  check1_->setObjectName(QStringLiteral("Check1"));
  check1_->setVisible(false);  // nothing in the window shows it
  connect(check1_, &QCheckBox::clicked, this, [this] { Check1_Click(); });
  // Left edges 4560, 5400, 6240 and 7080 twips, 735 square.
  struct Tool {
    const char* name;
    const char* icon;  // see ButtonIcon
    const char* tip;
    QPushButton* frmCourbesMensile::*button;
    void (frmCourbesMensile::*click)();
  };
  const Tool toolRow[] = {
      {"cmdnozoom", "none", "Mois entier", &frmCourbesMensile::cmdnozoom_, &frmCourbesMensile::cmdnozoom_Click},
      {"cmdzoomin", "in", "Zoom +", &frmCourbesMensile::cmdzoomin_, &frmCourbesMensile::cmdzoomin_Click},
      {"cmdzoomout", "out", "Zoom -", &frmCourbesMensile::cmdzoomout_, &frmCourbesMensile::cmdzoomout_Click},
      {"CmdPDF", "pdf", "PDF", &frmCourbesMensile::cmdPDF_, &frmCourbesMensile::CmdPDF_Click},
  };
  // Each button is 735 wide with a 105 gap, a pitch of 840: 4560, then 5400, 6240, 7080.
  tools->addSpacing(Px(4560));
  for (const Tool& t : toolRow) {
    auto* b = new QPushButton(frame1_);
    b->setObjectName(QString::fromLatin1(t.name));
    b->setFixedSize(Px(735), Px(735));
    b->setIcon(ButtonIcon(QString::fromLatin1(t.icon)));
    b->setIconSize(QSize(Px(735) - 10, Px(735) - 10));
    b->setToolTip(QString::fromLatin1(t.tip));
    connect(b, &QPushButton::clicked, this, [this, click = t.click] { (this->*click)(); });
    // Stores the button in its member, so cmdPDF_ exists before it is disabled below.
    this->*t.button = b;
    tools->addWidget(b);
    tools->addSpacing(Px(840 - 735));
  }
  // Until a month has been read there is no chart to write: a refused or
  // unread month is never written as a PDF of an empty month.
  cmdPDF_->setEnabled(false);
  tools->addStretch(1);
  strip->addLayout(tools);
  layout->addWidget(frame1_);
}

void frmCourbesMensile::Form_Load() {
  // A fresh window has no month loaded and no zoom square picked.
  monthLoaded_ = false;
  box_.clear();
  for (int p = 0; p < kProbeCount; ++p) {
    const auto i = static_cast<std::size_t>(p);
    const std::string name = settings_.get(ProbeNameKey(p));
    const std::string trimmed = TrimBlanks(name);
    // A probe without a name of its own has no button and no label; its curve stays.
    const bool absent = trimmed.empty() || trimmed == kProbeLabels[i];
    buttons_[i]->setVisible(!absent);
    labels_[i]->setVisible(!absent);
    if (!absent) labels_[i]->setText(FromUtf8(name));
  }
}

void frmCourbesMensile::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Set-up runs once, on first show: later activations (after a message box,
  // the save box, another window) leave the chart as it is.
  if (activated_) return;
  activated_ = true;
  // A zero-delay timer runs Form_Activate after the show returns, so the window is on screen
  // before the load and its messages.
  QTimer::singleShot(0, this, [this] { Form_Activate(); });
}

void frmCourbesMensile::Form_Activate() {
  const SettingReader get = [this](std::string_view key) { return settings_.get(key); };
  const QDate today = QDate::currentDate();
  // Settings are read on each activation, before the load, which uses the year, month, folder and
  // controller number set here.
  shared_.Info.ControllerNumber = ControllerNumberFromSettings(shared_.Info.ControllerNumber, get);
  hotelName_ = settings_.get(kHotelKey);
  chartYear_ = YearText(get, today.year());
  chartMonth_ = MonthSetting(get, today.month());
  chartLogFolder_ = settings_.get(kLogFolderInputKey);
  // Only the first load happens here; the Ouvrir menu reloads in any case.
  if (!monthLoaded_) LoadMonthChart();
}

void frmCourbesMensile::LoadMonthChart() {
  WaitCursor wait;
  // Cleared first so that any load that does not succeed leaves it false.
  monthLoaded_ = false;
  MonthChartRequest request;
  request.folder = chartLogFolder_;
  request.address = shared_.ControllerAddress;
  request.year = chartYear_;
  request.month = chartMonth_;
  request.controllerNumber = shared_.Info.ControllerNumber;
  MonthChart chart = BuildMonthChart(request);
  // An empty title leaves the previous title on the chart.
  if (!chart.title.empty()) {
    plot_->model().title = chart.title;
    plot_->update();
  }
  // The path of the last day built, even when the load stops at it.
  if (!chart.currentFile.empty()) currentFile_ = chart.currentFile;
  if (chart.loaded) {
    // Moved before applyMonth, which reads chart_; messages then come from chart_, since the local
    // chart is moved from.
    chart_ = std::move(chart);
    applyMonth();
    monthLoaded_ = true;
    showLoadMessages(chart_);
  } else {
    // Nothing of an earlier month stays to look at, toggle, zoom or write.
    clearMonth();
    // clearMonth has reset chart_, so the messages come from the local chart.
    showLoadMessages(chart);
  }
}

void frmCourbesMensile::clearMonth() {
  hasMonth_ = false;
  cmdPDF_->setEnabled(false);
  chart_ = MonthChart{};
  plot::PlotModel& m = plot_->model();
  // Every curve loses its points; shown_, the buttons and ranges_ are kept.
  for (std::size_t p = 0; p < m.curveCount(); ++p) m.setPoints(p, {});
  plot_->refresh();
}

void frmCourbesMensile::applyMonth() {
  hasMonth_ = true;
  cmdPDF_->setEnabled(true);
  probeMax_ = chart_.probeMax;
  plot::PlotModel& m = plot_->model();
  const bool marks = check1_->isChecked();
  for (int p = 0; p < kProbeCount; ++p) {
    const auto i = static_cast<std::size_t>(p);
    std::vector<plot::Point> points;
    points.reserve(chart_.rows.size());
    for (const ChartPointValue& v : ProbePoints(chart_, p)) {
      // A missing value becomes plot::kGap, so the curve breaks there instead of dropping to zero.
      points.push_back({v.x, v.y ? *v.y : plot::kGap});
    }
    m.setPoints(i, std::move(points));
    plot::Curve& c = m.curve(i);
    c.colour = CurveColour(kMaskColours[i]);
    // Visibility comes from shown_, so curves switched off stay off across a reload.
    c.visible = shown_[i];
    c.markers = shown_[i] && marks;
  }
  ranges_.Xmin = 0;
  // One day of margin on each side: a 31-day month spans 0 to 32.
  ranges_.Xmax = chart_.days + 1;
  ranges_.Ymin = 0;
  ranges_.Ymax = LoadYMaximum(probeMax_, overallMax_);
  applyRanges();
  plot_->refresh();
}

void frmCourbesMensile::applyRanges() {
  plot::PlotModel& m = plot_->model();
  fitDayLabels();
  const auto x = monthchart::DrawnRangeOf(ranges_.Xmin, ranges_.Xmax);
  const auto y = monthchart::DrawnRangeOf(ranges_.Ymin, ranges_.Ymax);
  // An axis the tick rule refuses keeps what it shows, and the window its range.
  if (!m.setRange(plot::AxisId::X, x.min, x.max)) {
    ranges_.Xmin = m.min(plot::AxisId::X);
    ranges_.Xmax = m.max(plot::AxisId::X);
  }
  if (!m.setRange(plot::AxisId::Left, y.min, y.max)) {
    ranges_.Ymin = m.min(plot::AxisId::Left);
    ranges_.Ymax = m.max(plot::AxisId::Left);
  }
}

void frmCourbesMensile::fitDayLabels() {
  const QFontMetrics fm(plot_->font());
  // Each day label is given the width of "00.0" plus 6 pixels: a 600-pixel plot area with a
  // 24-pixel text fits 600 / 30 = 20 labels.
  const double labelWidth = fm.horizontalAdvance(QStringLiteral("00.0")) + 6;
  const double width = plot_->plotArea(QRectF(plot_->rect())).width();
  plot_->model().axis(plot::AxisId::X).labelsThatFit = width / labelWidth;
}

void frmCourbesMensile::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // The constructor resizes before buildWindow creates the chart, hence the null check.
  if (plot_ != nullptr) fitDayLabels();
}

// Only the top of Y changes; callers follow with applyRanges and a refresh.
void frmCourbesMensile::applyFit() { ranges_.Ymax = FitYMaximum(probeMax_, shown_, overallMax_); }

void frmCourbesMensile::showLoadMessages(const MonthChart& chart) {
  for (const MonthChartMessage& m : chart.messages) {
    switch (m.kind) {
      case MonthChartMessage::Kind::NoFolder:
        // Each kind has its own box: a plain message, an OK warning, or an information box.
        messages_.plain(FromUtf8(m.text));
        break;
      case MonthChartMessage::Kind::Incomplete:
        messages_.show(MessageIcon::Warning, MessageButtons::Ok, FromUtf8(m.text), QString());
        break;
      case MonthChartMessage::Kind::Error:
        messages_.information(FromUtf8(m.text));
        break;
    }
  }
}

void frmCourbesMensile::setButtonColour(int p, std::uint32_t colour) {
  QPushButton* b = buttons_.at(static_cast<std::size_t>(p));
  // The colour is kept as the "backColor" property and drawn through a style sheet; 0 paints a
  // switched-off button black.
  b->setProperty("backColor", QVariant::fromValue(colour));
  b->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; border: 1px solid #808080; }")
                       .arg(ColourFromBgr(colour).name()));
}

void frmCourbesMensile::ProbeToggle(int p) {
  // Ignored until a month is on the chart, and for any index outside 0..kProbeCount-1.
  if (p < 0 || p >= kProbeCount || !hasMonth_) return;
  const auto i = static_cast<std::size_t>(p);
  plot::Curve& c = plot_->model().curve(i);
  if (shown_[i]) {
    setButtonColour(p, 0);
    shown_[i] = false;
    c.visible = false;
    c.markers = false;
  } else {
    shown_[i] = true;
    c.visible = true;
    c.markers = check1_->isChecked();
    setButtonColour(p, kMaskColours[i]);
  }
  // The X range is kept, but the top of Y becomes the fit of the curves now shown, whatever the
  // zoom had set.
  applyFit();
  applyRanges();
  plot_->refresh();
}

void frmCourbesMensile::Check1_Click() {
  const bool marks = check1_->isChecked();
  for (int p = 0; p < kProbeCount; ++p) {
    const auto i = static_cast<std::size_t>(p);
    // Curves that are switched off stay without markers.
    if (shown_[i]) plot_->model().curve(i).markers = marks;
  }
  plot_->refresh();
}

ChartGeometry frmCourbesMensile::chartGeometry() const {
  // The chart's place inside the window's area under the menu, as the window counts it.
  const QRect r = plot_->geometry();
  // The top is counted from under the menu bar, never below 0, and the pixel values are turned
  // into twips like the mouse positions.
  const int top = r.top() - (layout()->menuBar() ? layout()->menuBar()->height() : 0);
  ChartGeometry g;
  g.Left = r.left() * kTwipsPerPixel;
  g.Top = std::max(0, top) * kTwipsPerPixel;
  g.Width = r.width() * kTwipsPerPixel;
  g.Height = r.height() * kTwipsPerPixel;
  g.tppX = kTwipsPerPixel;
  g.tppY = kTwipsPerPixel;
  return g;
}

void frmCourbesMensile::SelectZoomArea(int button, double X, double Y) {
  const monthchart::ZoomPick pick = monthchart::SelectZoomArea(chartGeometry(), button, X, Y, box_);
  // Nothing to do means no repaint; any other pick stores the new box_, and the refresh wipes an
  // earlier square.
  if (pick.action == monthchart::ZoomPick::Action::Nothing) return;
  box_ = pick.box;
  plot_->refresh();  // wipes an earlier square
  if (pick.action != monthchart::ZoomPick::Action::Picked) return;
  const PickSquare& s = pick.square;
  plot_->setOverlaySquare(QRect(QPoint(s.left, s.top), QPoint(s.right, s.bottom)));
  // The square is drawn before the overflow error box opens.
  if (pick.overflow) errorBox(kErrorOverflow, QString::fromUtf8(StandardErrorText(kErrorOverflow)));
}

void frmCourbesMensile::cmdzoomin_Click() {
  if (!hasMonth_) return;
  // The fit is taken from the curves now shown; only an Applied result changes ranges_.
  const double fit = FitYMaximum(probeMax_, shown_, overallMax_);
  const ZoomResult r = monthchart::ZoomIn(chartGeometry(), ranges_, box_, chart_.days, fit, plot_->model());
  if (r.status != ZoomResult::Status::Applied) return;
  ranges_ = r.ranges;
  applyRanges();
  plot_->refresh();
}

void frmCourbesMensile::cmdzoomout_Click() {
  if (!hasMonth_) return;
  const double fit = FitYMaximum(probeMax_, shown_, overallMax_);
  const ZoomResult r = monthchart::ZoomOut(chartGeometry(), ranges_, box_, chart_.days, fit, plot_->model());
  if (r.status != ZoomResult::Status::Applied) return;
  ranges_ = r.ranges;
  applyRanges();
  plot_->refresh();
}

void frmCourbesMensile::cmdnozoom_Click() {
  if (!hasMonth_) return;
  // Back to the whole month with the fitted Y top, and the picked square is dropped.
  ranges_ = monthchart::NoZoom(chart_.days, FitYMaximum(probeMax_, shown_, overallMax_));
  box_.clear();
  applyRanges();
  plot_->refresh();
}

void frmCourbesMensile::errorBox(int number, const QString& text) {
  // The number is appended to "Error Number" through vbStr.
  messages_.criticalAbortRetryIgnore(text, QStringLiteral("Error Number") + FromUtf8(vbStr(number)));
}

void frmCourbesMensile::CmdPDF_Click() {
  // Disabled while a PDF is being made (a second click waits for the first)
  // and while no month is on the chart.
  if (!cmdPDF_->isEnabled() || !hasMonth_) return;
  // The window draws itself before anything changes on it: what covers it on
  // the screen is not captured, and the button shows as the user pressed it.
  const QImage window = grab().toImage();
  // Disabled for the duration, then re-enabled after writePdf returns, throws a JpegSaveError or
  // throws any other std::exception.
  cmdPDF_->setEnabled(false);
  WaitCursor wait;
  try {
    writePdf(window);
  } catch (const JpegSaveError& e) {
    // A JpegSaveError shows its own number and description; any other std::exception is given a
    // number and text by RunTimeErrorOf.
    errorBox(e.Number(), FromUtf8(e.Description()));
  } catch (const std::exception& e) {
    const RunTimeError error = RunTimeErrorOf(e);
    errorBox(error.number, FromUtf8(error.text));
  }
  cmdPDF_->setEnabled(true);
}

bool frmCourbesMensile::writePdf(const QImage& window) {
  const int height = static_cast<int>(RoundHalfEven(window.height() * kCaptureHeight));
  // Only the top rows are kept, and at least one row: a window 0 high still copies 1.
  const QImage picture = window.copy(0, 0, window.width(), std::max(1, height));
  cDIBSection dib;
  CreateFromPicture(dib, picture);
  // A missing bitmap is thrown as bad_alloc and reaches the std::exception handler of
  // CmdPDF_Click.
  if (dib.DIBSectionBitsPtr() == nullptr) throw std::bad_alloc();

  // The picture lives in a folder of its own, removed on every way out.
  QTemporaryDir folder;
  if (!folder.isValid()) {
    // Qt's reason is the system's English one: the durable writer's check of
    // the temporary folder says why in French (nothing found: a disk error).
    const std::filesystem::path temp = QDir::tempPath().toStdString();
    const std::error_code refused = CheckWriteTarget(temp / "chart.jpg");
    // The text names Qt's temporary folder; the system reason is the one CheckWriteTarget found,
    // or EIO when it found none.
    errorBox(kErrorFileAccess, QString::fromStdString(FileErrorText(
                                   kErrorFileAccess, temp, refused ? SystemErrorText(refused) : SystemErrorText(EIO))));
    return false;
  }
  const std::filesystem::path jpeg = std::filesystem::path(folder.path().toStdString()) / "chart.jpg";
  // Tests install a factory that fails; otherwise the library's own encoder writes the JPEG.
  if (encoderFactory_) {
    mIntelJPEGLibrary::SaveJpegFile(dib, jpeg, kJpegQuality, encoderFactory_);
  } else {
    mIntelJPEGLibrary::SaveJpegFile(dib, jpeg, kJpegQuality);
  }

  const std::filesystem::path proposal =
      ChartPdfProposal(ChartPdfFolder(settings_.get("FolderGraph"), home_),
                       shared_.Info.ControllerNumber, chartMonth_, hotelName_);
  // The proposal is FolderGraph's folder, or home_ when that is empty, plus a name built from
  // controller, month and hotel.
  const std::optional<std::filesystem::path> chosen = AskReportFile(dialogs_, messages_, proposal);
  if (!chosen) {
    // Remembered only when there is a folder to remember.
    const std::string folderSetting = ChartPdfFolderSetting(currentFile_);
    if (!folderSetting.empty()) settings_.set("FolderGraph", folderSetting);
    return false;
  }
  // The chosen file becomes currentFile_, and its folder the next proposal.
  currentFile_ = *chosen;
  const std::string folderSetting = ChartPdfFolderSetting(currentFile_);
  if (!folderSetting.empty()) settings_.set("FolderGraph", folderSetting);

  QtPdfNotifier notifier(messages_);
  // The notifier shows the writer's own messages; on failure the file is not opened.
  if (!WriteMonthChartPdf(notifier, ProgramFolder(),
                          MonthChartPdfTexts(chartMonth_, chartYear_, hotelName_), jpeg, currentFile_)) {
    return false;
  }
  // Only a complete write reaches the opener.
  OpenFinishedReport(opener_, messages_, currentFile_);
  return true;
}

}  // namespace tarn
