#include "synoptic/frmTemperatureCas1.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

#include <algorithm>

#include "common/HistoryFile.h"  // kProbeCount
#include "common/NumberText.h"
#include "common/RegularFile.h"
#include "pdf/JpegHeader.h"
#include "platform/ControllerDatabase.h"
#include "platform/Lamp.h"
#include "platform/LocaleNumbers.h"
#include "platform/Messages.h"
#include "platform/NativeWindowWatch.h"
#include "platform/RequestWaiter.h"
#include "platform/RunModal.h"
#include "synoptic/SynopticChoice.h"
#include "synoptic/frmSelSinottico.h"

namespace tarn {
namespace {

// Largest installation picture read; the placeholders are some 60 KB.
constexpr std::size_t kMaxPictureBytes = std::size_t{64} << 20;

QImage BuiltInPicture() {
  QImage image(kPlaceholderPictureSize.Width, kPlaceholderPictureSize.Height, QImage::Format_RGB32);
  image.fill(QColor(192, 192, 192));
  return image;
}

// Old values (board silent, link stopped) are drawn in this grey instead of
// the palette's disabled text colour, which stands at about 1.6:1 against a
// light picture: plainly greyed beside the live black, and still some 4:1
// against the placeholders' background.
const QColor kStaleValueText(112, 112, 112);
// Pixels a window manager's frame may take, each side (the title bar four
// times that), before the window is shown and its frame is known.
constexpr int kFrameAllowance = 8;

// The names and captions of the hidden output labels nothing ever shows.
constexpr std::array<const char*, kSynopticLamps> kOutputNames = {
    "AL1", "C1", "T2", "T1", "Y6", "Y5", "CT1", "T3", "T1 cLONE", "Y5 Clone", "C1Clone",
};

}  // namespace

frmTemperatureCas1::frmTemperatureCas1(Shared& shared, RequestEvents& events, Messages& messages,
                                       std::filesystem::path programFolder, std::filesystem::path databaseFile,
                                       QWidget* parent)
    : QMainWindow(parent, Qt::Window),
      shared_(shared),
      events_(events),
      messages_(messages),
      programFolder_(std::move(programFolder)),
      databaseFile_(std::move(databaseFile)),
      separator_(DecimalSeparator()) {
  setObjectName(QStringLiteral("frmTemperatureCas1"));
  setWindowTitle(QStringLiteral("Synoptique d'installation"));
  buildMenus();
  buildControls();
  chooser_ = [this] {
    frmSelSinottico chooser(shared_, messages_, programFolder_, databaseFile_, this);
    chooser.setFailureReporter([this](const std::string& text) { report(text); });
    RunModal(chooser);
  };
  // The refresh runs from the creation of the window.
  timer1_ = new QTimer(this);
  timer1_->setObjectName(QStringLiteral("Timer1"));
  timer1_->setInterval(kSynopticTickMs);
  connect(timer1_, &QTimer::timeout, this, &frmTemperatureCas1::Timer1_Timer);
  timer1_->start();

  // Its own teardown destroys its native window: the watch tells no loss then.
  new NativeWindowWatch(*this, [this] { nativeWindowLost(); });
}

frmTemperatureCas1::~frmTemperatureCas1() = default;

bool frmTemperatureCas1::hasNativeWindow() const { return HasNativeWindow(*this); }

bool frmTemperatureCas1::nativeWindowGone() const { return shown_ && !hasNativeWindow(); }

void frmTemperatureCas1::nativeWindowLost() {
  if (nativeLost_) return;
  nativeLost_ = true;
  tellClosed();
  // Not close(): a window without its platform window ignores it. From the
  // event loop, so never inside a tick nor inside the teardown that told it;
  // a pending measure request is left to the poll loop, as on a close.
  QMetaObject::invokeMethod(
      this,
      [this] {
        timer1_->stop();
        hide();
        if (testAttribute(Qt::WA_DeleteOnClose)) deleteLater();
      },
      Qt::QueuedConnection);
}

void frmTemperatureCas1::tellClosed() {
  if (closedTold_) return;
  closedTold_ = true;
  emit closed();
}

void frmTemperatureCas1::buildMenus() {
  auto item = [this](QMenu* menu, const char* name, const QString& caption) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
  };
  auto menu = [this](const char* name, const QString& caption) {
    QMenu* m = menuBar()->addMenu(caption);
    m->setObjectName(QString::fromLatin1(name));
    m->menuAction()->setObjectName(QString::fromLatin1(name));
    return m;
  };
  QMenu* file = menu("mnuFile", QStringLiteral("&Fichier"));
  connect(item(file, "mnuUscita", QStringLiteral("&Quitter")), &QAction::triggered, this, [this] { close(); });
  QMenu* conf = menu("mnuConfigurazione", QStringLiteral("&Installation"));
  connect(item(conf, "mnuImpianto1", QStringLiteral("&Installation ...")), &QAction::triggered, this,
          &frmTemperatureCas1::mnuImpianto1_Click);
  QMenu* curves = menu("mnuCurve", QStringLiteral("&Courbes"));
  connect(item(curves, "mnuA", QStringLiteral("&Afficher ...")), &QAction::triggered, this, [this] {
    if (liveCurves_) liveCurves_();
  });
  item(curves, "mnuConf", QStringLiteral("&Configurer ..."))->setEnabled(false);
}

