#include "panel/frmPannello.h"

// frmPannello, the window itself: start-up, its place and the tray, the
// connection states and the link's signals. The front panel is
// FrontPanelView; the menus are in frmPannelloMenus.cpp.

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <utility>

#include "panel/FrontPanelModel.h"
#include "panel/FrontPanelView.h"
#include "panel/StartupSettings.h"
#include "panel/frmPassWord.h"
#include "panel/frmSuperUserChange.h"
#include "platform/Messages.h"
#include "platform/ProgramIcon.h"
#include "platform/RunModal.h"
#include "platform/SettingsStore.h"
#include "platform/Utf8Text.h"

namespace tarn {
namespace {


}  // namespace

frmPannello::frmPannello(Shared& shared, SettingsStore& settings, Messages& messages, FileDialogs& dialogs,
                         QWidget* parent)
    : QMainWindow(parent),
      shared_(shared),
      settings_(settings),
      messages_(messages),
      dialogs_(dialogs),
      catalog_(settings_),
      session_(shared_, &catalog_, this),
      waiter_(session_.events(), this) {
  setObjectName(QStringLiteral("frmPannello"));
  connect(&session_, &LinkSession::stateChanged, this, &frmPannello::linkStateChanged);
  connect(&session_, &LinkSession::displayDecoded, this, &frmPannello::showDisplay);
  connect(&session_, &LinkSession::linkError, this, &frmPannello::linkError);
  // The lamps follow the link's states when they change, not on every tick.
  connect(&session_, &LinkSession::lampsChanged, this, &frmPannello::showLinkLamps);
  connect(&session_.events(), &RequestEvents::waitStarted, this, [this] { waitsBusy(true); });
  connect(&session_.events(), &RequestEvents::waitsEnded, this, [this] { waitsBusy(false); });
  // Every event loop ends, the waits of a download too: quit() alone would
  // first ask the windows to close, and one that waits refuses.
  quit_ = [] { QCoreApplication::exit(0); };
  passwordPrompt_ = [this] {
    frmPassWord dialog(shared_, this);
    RunModal(dialog);
  };
  superUserPrompt_ = [this] {
    frmSuperUserChange dialog(shared_, settings_, messages_, this);
    RunModal(dialog);
  };

  buildPanel();
  buildMenus();

  // Start values of the link and the settings read at start.
  shared_.ControllerVersion = 2;
  shared_.SuperUserLevel = static_cast<std::uint8_t>(settings_.getInt("SupUseLev", 0, 0, 255));
  shared_.UseLRC = 1;
  shared_.ControllerAddress = 11111;
  shared_.CommState = kStateIdle;
  SetNoConnection();
  readStartupSettings();
  showOutputs_ = false;

  pinWindow();
  buildTray();
}

frmPannello::~frmPannello() {
  if (tray_ != nullptr) tray_->hide();
}

void frmPannello::readStartupSettings() {
  shared_.SynopticPicture = settings_.get("Sinottico");
  shared_.ComPortNumber = static_cast<std::uint8_t>(settings_.getInt("NumeroPorta", 0, 0, 255));
  shared_.SynopticNumber = static_cast<std::uint8_t>(settings_.getInt("NumSinottico", 1, 0, 255));

  const QDate today = QDate::currentDate();
  // A file that cannot be written is told once, when the window first shows,
  // also when no default was missing: otherwise the first word of it would be
  // the thresholds' "Valider", after the user typed them.
  settingsRefused_ = !settings_.writable();
  ApplyStartupDefaults([this](const std::string& key) { return settings_.get(key); },
                       [this](const std::string& key, const std::string& value) {
                         if (!settings_.set(key, value)) settingsRefused_ = true;
                       },
                       today.year(), today.month(), QDir::homePath().toStdString());
  // The password keys are not created: while one is missing, its factory
  // default (a fixed hash) applies at each check.
}

// ---------------------------------------------------------------- layout ---

void frmPannello::buildPanel() {
  panel_ = new FrontPanelView(this);
  setCentralWidget(panel_);
  connect(panel_, &FrontPanelView::keyDown, this, &frmPannello::keyDown);
  connect(panel_, &FrontPanelView::keyUp, this, &frmPannello::keyUp);
  connect(panel_, &FrontPanelView::logoClicked, this, &frmPannello::Image2_Click);
}

void frmPannello::setBackColour(std::uint32_t bgr) { panel_->setBackColour(bgr); }

void frmPannello::SetNoConnection() {
  applyMenus(NoConnectionMenus());
  panel_->showDisconnected();
  setWindowTitle(FromUtf8(DisconnectedCaption(TARN_VERSION_MAJOR, TARN_VERSION_MINOR, TARN_VERSION_PATCH)));
}

void frmPannello::SetConnectionOK() {
  applyMenus(ConnectionOKMenus(shared_.SuperUserLevel));
  setWindowTitle(FromUtf8(ConnectedCaption(TARN_VERSION_MAJOR, TARN_VERSION_MINOR, TARN_VERSION_PATCH,
                                       shared_.ControllerAddress)));
}

void frmPannello::showDisplay() {
  const DisplayState& d = shared_.Display;
  panel_->showDisplay(d);
  setItemEnabled("mnuAutor", DisplayEnablesAuthorisation(d));
  const CommandEnabling e = CommandItemsFor(shared_.Info.InstallationFamily, d.CycleState);
  auto apply = [this](const char* name, const std::optional<bool>& on) {
    if (on) setItemEnabled(name, *on);
  };
  apply("mnuAttivaChoc", e.attivaChoc);
  apply("mnuDisattivaChoc", e.disattivaChoc);
  apply("mnuAttivaRelance", e.attivaRelance);
  apply("mnuDisattivaRelance", e.disattivaRelance);
}

// ------------------------------------------------------- place and tray ---

void frmPannello::pinWindow() {
  panel_->setOutputsShown(showOutputs_);
  const int height = panel_->height();
  setFixedSize(panel_->width(), height + menuBar()->sizeHint().height());
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect avail = screen->availableGeometry();
    home_ = QRect(avail.left() + (avail.width() - width()) / 2, avail.top() + (avail.height() - height) / 2,
                  width(), this->height());
    homeKnown_ = true;
    move(home_.topLeft());
  }
}

