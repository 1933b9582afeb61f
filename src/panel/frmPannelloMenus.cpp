// frmPannello's menu bar and what its entries do: the connection, the
// downloads, the windows of the other folders, the authorisation levels and
// the commands; while a wait for the board runs, the entries that use the
// link stay disabled.

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include "common/RunTimeErrors.h"
#include "panel/FrontPanelModel.h"
#include "panel/FrontPanelView.h"
#include "panel/Passwords.h"
#include "panel/frmAbout.h"
#include "panel/frmPannello.h"
#include "platform/FileDialogs.h"
#include "platform/Messages.h"
#include "platform/RunModal.h"
#include "platform/SaveBox.h"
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

}  // namespace

QAction* frmPannello::add(QMenu* menu, const char* name, const QString& caption) {
  QAction* a = caption == QLatin1String("-") ? menu->addSeparator() : menu->addAction(caption);
  a->setObjectName(QString::fromLatin1(name));
  items_[a->objectName()] = a;
  return a;
}

void frmPannello::buildMenus() {
  QMenuBar* bar = menuBar();
  // A menu's entry is named `name`, the menu itself `name` + "Menu".
  auto named = [&](QMenu* m, const char* name) {
    m->setObjectName(QString::fromLatin1(name) + QStringLiteral("Menu"));
    m->menuAction()->setObjectName(QString::fromLatin1(name));
    items_[m->menuAction()->objectName()] = m->menuAction();
    return m;
  };
  auto topMenu = [&](const char* name, const QString& caption) { return named(bar->addMenu(caption), name); };
  auto subMenu = [&](QMenu* parent, const char* name, const QString& caption) {
    return named(parent->addMenu(caption), name);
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

void frmPannello::sendCommand(const char* code) {
  if (waitsBusy_) return;
  // The previous command is not sent yet: a new code now would replace it
  // in its frame (one of the two lost, a retry sending the other's code).
  if (shared_.CommandRequest != kIdle) return;
  shared_.CommandCode = code;
  session_.events().raise(shared_, Request::Command);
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
    // The standard description, never a library's own English wording.
    messages_.criticalAbortRetryIgnore(QString::fromStdString(RunTimeErrorOf(ex).text), QStringLiteral("Error Number"));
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
  if (shared_.Info.InstallationFamily == kSolarPumpFamily) {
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
  // A name that cannot be written is refused here, before the window opens.
  const auto file = AskSaveFile(dialogs_, messages_, QString(), QString(),
                                QStringLiteral("Evenement Files (*.evn)|*.evn"), true);
  if (!file) return;
  shared_.EventFileName = file->string();
  runWithoutDisplayTimer(it->second);
}

void frmPannello::mnuLog_Click() {
  const auto it = openers_.find(MenuWindow::HistoryDownload);
  if (it == openers_.end() || !it->second) return;
  runWithoutDisplayTimer(it->second);
}

void frmPannello::mnuCreation_Click() {
  if (creation_) runOpener([this] { creation_(); });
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
  RunModal(about);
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
  if (shared_.LevelRequest != kIdle) return;  // the level asked before is not sent yet
  shared_.AuthLevel = 1;
  session_.events().raise(shared_, Request::Level);
}

bool frmPannello::passwordMatches(PasswordKind kind) {
  const char* key = PasswordSettingKey(kind);
  // A missing key holds the factory password; an empty or damaged one lets nobody in.
  const std::string stored = settings_.contains(key) ? settings_.get(key) : std::string(DefaultPasswordHash(kind));
  const bool ok = PasswordMatches(stored, shared_.PasswordText);
  shared_.PasswordText.clear();
  return ok;
}

void frmPannello::askLevel(int level) {
  if (waitsBusy_) return;  // its entry is disabled while a wait runs
  // Level 1 asked and not sent yet: writing this level now would send it in
  // that request's frame.
  if (shared_.LevelRequest != kIdle) return;
  passwordPrompt_();
  if (!passwordMatches(level == 2 ? PasswordKind::Autor2 : PasswordKind::Autor3)) {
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
  if (!passwordMatches(PasswordKind::SupUse)) return;
  superUserPrompt_();
}

}  // namespace tarn