void frmTemperatureCas1::buildControls() {
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("pictureScroll"));
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(false);  // the picture keeps its size: its controls keep their places
  // The window's one field: the arrows and Page Up/Down scroll the picture
  // where the screen is too small for it.
  scroll_->setFocusPolicy(Qt::StrongFocus);
  area_ = new QWidget;
  area_->setObjectName(QStringLiteral("picture"));
  scroll_->setWidget(area_);
  setCentralWidget(scroll_);
  imgImpianto_ = new QLabel(area_);
  imgImpianto_->setObjectName(QStringLiteral("imgImpianto"));
  imgImpianto_->move(0, 0);

  for (int i = 0; i < kSynopticLabels; ++i) {
    auto* label = new QLabel(QString::fromUtf8(kSynopticDesignCaptions[i]), area_);
    label->setTextFormat(Qt::PlainText);
    labels_[i] = label;
    controls_[i] = label;
  }
  for (int k = 0; k < kSynopticLamps; ++k) {
    auto* lamp = new Lamp(area_, kSynopticLampDark);
    lamps_[k] = lamp;
    controls_[LampSlot(k)] = lamp;
  }
  auto caption = [this](int placement, const char* text) {
    auto* label = new QLabel(QString::fromUtf8(text), area_);
    label->setTextFormat(Qt::PlainText);
    controls_[placement] = label;
  };
  caption(kPlaceDefaut, "d\xC3\xA9" "faut");
  caption(kPlaceChoc, "choc thermique");
  // Texts stand above the lamps: a few drawings put a lamp over a value.
  for (int i = 0; i < kSynopticLabels; ++i) labels_[i]->raise();
  controls_[kPlaceDefaut]->raise();
  controls_[kPlaceChoc]->raise();
  for (QLabel* label : labels_) {
    QPalette p = label->palette();
    p.setColor(QPalette::Disabled, QPalette::WindowText, kStaleValueText);
    label->setPalette(p);
  }
  for (int i = 0; i < kSynopticPlacements; ++i) {
    controls_[i]->setObjectName(QString::fromLatin1(kSynopticControlNames[i]));
    const PixelSize size = SynopticControlSize(i);
    controls_[i]->setFixedSize(size.Width, size.Height);
  }
  // Hidden labels of the design that nothing ever shows.
  for (int k = 0; k < kSynopticLamps; ++k) {
    auto* hidden = new QLabel(QString::fromLatin1(kOutputNames[k]), area_);
    hidden->setObjectName(QStringLiteral("lblOut%1").arg(k));
    hidden->hide();
  }
  auto* label1 = new QLabel(QStringLiteral("Contact by-pass thermostat"), area_);
  label1->setObjectName(QStringLiteral("Label1"));
  label1->hide();

  // Until the first placement every control stands where row 8.4 puts it.
  const SynopticRow& design = SynopticDesignRow();
  for (int i = 0; i < kSynopticControls; ++i) placeAt(i, design.Places[i]);
  const TwipPoint lamp0 = design.Places[LampSlot(0)], lamp6 = design.Places[LampSlot(6)];
  placeAt(kPlaceDefaut, {lamp0.Left + kCaptionOffsetLeft, lamp0.Top + kCaptionOffsetTop});
  placeAt(kPlaceChoc, {lamp6.Left + kCaptionOffsetLeft, lamp6.Top + kCaptionOffsetTop});
  const auto rooms = TextRooms(design.Family, design.Number);
  for (int i = 0; i < kSynopticPlacements; ++i) {
    if (IsTextPlacement(i)) giveRoom(i, rooms[static_cast<std::size_t>(i)]);
  }
  showPicture(BuiltInPicture());
}

