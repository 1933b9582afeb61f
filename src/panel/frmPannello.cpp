#include "panel/frmPannello.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>

#include "panel/FrontPanelModel.h"
#include "panel/KeyPicture.h"
#include "panel/Passwords.h"
#include "panel/StartupSettings.h"
#include "panel/frmAbout.h"
#include "panel/frmPassWord.h"
#include "panel/frmSuperUserChange.h"
#include "platform/Twips.h"
#include "platform/FileDialogs.h"
#include "platform/Lamp.h"
#include "platform/Messages.h"
#include "platform/SettingsStore.h"

namespace tarn {
namespace {

// The menu entries that use the link: disabled while a wait for the board runs.
constexpr const char* kLinkItems[] = {
    "mnuNTarn",      "mnuEvenement",     "mnuLog",           "mnuSupervision",   "mnuAutor",
    "mnuAutor1",     "mnuAutor2",        "mnuAutor3",        "mnuConfiguration", "mnuDataFlash",
    "mnuAttivaChoc", "mnuDisattivaChoc", "mnuAttivaRelance", "mnuDisattivaRelance",
};

bool usesLink(const QString& name) {
  for (const char* item : kLinkItems)
    if (name == QLatin1String(item)) return true;
  return false;
}

// The window's design measures are in twips.
constexpr int px(int twips) { return TwipsToPixels(twips); }
QRect tw(int left, int top, int width, int height) { return {px(left), px(top), px(width), px(height)}; }

// The design client area, and the outputs band below it.
constexpr int kClientWidthTw = 10800;
constexpr int kClientHeightTw = 3330;
constexpr int kBandTopTw = 3360;
constexpr int kBandHeightTw = 735;
constexpr int kBandMarginTw = 100;

QColor fromBgr(std::uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

QString text(const std::string& utf8) { return QString::fromStdString(utf8); }

// A lamp on its design place; very flat design shapes get a readable size.
Lamp* lampAt(QWidget* parent, const char* name, QRect place, std::uint32_t colour) {
  auto* lamp = new Lamp(parent, colour);
  lamp->setObjectName(QString::fromLatin1(name));
  const int side = std::max(place.height(), 12);
  lamp->setGeometry(QRect(0, 0, std::max(place.width(), side), side).translated(place.center() - QPoint(std::max(place.width(), side) / 2, side / 2)));
  return lamp;
}

// The picture of the controller's front panel (Image1), drawn behind the
// display, the keys and the lamps; the outputs band (Shape1) below it.
class FrontPanelPicture : public QWidget {
 public:
  explicit FrontPanelPicture(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("Image1")); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF image1 = tw(90, 120, 10635, 3030);
    QLinearGradient g(image1.topLeft(), image1.bottomLeft());
    g.setColorAt(0, QColor(66, 74, 88));
    g.setColorAt(1, QColor(38, 43, 52));
    p.setPen(QPen(QColor(20, 22, 28), 2));
    p.setBrush(g);
    p.drawRoundedRect(image1, 12, 12);

    // Logo over the super-user click area (Image2).
    const QRectF logo = tw(750, 240, 1065, 945);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(196, 32, 38));
    p.drawRoundedRect(logo.adjusted(4, 6, -4, -6), 6, 6);
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(12);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(logo, Qt::AlignCenter, QStringLiteral("TARN\nCONTROL"));

    // Bezel of the display.
    p.setPen(QPen(QColor(14, 16, 20), 2));
    p.setBrush(QColor(24, 27, 33));
    p.drawRoundedRect(QRectF(tw(3360, 840, 4095, 1065)).adjusted(-10, -10, 10, 10), 6, 6);

    // Legends under the lamps and beside the link lamps.
    f.setPixelSize(9);
    f.setBold(false);
    p.setFont(f);
    p.setPen(QColor(200, 205, 214));
    p.drawText(QRectF(tw(600, 1760, 1400, 200)), Qt::AlignCenter, QStringLiteral("POMPE      ALARME"));
    p.drawText(QRectF(tw(9500, 1840, 700, 200)), Qt::AlignCenter, QStringLiteral("TX  ERR"));
  }
};

// The outputs band (Shape1) with its lamps' captions.
class OutputsBand : public QWidget {
 public:
  explicit OutputsBand(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("Shape1")); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(20, 22, 28), 1));
    p.setBrush(QColor(52, 58, 70));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
  }
};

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
  connect(&session_, &LinkSession::ticked, this, &frmPannello::tmrComm_Timer);
  connect(&session_, &LinkSession::ledTicked, this, &frmPannello::tmrLedTx_Timer);
  connect(&session_, &LinkSession::displayTicked, this, &frmPannello::tmrRefreshDisplay_Timer);
  connect(&session_.events(), &RequestEvents::waitStarted, this, [this] { waitsBusy(true); });
  connect(&session_.events(), &RequestEvents::waitsEnded, this, [this] { waitsBusy(false); });
  quit_ = [] { QCoreApplication::quit(); };
  passwordPrompt_ = [this] {
    frmPassWord dialog(shared_, this);
    dialog.exec();
  };
  superUserPrompt_ = [this] {
    frmSuperUserChange dialog(shared_, settings_, messages_, this);
    dialog.exec();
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
  ApplyStartupDefaults([this](const std::string& key) { return settings_.get(key); },
                       [this](const std::string& key, const std::string& value) { settings_.set(key, value); },
                       today.year(), today.month(), QDir::homePath().toStdString());
  // The passwords start with their factory values, kept only as hashes.
  for (const auto kind : {PasswordKind::Autor2, PasswordKind::Autor3, PasswordKind::SupUse}) {
    if (!settings_.contains(PasswordSettingKey(kind))) {
      settings_.set(PasswordSettingKey(kind), DefaultPasswordHash(kind));
    }
  }
}

