#pragma once
// frmTemperatureCas1, the installation synoptic: the picture of the connected
// controller's installation type with its live values laid over it (five probe
// labels, the flow, one lamp per output), refreshed every 500 ms. Modeless; the
// main window opens it once and only raises it afterwards.

#include <QMainWindow>
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "link/Shared.h"
#include "synoptic/SynopticLayout.h"
#include "synoptic/SynopticModel.h"

class QAction;
class QLabel;
class QTimer;

class QScrollArea;

namespace tarn {

class Lamp;
class Messages;
class RequestEvents;

class frmTemperatureCas1 : public QMainWindow {
  Q_OBJECT
 public:
  // `programFolder` holds the folder Sinottico; `databaseFile` is the
  // controller database whose row gives the installation (the program's is
  // ControllerDatabaseFile(), kept apart from the pictures).
  // `events` raises its measure request (the link's request events).
  frmTemperatureCas1(Shared& shared, RequestEvents& events, Messages& messages, std::filesystem::path programFolder,
                     std::filesystem::path databaseFile, QWidget* parent = nullptr);
  ~frmTemperatureCas1() override;

  // The load steps, once, before the window is first shown: probe labels from
  // the identification, caption, LoadSynoptic, and the chooser when that failed.
  void Form_Load();
  // Reads the controller's row, loads its picture, sizes the window and places
  // the controls. False (with the failure box shown) leaves the picture and
  // the places as they were.
  bool LoadSynoptic();
  bool synopticLoaded() const { return synopticLoaded_; }

  // The refresh timer; the live curves switch it off while they preload.
  void setRefreshTimerActive(bool on);
  bool refreshTimerActive() const;
  // What "&Courbes" > "&Afficher ..." opens (modally); nothing while unset.
  void setLiveCurvesOpener(std::function<void()> opener) { liveCurves_ = std::move(opener); }
  // How the installation chooser is shown; by default frmSelSinottico, modally.
  // Tests replace it. The chooser leaves its answer in Shared::DialogResult.
  void setChooser(std::function<void()> chooser) { chooser_ = std::move(chooser); }
  // The decimal separator of the flow label; the user's locale by default.
  void setDecimalSeparator(char separator) { separator_ = separator; }

  // One refresh tick (also what the timer runs).
  void Timer1_Timer();
  // "&Installation ..." and load step 4: the chooser, then LoadSynoptic when confirmed.
  void mnuImpianto1_Click();

  // The native window went away under the widget (destroyed by the window
  // system or from outside, as `xdotool windowclose` does): the window is
  // gone for the user, so it tells `closed` at once, then stops its refresh,
  // hides and (with Qt::WA_DeleteOnClose) is deleted.
  void nativeWindowLost();
  // Whether the widget has a native window to show in now.
  bool hasNativeWindow() const;
  // It was shown, and its native window is no more: raising it shows nothing.
  bool nativeWindowGone() const;

  QAction* menuItem(const QString& name) const;
  // The picture area below the menu bar, and the scroll area that holds it:
  // on a screen smaller than the picture the window takes what the screen
  // leaves and the picture scrolls, every control at its place on it.
  QWidget* pictureArea() const { return area_; }
  QScrollArea* pictureScroll() const { return scroll_; }

 signals:
  // The window accepted its close: it is gone for the user (deleted later).
  void closed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // Emits `closed` once per time the window is shown.
  void tellClosed();
  void buildMenus();
  void buildControls();
  void placeAt(int placement, TwipPoint twips);
  // A text's label spans its room: it keeps its place, its text starts past a
  // lamp that lies over its box.
  void giveRoom(int placement, const TextRoom& room);
  void showPicture(const QImage& image);
  // The chooser, then the load when the choice was confirmed.
  void chooseInstallation();
  // `afterChoice`: the shared values hold the choice just confirmed, so a
  // database that cannot be read does not keep it from being shown.
  bool loadSynoptic(bool afterChoice);
  // A failure box, unless the same failure was shown already in this action.
  void report(const std::string& text);
  void failed(const std::string& text);

  Shared& shared_;
  RequestEvents& events_;
  Messages& messages_;
  std::filesystem::path programFolder_;
  std::filesystem::path databaseFile_;
  SynopticModel model_;
  char separator_;
  bool synopticLoaded_ = false;
  bool closeRequested_ = false;  // closed before a tick ended: close after it
  bool closedTold_ = false;      // `closed` was emitted
  bool nativeLost_ = false;
  bool shown_ = false;           // shown at least once
  // The failures shown during the current action (the load steps, one use of
  // "&Installation ...", one LoadSynoptic): a damaged database fails the read,
  // the chooser's store and the read again, and is told once.
  std::vector<std::string> shownFailures_;
  std::function<void()> liveCurves_;
  std::function<void()> chooser_;

  QScrollArea* scroll_ = nullptr;
  QWidget* area_ = nullptr;
  QLabel* imgImpianto_ = nullptr;
  std::array<QWidget*, kSynopticPlacements> controls_{};  // in placement order
  std::array<QLabel*, kSynopticLabels> labels_{};
  std::array<Lamp*, kSynopticLamps> lamps_{};
  QTimer* timer1_ = nullptr;
};

}  // namespace tarn