void frmTemperatureCas1::placeAt(int placement, TwipPoint twips) {
  controls_[placement]->move(TwipsToPixels(twips.Left), TwipsToPixels(twips.Top));
}

void frmTemperatureCas1::giveRoom(int placement, const TextRoom& room) {
  // The label keeps its place; a room to its left moves it there (a label
  // placed at a table's position is asked for by its Left and Top).
  QWidget* control = controls_[static_cast<std::size_t>(placement)];
  const int x = std::min(control->x(), room.Left);
  if (x != control->x()) control->move(x, control->y());
  control->setFixedSize(room.Right - x, room.Height);
  control->setContentsMargins(room.Left - x, 0, 0, 0);
}

void frmTemperatureCas1::showPicture(const QImage& image) {
  imgImpianto_->setPixmap(QPixmap::fromImage(image));
  imgImpianto_->setFixedSize(image.size());
  imgImpianto_->lower();
  area_->setFixedSize(image.size());
  // The area below the menu bar is the picture, as far as the screen allows;
  // beyond, the picture scrolls (a scroll bar takes room of its own).
  const int menu = menuBar()->sizeHint().height();
  QSize room(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  if (const QScreen* s = screen()) {
    // What a window manager's frame takes, until the frame is known.
    const QSize frame = isVisible() ? frameGeometry().size() - size() : QSize(kFrameAllowance, kFrameAllowance * 4);
    room = s->availableGeometry().size() - frame - QSize(0, menu);
  }
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll_);
  QSize client = image.size();
  const bool tall = client.height() > room.height(), wide = client.width() > room.width();
  if (tall) client.rwidth() += bar;
  if (wide) client.rheight() += bar;
  client = client.boundedTo(room);
  scroll_->setFixedSize(client);
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  adjustSize();
}

QAction* frmTemperatureCas1::menuItem(const QString& name) const { return findChild<QAction*>(name); }

void frmTemperatureCas1::Form_Load() {
  // 1. Probe labels from the identification; the placement decides when it runs.
  const std::uint8_t mask = shared_.Info.ProbeMask;
  for (int i = 0; i < kProbeCount; ++i) labels_[i]->setVisible((mask >> (3 + i) & 1) != 0);
  labels_[5]->setVisible((mask >> 2 & 1) != 0);
  // 2. Caption with the address of this creation.
  setWindowTitle(QStringLiteral("Synoptique d'installation") + QStringLiteral("    TarnControl N\u00B0 ") +
                 QString::fromStdString(PadZeros(shared_.ControllerAddress, 4)));
  // 3, 4. The picture, and the chooser when it could not be loaded.
  shownFailures_.clear();
  if (!loadSynoptic(false)) chooseInstallation();
}

void frmTemperatureCas1::report(const std::string& text) {
  for (const std::string& shown : shownFailures_) {
    if (shown == text) return;
  }
  shownFailures_.push_back(text);
  messages_.information(QString::fromStdString(text));
}