// ---------------------------------------------------------------- layout ---

void frmPannello::buildPanel() {
  panel_ = new QWidget(this);
  panel_->setObjectName(QStringLiteral("panel"));
  panel_->setAutoFillBackground(true);
  setCentralWidget(panel_);
  setBackColour(kBackGeneration2);

  new FrontPanelPicture(panel_);
  panel_->findChild<QWidget*>(QStringLiteral("Image1"))->setGeometry(0, 0, px(kClientWidthTw), px(kClientHeightTw));

  text1_ = new QPlainTextEdit(panel_);
  text1_->setObjectName(QStringLiteral("Text1"));
  text1_->setGeometry(tw(3360, 840, 4095, 1065));
  text1_->setReadOnly(true);
  text1_->setFrameShape(QFrame::NoFrame);
  text1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  text1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  text1_->setLineWrapMode(QPlainTextEdit::NoWrap);
  text1_->setTextInteractionFlags(Qt::NoTextInteraction);
  text1_->setFocusPolicy(Qt::NoFocus);
  text1_->document()->setDocumentMargin(2);
  QFont mono(QStringLiteral("Courier New"));
  mono.setStyleHint(QFont::TypeWriter);
  mono.setBold(true);
  mono.setPointSize(20);
  // The two lines of 16 characters must fit the box whatever monospace font
  // stands in for Courier New.
  while (mono.pointSize() > 8 && (QFontMetrics(mono).horizontalAdvance(QString(16, QLatin1Char('M'))) >
                                      text1_->width() - 6 ||
                                  QFontMetrics(mono).lineSpacing() * 2 > text1_->height() - 4)) {
    mono.setPointSize(mono.pointSize() - 1);
  }
  text1_->setFont(mono);
  QPalette lcd = text1_->palette();
  lcd.setColor(QPalette::Base, QColor(150, 190, 80));
  lcd.setColor(QPalette::Text, QColor(20, 30, 10));
  text1_->setPalette(lcd);

  label1_ = new QLabel(panel_);
  label1_->setObjectName(QStringLiteral("Label1"));
  label1_->setGeometry(tw(8640, 300, 1935, 225));
  label1_->setAlignment(Qt::AlignCenter);
  label1_->setAutoFillBackground(true);
  QPalette lp = label1_->palette();
  lp.setColor(QPalette::Window, QColor(24, 27, 33));
  lp.setColor(QPalette::WindowText, QColor(255, 200, 60));
  label1_->setPalette(lp);
  QFont lf = label1_->font();
  lf.setBold(true);
  lf.setPixelSize(10);
  label1_->setFont(lf);

  struct KeyDesign {
    const char* tooltip;
    const char* legend;
    QRect place;
    bool round;
  };
  const KeyDesign keys[6] = {
      {"menu", "MENU", tw(2220, 390, 840, 825), false},
      {"sous-menu", "SOUS\nMENU", tw(2160, 1980, 870, 840), false},
      {"Oui +", "+", tw(4260, 2370, 615, 615), true},
      {"Non -", "\u2212", tw(5940, 2370, 615, 615), true},
      {"Choc thermique", "CHOC", tw(7680, 1920, 1020, 915), false},
      {"Relance de jour", "RELANCE", tw(7770, 390, 855, 855), false},
  };
  for (int i = 0; i < 6; ++i) {
    auto* key = new KeyPicture(i, QString::fromUtf8(keys[i].tooltip), QString::fromUtf8(keys[i].legend),
                               keys[i].round, panel_);
    key->setGeometry(keys[i].place);
    connect(key, &KeyPicture::keyDown, this, &frmPannello::keyDown);
    connect(key, &KeyPicture::keyUp, this, &frmPannello::keyUp);
    keys_[i] = key;
  }

  // The logo area: Shift + click while idle opens the super-user path.
  class ClickArea : public QWidget {
   public:
    ClickArea(QWidget* parent, std::function<void(Qt::KeyboardModifiers)> onClick)
        : QWidget(parent), onClick_(std::move(onClick)) {}

   protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
      if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) onClick_(e->modifiers());
    }

   private:
    std::function<void(Qt::KeyboardModifiers)> onClick_;
  };
  auto* image2 = new ClickArea(panel_, [this](Qt::KeyboardModifiers m) { Image2_Click(m); });
  image2->setObjectName(QStringLiteral("Image2"));
  image2->setGeometry(tw(750, 240, 1065, 945));

  shape2_ = lampAt(panel_, "Shape2", tw(720, 1560, 315, 165), kGreenOff);
  shape3_ = lampAt(panel_, "Shape3", tw(1140, 1560, 315, 165), kOutputOff);
  shpLedAllarme_ = lampAt(panel_, "shpLedAllarme", tw(1560, 1560, 315, 165), kAlarmOff);
  shpTX_ = lampAt(panel_, "shpTX", tw(9690, 1680, 165, 135), kGreenOff);
  shpCommErr_ = lampAt(panel_, "shpCommErr", tw(9870, 1680, 165, 135), kCommErrDesign);

  auto* band = new OutputsBand(panel_);
  band->setGeometry(tw(90, kBandTopTw, 10635, kBandHeightTw));
  const char* captions[8] = {"Al1 - Al2", "C1 - C2", "T21 - T22", "T11 - T12",
                             "F4 - Y6",   "F4 - Y5", "CT1 - CT2", "T31 - T33"};
  const int lampLeft[4] = {2520, 3990, 5490, 7020};
  for (int i = 0; i < 8; ++i) {
    const int left = lampLeft[i / 2];
    const int top = i % 2 == 0 ? 3480 : 3750;
    const std::string name = "shpOut" + std::to_string(i);
    shpOut_[i] = lampAt(panel_, name.c_str(), tw(left, top, 315, 165), kGreenOff);
    auto* caption = new QLabel(QString::fromUtf8(captions[i]), panel_);
    caption->setObjectName(QStringLiteral("lblOut%1").arg(i));
    caption->setGeometry(tw(left + 360, top - 30, 1100, 225));
    QPalette cp = caption->palette();
    cp.setColor(QPalette::WindowText, QColor(220, 224, 232));
    caption->setPalette(cp);
  }

  panel_->setFixedSize(px(kClientWidthTw), px(kClientHeightTw));
}

