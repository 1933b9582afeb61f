#pragma once
// frmPannello, the program's main window: the mirrored front panel of the
// connected controller, the menu bar that leads to every other window, the
// tray icon. The link lives here: the window owns the LinkSession (the serial
// port, the poll machine, its three timers and the request events) and shows
// its state; while any wait for the board runs, the menu entries and keys that
// use the link are disabled (Stop and Quitter stay).
//
// Windows of other folders plug into the menu through setWindowOpener(): the
// opener shows its window modally and returns when it has closed.

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>
#include <map>
#include <string>

#include "link/PollMachine.h"
#include "link/Shared.h"
#include "platform/LinkSession.h"
#include "platform/PortCatalog.h"
#include "platform/RequestWaiter.h"
#include "platform/SerialPort.h"

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QSystemTrayIcon;
class QTimer;

namespace tarn {

struct ConnectionMenus;
enum class PasswordKind;
class FileDialogs;
class FrontPanelView;
class Messages;
class SettingsStore;

class frmPannello : public QMainWindow {
  Q_OBJECT
 public:
  frmPannello(Shared& shared, SettingsStore& settings, Messages& messages, FileDialogs& dialogs,
              QWidget* parent = nullptr);
  ~frmPannello() override;

  // The disconnected state: menus of a closed link, display emptied, cycle
  // label "---------", alarm lamp off, the disconnected caption.
  void SetNoConnection();
  // The connected state, called when the controller acknowledged the handshake.
  void SetConnectionOK();

  Shared& shared() { return shared_; }
  SettingsStore& settings() { return settings_; }
  Messages& messages() { return messages_; }
  FileDialogs& fileDialogs() { return dialogs_; }
  // The link: the one session that owns the serial port, the poll machine
  // that writes every frame, the three timers and the served-request events
  // that RequestWaiter listens to.
  LinkSession& session() { return session_; }
  RequestEvents& requestEvents() { return session_.events(); }
  // The same, by part (kept for the windows and tests that use them).
  SerialPort& serialPort() { return session_.serialPort(); }
  PollMachine& pollMachine() { return session_.machine(); }
  ConnectionLink& connectionLink() { return session_; }
  const PortCatalog& portCatalog() const { return catalog_; }
  // Frames go to `port` instead of the serial port (tests, tools); nullptr
  // sends them to the serial port again.
  void setFramePort(LinkPort* port) { session_.setFramePort(port); }

  // The windows the menu opens; each is shown modally by its opener.
  enum class MenuWindow {
    Registry,         // "N° Tarn Control ..."; the identification follows a connection
    EventDownload,    // after the save box of "Télécharger &Evènements ..." (EventFileName set)
    EventViewer,      // "E&diter Evènements"
    HistoryDownload,  // "Télécharger &historique ...": day table, then the download
    HistoryChart,     // "Editer historique"
    Parameters,       // "PARAMETRES"
    Edition,          // "EDITION"
    Supervision,      // "&Supervision", modeless, after the identification
    Configuration,    // "Affichage &Config ..."
    DataFlash,        // "&Data Flash ..."
  };
  void setWindowOpener(MenuWindow which, std::function<void()> opener);
  // "CREATION": the opener shows frmSelectMese and returns its fexit.
  void setCreationWindow(std::function<bool()> opener);

  // The identification that follows a connection: window colour by
  // generation, InfoRequest, relance captions by installation family.
  void identifyController();
  // "&Stop": port closed, link idle, pending requests cancelled, menus disconnected.
  void stopLink();

  // Menu items by object name ("mnuStop", "mnuAutor", ...), for the windows
  // and tests that drive the menu.
  QAction* menuItem(const QString& name) const;
  QMenu* popupMenu(const QString& name) const;  // mnuPopUpChoc, mnuPopUpRelance, mPopupSys

  bool displayTimerActive() const;
  void setDisplayTimerActive(bool on);

  // How the program ends ("&Quitter", "Exit", closing the window); tests replace it.
  void setQuitAction(std::function<void()> quit) { quit_ = std::move(quit); }
  // How a password is asked; by default frmPassWord, modally. Tests replace it.
  void setPasswordPrompt(std::function<void()> prompt) { passwordPrompt_ = std::move(prompt); }
  // How the super-user level is asked; by default frmSuperUserChange, modally.
  void setSuperUserPrompt(std::function<void()> prompt) { superUserPrompt_ = std::move(prompt); }

  // The authorisation items and the super-user path (also what the menu does).
  void mnuAutor1_Click();
  void mnuAutor2_Click() { askLevel(2); }
  void mnuAutor3_Click() { askLevel(3); }
  void Image2_Click(Qt::KeyboardModifiers modifiers);

  // The display reply decoded into Shared::Display, shown on the panel.
  void showDisplay();

 protected:
  void changeEvent(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void buildPanel();
  void buildMenus();
  void buildTray();
  void readStartupSettings();
  void applyMenus(const ConnectionMenus& m);
  void setBackColour(std::uint32_t bgr);
  void pinWindow();
  void restoreFromTray();
  void exitFromTray();
  void askLevel(int level);
  bool passwordMatches(PasswordKind kind);
  void keyDown(int index, QPoint globalPos);
  void keyUp(int index);
  void sendCommand(const char* code);
  void openWindow(MenuWindow which);
  bool runOpener(const std::function<void()>& opener);
  void runWithoutDisplayTimer(const std::function<void()>& window);
  void mnuNTarn_Click();
  void mnuEvenement_Click();
  void mnuLog_Click();
  void mnuCreation_Click();
  void mnuSupervision_Click();
  void mnuSortie_Click();
  void mnuAbout_Click();
  // The send, link-error and solar-pump lamps, from the link's states.
  void showLinkLamps();
  void linkStateChanged(LinkState state);
  void linkError(const QString& why);
  // Menu entries: what the link state allows, and on top of it, while a wait
  // runs, the entries that use the link stay disabled.
  void setItemEnabled(const char* name, bool on);
  void waitsBusy(bool busy);
  // The identification request; false (Shared::Info reset, said so) unless Ok.
  bool identify();

  Shared& shared_;
  SettingsStore& settings_;
  Messages& messages_;
  FileDialogs& dialogs_;
  PortCatalog catalog_;
  LinkSession session_;
  RequestWaiter waiter_;
  bool waitsBusy_ = false;
  std::map<QString, bool> itemsBeforeWait_;  // link entries' states while a wait runs

  QAction* add(QMenu* menu, const char* name, const QString& caption);
  std::map<QString, QAction*> items_;
  std::map<QString, QMenu*> popups_;
  std::map<MenuWindow, std::function<void()>> openers_;
  std::function<bool()> creation_;
  std::function<void()> quit_;
  std::function<void()> passwordPrompt_;
  std::function<void()> superUserPrompt_;

  FrontPanelView* panel_ = nullptr;
  QSystemTrayIcon* tray_ = nullptr;

  bool showOutputs_ = false;  // "Affichage &Sortie"
  bool settingsRefused_ = false;  // start-up found the settings file unwritable; told at the first show
  QRect home_;                // start rectangle, centred on the screen
  bool homeKnown_ = false;
};

}  // namespace tarn