void frmTemperatureCas1::failed(const std::string& text) {
  report(text);
  synopticLoaded_ = false;
}

bool frmTemperatureCas1::LoadSynoptic() {
  shownFailures_.clear();
  return loadSynoptic(false);
}

bool frmTemperatureCas1::loadSynoptic(bool afterChoice) {
  synopticLoaded_ = true;
  if (auto failure = ReadSynopticChoice(databaseFile_,
                                        shared_.Info.ControllerNumber, shared_)) {
    if (afterChoice && failure->Database) {
      // The choice could not be stored nor read back: it is shown all the same.
      report(failure->text());
    } else {
      failed(failure->text());
      return false;
    }
  }
  // The picture is read aside and shown only when it was read whole.
  QImage picture = BuiltInPicture();
  if (!shared_.SynopticPicture.empty()) {
    const std::filesystem::path file(shared_.SynopticPicture);
    // Read once, whole, and only from a regular file; a JPEG cut short is
    // refused although Qt would show the part it could decode.
    const RegularFileRead bytes = ReadRegularFile(file, kMaxPictureBytes);
    if (!bytes.ok()) {
      failed(PictureRefused(file, bytes).text());
      return false;
    }
    QByteArray data = QByteArray::fromRawData(bytes.bytes.data(), static_cast<qsizetype>(bytes.bytes.size()));
    QBuffer buffer(&data);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    picture = reader.read();
    if (picture.isNull() || (format == "jpeg" && !jpegStreamComplete(bytes.bytes))) {
      failed(PictureUnreadable(file).text());
      return false;
    }
  }
  showPicture(picture);

  // The family comes from the identification, not from the row.
  const auto places = PlaceSynopticControls(shared_.Info.InstallationFamily, shared_.SynopticNumber);
  for (int i = 0; i < kSynopticPlacements; ++i) {
    controls_[i]->move(places[i].x, places[i].y);
    controls_[i]->setVisible(places[i].Visible);
    if (IsTextPlacement(i)) giveRoom(i, TextRoomOf(places, i));
  }
  return true;
}

void frmTemperatureCas1::mnuImpianto1_Click() {
  shownFailures_.clear();
  chooseInstallation();
}

void frmTemperatureCas1::chooseInstallation() {
  if (chooser_) chooser_();
  if (shared_.DialogResult) loadSynoptic(true);
}

void frmTemperatureCas1::setRefreshTimerActive(bool on) {
  if (on) {
    timer1_->start();
  } else {
    timer1_->stop();
    if (closeRequested_) close();
  }
}

bool frmTemperatureCas1::refreshTimerActive() const { return timer1_->isActive(); }

void frmTemperatureCas1::Timer1_Timer() {
  const SynopticView view = model_.tick(shared_, separator_, [this](Request r) { events_.raise(shared_, r); });
  for (int i = 0; i < kSynopticLabels; ++i) {
    labels_[i]->setText(QString::fromUtf8(view.Labels[i].c_str()));
    // Old values are shown greyed, never as live ones.
    labels_[i]->setEnabled(!view.Stale);
  }
  for (int k = 0; k < kSynopticLamps; ++k) lamps_[k]->setColour(view.Lamps[k] ? kSynopticLampLit : kSynopticLampDark);
  if (closeRequested_) close();
}

void frmTemperatureCas1::closeEvent(QCloseEvent* event) {
  // Before the end of the first tick the close waits for it; a pending measure
  // request is left to the poll loop.
  if (!model_.timerIdle() && timer1_->isActive()) {
    closeRequested_ = true;
    event->ignore();
    return;
  }
  closeRequested_ = false;
  QMainWindow::closeEvent(event);
  if (event->isAccepted()) tellClosed();
}

void frmTemperatureCas1::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  shown_ = true;
  if (!nativeLost_) closedTold_ = false;  // shown again after a close
}

}  // namespace tarn