void frmPannello::setBackColour(std::uint32_t bgr) {
  QPalette p = panel_->palette();
  p.setColor(QPalette::Window, fromBgr(bgr));
  panel_->setPalette(p);
}

QAction* frmPannello::add(QMenu* menu, const char* name, const QString& caption) {
  QAction* a = caption == QLatin1String("-") ? menu->addSeparator() : menu->addAction(caption);
  a->setObjectName(QString::fromLatin1(name));
  items_[a->objectName()] = a;
  return a;
}

void frmPannello::buildMenus() {
  QMenuBar* bar = menuBar();
  auto topMenu = [&](const char* name, const QString& caption) {
    QMenu* m = bar->addMenu(caption);
    m->setObjectName(QString::fromLatin1(name) + QStringLiteral("Menu"));
    m->menuAction()->setObjectName(QString::fromLatin1(name));
    items_[m->menuAction()->objectName()] = m->menuAction();
    return m;
  };
  auto subMenu = [&](QMenu* parent, const char* name, const QString& caption) {
    QMenu* m = parent->addMenu(caption);
    m->setObjectName(QString::fromLatin1(name) + QStringLiteral("Menu"));
    m->menuAction()->setObjectName(QString::fromLatin1(name));
    items_[m->menuAction()->objectName()] = m->menuAction();
    return m;
  };
  auto barItem = [&](const char* name, const QString& caption) {
    QAction* a = bar->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    items_[a->objectName()] = a;
    return a;
  };
  auto popup = [&](const char* name, const QString& caption) {
    auto* m = new QMenu(caption, this);
    m->setObjectName(QString::fromLatin1(name));
    m->menuAction()->setObjectName(QString::fromLatin1(name));
    m->menuAction()->setVisible(false);
    popups_[m->objectName()] = m;
    items_[m->objectName()] = m->menuAction();
    return m;
  };

  QMenu* file = topMenu("mnuFile", QStringLiteral("&Fichier"));
  QMenu* conn = subMenu(file, "mnuConnessione", QStringLiteral("&Connexion"));
  connect(add(conn, "mnuNTarn", QStringLiteral("N\u00B0 Tarn Control ...")), &QAction::triggered, this,
          &frmPannello::mnuNTarn_Click);
  connect(add(conn, "mnuStop", QStringLiteral("&Stop")), &QAction::triggered, this, &frmPannello::stopLink);
  add(file, "mnuNull1", QStringLiteral("-"));
  connect(add(file, "mnuEvenement", QStringLiteral("T\u00E9l\u00E9charger &Ev\u00E8nements ...")),
          &QAction::triggered, this, &frmPannello::mnuEvenement_Click);
  connect(add(file, "mnuViewEvenement", QStringLiteral("E&diter Ev\u00E8nements")), &QAction::triggered, this,
          [this] { openWindow(MenuWindow::EventViewer); });
  add(file, "mnuNull2", QStringLiteral("-"));
  connect(add(file, "mnuLog", QStringLiteral("T\u00E9l\u00E9charger &historique ...")), &QAction::triggered,
          this, &frmPannello::mnuLog_Click);
  QAction* viewLog = add(file, "mnuViewLog", QStringLiteral("Editer historique"));
  viewLog->setVisible(false);  // the day graph window is never opened from here
  viewLog->setEnabled(false);
  connect(add(file, "mnuViewLog2", QStringLiteral("Editer historique")), &QAction::triggered, this,
          [this] { openWindow(MenuWindow::HistoryChart); });
  QMenu* stats = subMenu(file, "mnuStatistiques", QStringLiteral("&Statistiques mensulies"));
  connect(add(stats, "mnuParameter", QStringLiteral("PARAMETRES")), &QAction::triggered, this,
          [this] { openWindow(MenuWindow::Parameters); });
  connect(add(stats, "mnuCreation", QStringLiteral("CREATION")), &QAction::triggered, this,
          &frmPannello::mnuCreation_Click);
  connect(add(stats, "mnuEdition", QStringLiteral("EDITION")), &QAction::triggered, this,
          [this] { openWindow(MenuWindow::Edition); });
  add(file, "mnuPstoPDF", QStringLiteral("PStoPDF"))->setVisible(false);
  add(file, "mnuNull3", QStringLiteral("-"));
  connect(add(file, "mnuUscita", QStringLiteral("&Quitter")), &QAction::triggered, this, [this] { quit_(); });

  QMenu* autor = topMenu("mnuAutor", QStringLiteral("&Autorisation"));
  autor->menuAction()->setEnabled(false);
  connect(add(autor, "mnuAutor1", QStringLiteral("Autorisation&1")), &QAction::triggered, this,
          &frmPannello::mnuAutor1_Click);
  connect(add(autor, "mnuAutor2", QStringLiteral("Autorisation&2 ...")), &QAction::triggered, this,
          &frmPannello::mnuAutor2_Click);
  connect(add(autor, "mnuAutor3", QStringLiteral("Autorisation&3 ...")), &QAction::triggered, this,
          &frmPannello::mnuAutor3_Click);

  connect(barItem("mnuSupervision", QStringLiteral("&Supervision")), &QAction::triggered, this,
          &frmPannello::mnuSupervision_Click);

  QMenu* choc = popup("mnuPopUpChoc", QStringLiteral("PopUpChoc"));
  connect(add(choc, "mnuAttivaChoc", QStringLiteral("Activation du Choc thermique")), &QAction::triggered, this,
          [this] { sendCommand("01"); });
  connect(add(choc, "mnuDisattivaChoc", QStringLiteral("D\u00E9sactivation du Choc thermique")),
          &QAction::triggered, this, [this] { sendCommand("01"); });
  QMenu* relance = popup("mnuPopUpRelance", QStringLiteral("PopUpRelance"));
  connect(add(relance, "mnuAttivaRelance", QStringLiteral("Activation de la relance")), &QAction::triggered,
          this, [this] { sendCommand("02"); });
  connect(add(relance, "mnuDisattivaRelance", QStringLiteral("D\u00E9sactivation de la relance")),
          &QAction::triggered, this, [this] { sendCommand("02"); });

  QMenu* utils = topMenu("mnuUtils", QStringLiteral("&Utils"));
  connect(add(utils, "mnuConfiguration", QStringLiteral("Affichage &Config ...")), &QAction::triggered, this,
          [this] { openWindow(MenuWindow::Configuration); });
  QAction* sortie = add(utils, "mnuSortie", QStringLiteral("Affichage &Sortie"));
  sortie->setCheckable(true);
  sortie->setChecked(false);
  connect(sortie, &QAction::triggered, this, &frmPannello::mnuSortie_Click);
  connect(add(utils, "mnuDataFlash", QStringLiteral("&Data Flash ...")), &QAction::triggered, this,
          [this] { openWindow(MenuWindow::DataFlash); });

  connect(barItem("mnuAbout", QStringLiteral("&About")), &QAction::triggered, this, &frmPannello::mnuAbout_Click);

  QMenu* sys = popup("mPopupSys", QStringLiteral("PopUp"));
  QAction* about2 = add(sys, "mnuAbout2", QStringLiteral("About"));
  about2->setVisible(false);
  connect(about2, &QAction::triggered, this, &frmPannello::mnuAbout_Click);
  connect(add(sys, "mnuExit2", QStringLiteral("Exit")), &QAction::triggered, this, &frmPannello::exitFromTray);
}