void frmPannello::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  if (homeKnown_ && !e->spontaneous()) move(home_.topLeft());
  if (std::exchange(settingsRefused_, false)) {
    // After the window is on screen: no other window comes before it.
    QMetaObject::invokeMethod(
        this,
        [this] {
          messages_.criticalAbortRetryIgnore(FromUtf8(SettingsRefusedDescription(settings_.fileName())),
                                             QStringLiteral("Error Number ") + QString::number(kSettingsWriteError));
        },
        Qt::QueuedConnection);
  }
}

void frmPannello::buildTray() {
  // The package's icon for the window, the taskbar and the tray, and as the
  // program's own for every other window (the controller list among them).
  const QIcon icon = ProgramIcon();
  QGuiApplication::setWindowIcon(icon);
  setWindowIcon(icon);
  tray_ = new QSystemTrayIcon(icon, this);
  tray_->setObjectName(QStringLiteral("TrayIcon"));
  tray_->setToolTip(QStringLiteral("VELMOR"));
  tray_->setContextMenu(popups_.at(QStringLiteral("mPopupSys")));
  connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
    if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick) restoreFromTray();
  });
  tray_->show();
}

void frmPannello::changeEvent(QEvent* e) {
  QMainWindow::changeEvent(e);
  if (e->type() != QEvent::WindowStateChange) return;
  // Minimised, the window leaves the taskbar and waits in the tray; without a
  // tray it stays an ordinary minimised window, so it can always come back.
  if (isMinimized() && QSystemTrayIcon::isSystemTrayAvailable()) {
    QTimer::singleShot(0, this, [this] {
      if (isMinimized()) hide();
    });
  }
}

void frmPannello::restoreFromTray() {
  setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  if (homeKnown_) move(home_.topLeft());
  raise();
  activateWindow();
}

void frmPannello::exitFromTray() {
  if (tray_ != nullptr) tray_->hide();
  quit_();
}

void frmPannello::closeEvent(QCloseEvent* e) {
  // The link lives in this window: closing it ends the program.
  if (tray_ != nullptr) tray_->hide();
  e->accept();
  quit_();
}

// ------------------------------------------------------------ front panel --

void frmPannello::keyDown(int index, QPoint globalPos) {
  if (shared_.Connected == 0) return;
  if (waitsBusy_) return;  // the keys use the link: not while a wait runs
  if (index == 4 || index == 5) {
    popupMenu(index == 4 ? QStringLiteral("mnuPopUpChoc") : QStringLiteral("mnuPopUpRelance"))->popup(globalPos);
    return;
  }
  if (shared_.KeyRequest != kIdle) return;  // the previous key is not sent yet
  shared_.KeyIndex = static_cast<std::uint8_t>(index);
  session_.events().raise(shared_, Request::Key);
  panel_->showKeyPressed(index, true);
}

void frmPannello::keyUp(int index) { panel_->showKeyPressed(index, false); }

// ------------------------------------------------------------------- link --

void frmPannello::linkStateChanged(LinkState state) {
  if (state == LinkState::Connected) {
    SetConnectionOK();
  } else if (state == LinkState::Closed) {
    SetNoConnection();
  }
}

void frmPannello::linkError(const QString& why) {
  // Reported once, outside the tick that found it; the session has closed the
  // port and disconnected the window already.
  messages_.critical(why);
}

void frmPannello::showLinkLamps() {
  panel_->setCommErrLamp(session_.commError());
  panel_->setSendLamp(session_.txActive());
  // Only family 8 has a solar-pump lamp; for the others it keeps its colour.
  if (shared_.Info.InstallationFamily == kSolarPumpFamily) panel_->setSolarPumpLamp(session_.solarPumpOn());
}

}  // namespace tarn
