#pragma once
// frmNTarnControl, "  N° Tarn Control": the list of known controllers kept in
// the controller database, and the connection to one of them, directly or
// through a modem. At the factory super-user level it also writes a new
// controller number into a board.
//
// The rules live in Registry and ModemDialer; this window puts them on screen.

#include <QDialog>
#include <filesystem>
#include <functional>
#include <memory>

#include "link/Shared.h"
#include "link/ConnectionLink.h"
#include "platform/ControllerDatabase.h"
#include "panel/Registry.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tarn {

class ChoiceComboBox;
class Messages;
class RequestEvents;
class RequestWaiter;
class SettingsStore;

class frmNTarnControl : public QDialog {
  Q_OBJECT
 public:
  using PortProbe = std::function<PortState(int)>;

  // `events` carries the poll machine's served requests (the number write
  // waits for its request through them).
  frmNTarnControl(Shared& shared, SettingsStore& settings, Messages& messages, ConnectionLink& link,
                  RequestEvents& events, PortProbe probe, std::filesystem::path databaseFile,
                  QWidget* parent = nullptr);
  ~frmNTarnControl() override;

  // How the modem wait dialog is shown; by default frmWaitModemConnection,
  // modally. It leaves its answer in Shared::DialogResult.
  void setModemDialog(std::function<void()> show) { modemDialog_ = std::move(show); }

  // The handlers, also what the buttons do.
  void cmdAggiungi_Click();
  void cmdApplica_Click();
  void cmdElimina_Click();
  void cmdConnetti_Click();
  void cmdAnnulla_Click();
  void cmdWrite_Click();
  void cmbNTarnControl_Click();
  void optConnessione_Click(int index);

  // The start-up connection (--connect): "C&onnecter" on the last number
  // used, as the dialog opened with it. True when it connected.
  bool connectAtStart();

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void Form_Load();
  void LoadControllerList();
  RegistryForm readForm() const;
  void showForm(const RegistryForm& f);
  void setKind(ConnectionKind kind);
  ConnectionKind kind() const;
  void notify(NoticeIcon icon, const std::string& text);
  void setBusy(bool busy);
  bool connectDirect();
  bool connectModem();
  bool openPort(std::uint8_t port);

  Shared& shared_;
  SettingsStore& settings_;
  Messages& messages_;
  ConnectionLink& link_;
  PortProbe probe_;
  std::filesystem::path databaseFile_;
  ControllerDatabase db_;
  std::unique_ptr<Registry> registry_;
  std::function<void()> modemDialog_;
  RequestWaiter* waiter_ = nullptr;  // child of the dialog
  bool busy_ = false;
  bool abandoned_ = false;  // closed while a wait ran

  QPushButton* cmdWrite_ = nullptr;
  QGroupBox* Frame2_ = nullptr;
  QCheckBox* chkVersione_ = nullptr;
  ChoiceComboBox* cmbNTarnControl_ = nullptr;
  QPushButton* cmdElimina_ = nullptr;
  QPushButton* cmdAggiungi_ = nullptr;
  QPushButton* cmdApplica_ = nullptr;
  QPushButton* cmdAnnulla_ = nullptr;
  QPushButton* cmdConnetti_ = nullptr;
  QGroupBox* Frame1_ = nullptr;
  QButtonGroup* optConnessione_ = nullptr;
  QRadioButton* opt_[3] = {};
  QComboBox* cmbPortCom_ = nullptr;
  QLineEdit* txtNumTel_ = nullptr;
  QLabel* lblPortCOM_ = nullptr;
  QLabel* lblNTel_ = nullptr;
};

}  // namespace tarn