QAction* frmPannello::menuItem(const QString& name) const {
  const auto it = items_.find(name);
  return it == items_.end() ? nullptr : it->second;
}

QMenu* frmPannello::popupMenu(const QString& name) const {
  const auto it = popups_.find(name);
  return it == popups_.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------- states ---

void frmPannello::setItemEnabled(const char* name, bool on) {
  const QString key = QString::fromLatin1(name);
  QAction* item = items_.at(key);
  if (waitsBusy_ && usesLink(key)) {
    itemsBeforeWait_[key] = on;  // takes effect once the waits have ended
    return;
  }
  item->setEnabled(on);
}

void frmPannello::waitsBusy(bool busy) {
  if (busy == waitsBusy_) return;
  if (busy) {
    itemsBeforeWait_.clear();
    for (const char* name : kLinkItems) {
      QAction* item = items_.at(QString::fromLatin1(name));
      itemsBeforeWait_[item->objectName()] = item->isEnabled();
      item->setEnabled(false);
    }
    waitsBusy_ = true;
    return;
  }
  waitsBusy_ = false;
  for (const auto& [name, on] : itemsBeforeWait_) items_.at(name)->setEnabled(on);
  itemsBeforeWait_.clear();
}

void frmPannello::applyMenus(const ConnectionMenus& m) {
  auto apply = [this](const char* name, const std::optional<bool>& on) {
    if (on) setItemEnabled(name, *on);
  };
  apply("mnuAutor", m.autor);
  apply("mnuEvenement", m.evenement);
  apply("mnuLog", m.log);
  apply("mnuSupervision", m.supervision);
  apply("mnuNTarn", m.nTarn);
  apply("mnuUtils", m.utils);
  apply("mnuDataFlash", m.dataFlash);
  apply("mnuEdition", m.edition);
  apply("mnuCreation", m.creation);
}

void frmPannello::SetNoConnection() {
  applyMenus(NoConnectionMenus());
  text1_->clear();
  label1_->setText(QString::fromLatin1(kNoCycleText));
  shpLedAllarme_->setColour(kAlarmOff);
  setWindowTitle(text(DisconnectedCaption(TARN_VERSION_MAJOR, TARN_VERSION_MINOR, TARN_VERSION_PATCH)));
}

void frmPannello::SetConnectionOK() {
  applyMenus(ConnectionOKMenus(shared_.SuperUserLevel));
  setWindowTitle(text(ConnectedCaption(TARN_VERSION_MAJOR, TARN_VERSION_MINOR, TARN_VERSION_PATCH,
                                       shared_.ControllerAddress)));
}

void frmPannello::showDisplay() {
  const DisplayState& d = shared_.Display;
  text1_->setPlainText(text(ShownDisplayText(d)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  setItemEnabled("mnuAutor", DisplayEnablesAuthorisation(d));
  const CommandEnabling e = CommandItemsFor(shared_.Info.InstallationFamily, d.CycleState);
  auto apply = [this](const char* name, const std::optional<bool>& on) {
    if (on) setItemEnabled(name, *on);
  };
  apply("mnuAttivaChoc", e.attivaChoc);
  apply("mnuDisattivaChoc", e.disattivaChoc);
  apply("mnuAttivaRelance", e.attivaRelance);
  apply("mnuDisattivaRelance", e.disattivaRelance);
  label1_->setText(text(CycleText(d.CycleState)));
  const auto outputs = OutputLampColours(d.PanelLeds);
  for (int i = 0; i < 8; ++i) shpOut_[i]->setColour(outputs[i]);
  shpLedAllarme_->setColour(AlarmLampColour(d.PanelLeds));
}

// ------------------------------------------------------- place and tray ---

void frmPannello::pinWindow() {
  const int height = px(kClientHeightTw) + (showOutputs_ ? px(kBandHeightTw + kBandMarginTw) : 0);
  panel_->setFixedSize(px(kClientWidthTw), height);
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
}

void frmPannello::buildTray() {
  QPixmap icon(32, 32);
  icon.fill(Qt::transparent);
  {
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(196, 32, 38));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(1, 1, 30, 30, 6, 6);
    QFont f;
    f.setBold(true);
    f.setPixelSize(18);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("T"));
  }
  setWindowIcon(QIcon(icon));
  tray_ = new QSystemTrayIcon(QIcon(icon), this);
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
  shared_.KeyRequest = kPending;
  keys_[index]->showPressed(true);
}

void frmPannello::keyUp(int index) { keys_[index]->showPressed(false); }

void frmPannello::sendCommand(const char* code) {
  if (waitsBusy_) return;
  shared_.CommandCode = code;
  shared_.CommandRequest = kPending;
}

// ------------------------------------------------------------------ menus --

void frmPannello::setWindowOpener(MenuWindow which, std::function<void()> opener) {
  openers_[which] = std::move(opener);
}

void frmPannello::setCreationWindow(std::function<bool()> opener) { creation_ = std::move(opener); }

bool frmPannello::runOpener(const std::function<void()>& opener) {
  // An error of a window ends its menu handler with the error box; it never
  // travels on through the menu's signal.
  try {
    opener();
    return true;
  } catch (const std::exception& ex) {
    messages_.criticalAbortRetryIgnore(QString::fromStdString(ex.what()), QStringLiteral("Error Number"));
  } catch (...) {
    messages_.criticalAbortRetryIgnore(QStringLiteral("Erreur inconnue"), QStringLiteral("Error Number"));
  }
  unsetCursor();
  return false;
}

void frmPannello::openWindow(MenuWindow which) {
  const auto it = openers_.find(which);
  if (it != openers_.end() && it->second) runOpener(it->second);
}

void frmPannello::mnuNTarn_Click() {
  const auto it = openers_.find(MenuWindow::Registry);
  if (it == openers_.end() || !it->second) return;
  if (!runOpener(it->second) || shared_.CommState == kStateIdle) return;
  identifyController();
}

bool frmPannello::identify() {
  QPointer<frmPannello> alive(this);
  const Outcome outcome = waiter_.ask(shared_, Request::Info);
  if (!alive) return false;  // deleted during the wait: touch nothing
  if (outcome == Outcome::Ok) return true;
  // No previous board's family, captions or blink survive a failed identification.
  shared_.Info = ControllerInfo{};
  if (outcome == Outcome::Failed) messages_.critical(QString::fromUtf8(kMsgIdentificationFailed));
  return false;
}

void frmPannello::identifyController() {
  setBackColour(shared_.ControllerVersion == 1 ? kBackGeneration1 : kBackGeneration2);
  QPointer<frmPannello> alive(this);
  identify();
  if (!alive) return;
  QAction* attiva = items_.at(QStringLiteral("mnuAttivaRelance"));
  QAction* disattiva = items_.at(QStringLiteral("mnuDisattivaRelance"));
  if (shared_.Info.InstallationFamily == 8) {
    attiva->setText(QStringLiteral("Activation/D\u00E9sactivation Circulateur solaire"));
    disattiva->setVisible(false);
  } else {
    attiva->setText(QStringLiteral("Activation de la relance"));
    disattiva->setText(QStringLiteral("D\u00E9sactivation de la relance"));
    disattiva->setVisible(true);
  }
}

void frmPannello::stopLink() {
  // Cancels whatever is pending (nothing reaches the next controller) and
  // closes the port; the session's state change disconnects the window.
  session_.stop();
}

void frmPannello::mnuEvenement_Click() {
  const auto it = openers_.find(MenuWindow::EventDownload);
  if (it == openers_.end() || !it->second) return;
  const auto file = dialogs_.saveFile(QString(), QString(), QStringLiteral("Evenement Files (*.evn)|*.evn"), true);
  if (!file) return;
  shared_.EventFileName = file->toStdString();
  runWithoutDisplayTimer(it->second);
}

void frmPannello::mnuLog_Click() {
  const auto it = openers_.find(MenuWindow::HistoryDownload);
  if (it == openers_.end() || !it->second) return;
  runWithoutDisplayTimer(it->second);
}

void frmPannello::mnuCreation_Click() {
  if (!creation_) return;
  bool fexit = false;
  if (!runOpener([&] { fexit = creation_(); })) return;
  if (fexit) {
    QCoreApplication::processEvents();
    setCursor(Qt::WaitCursor);
  }
  unsetCursor();
}

void frmPannello::mnuSupervision_Click() {
  const auto it = openers_.find(MenuWindow::Supervision);
  if (it == openers_.end() || !it->second) return;
  QPointer<frmPannello> alive(this);
  const bool identified = identify();
  if (!alive || waiter_.closing() || !identified) return;
  runOpener(it->second);
}

void frmPannello::mnuSortie_Click() {
  showOutputs_ = !showOutputs_;
  items_.at(QStringLiteral("mnuSortie"))->setChecked(showOutputs_);
  pinWindow();
}

void frmPannello::mnuAbout_Click() {
  frmAbout about(this);
  about.exec();
}

void frmPannello::runWithoutDisplayTimer(const std::function<void()>& window) {
  // The downloads use the link themselves; the display requests wait. The
  // timer comes back on however the window ends.
  struct Resume {
    frmPannello& w;
    ~Resume() { w.setDisplayTimerActive(true); }
  } resume{*this};
  setDisplayTimerActive(false);
  runOpener(window);
}

bool frmPannello::displayTimerActive() const { return session_.displayTimerActive(); }

void frmPannello::setDisplayTimerActive(bool on) { session_.setDisplayTimerActive(on); }

// ---------------------------------------------------------- access levels --

void frmPannello::mnuAutor1_Click() {
  // During another level's wait it would change the level that wait sends.
  if (waitsBusy_) return;
  shared_.AuthLevel = 1;
  shared_.LevelRequest = kPending;
}

bool frmPannello::passwordMatches(int kindIndex) {
  const auto kind = static_cast<PasswordKind>(kindIndex);
  const char* key = PasswordSettingKey(kind);
  // A missing key holds the factory password; an empty or damaged one lets nobody in.
  const std::string stored = settings_.contains(key) ? settings_.get(key) : std::string(DefaultPasswordHash(kind));
  const bool ok = PasswordMatches(stored, shared_.PasswordText);
  shared_.PasswordText.clear();
  return ok;
}

void frmPannello::askLevel(int level) {
  if (waitsBusy_) return;  // its entry is disabled while a wait runs
  passwordPrompt_();
  if (!passwordMatches(static_cast<int>(level == 2 ? PasswordKind::Autor2 : PasswordKind::Autor3))) {
    messages_.critical(QStringLiteral("Acc\u00E8s refus\u00E9 ! Mot de passe invalide"),
                       QStringLiteral("Autorisation"));
    return;
  }
  shared_.AuthLevel = static_cast<std::uint8_t>(level);
  QPointer<frmPannello> alive(this);
  const Outcome outcome = waiter_.ask(shared_, Request::Level);
  if (!alive || waiter_.closing()) return;
  // Only the Ok of the level this asker raised is a success.
  if (outcome == Outcome::Ok && shared_.AuthLevel == level) {
    messages_.plain(QStringLiteral("Autorisation activ\u00E9e !"), QStringLiteral("Autorisation"));
  } else {
    // Never report a level the controller did not grant.
    messages_.critical(QStringLiteral("Echec Autorisation"), QStringLiteral("Autorisation"));
  }
}

void frmPannello::Image2_Click(Qt::KeyboardModifiers modifiers) {
  if (shared_.CommState != kStateIdle || !(modifiers & Qt::ShiftModifier)) return;
  passwordPrompt_();
  if (!passwordMatches(static_cast<int>(PasswordKind::SupUse))) return;
  superUserPrompt_();
}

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

void frmPannello::tmrComm_Timer() { shpCommErr_->setColour(CommErrLampColour(session_.commError())); }

void frmPannello::tmrLedTx_Timer() { shpTX_->setColour(SendLampColour(session_.txActive())); }

void frmPannello::tmrRefreshDisplay_Timer() {
  // Only family 8 has a solar-pump lamp; for the others it keeps its colour.
  if (shared_.Info.InstallationFamily == 8) shape2_->setColour(SolarPumpLampColour(session_.solarPumpOn()));
}

}  // namespace tarn
