#pragma once
// frmScaricaLog, "  Télécharge Historique": the range of stored days, the
// destination folder, and the download of each chosen day into its history
// file, with a details pane that reports every file. The run lives in
// HistoryDownload; this window puts it on screen.

#include <QDialog>
#include <functional>

#include "link/Shared.h"
#include "platform/RequestWaiter.h"
#include "records/DownloadClock.h"
#include "records/HistoryDownload.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace tarn {

class FileDialogs;
class Messages;
class SettingsStore;

class frmScaricaLog : public QDialog {
  Q_OBJECT
 public:
  frmScaricaLog(Shared& shared, RequestEvents& events, SettingsStore& settings, Messages& messages,
                FileDialogs& dialogs, QWidget* parent = nullptr,
                std::function<ClockTime()> clock = LocalClockNow);

  // The handlers, also what the buttons and the timer do.
  void cmdApplica_Click();
  void cmdAnnulla_Click();
  void cmdSeleziona_Click();
  void Command1_Click();
  void Timer1_Timer();

  bool busy() const { return download_.busy(); }
  HistoryDownload::End lastEnd() const { return lastEnd_; }
  const HistoryDownload& download() const { return download_; }

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void reject() override;

 private:
  void Form_Activate();
  void setRunning(bool running);
  void setListColour(bool red);
  void showDetails(const std::string& text);

  Shared& shared_;
  SettingsStore& settings_;
  Messages& messages_;
  FileDialogs& dialogs_;
  std::function<ClockTime()> clock_;
  RequestWaiter waiter_;  // without the window: its close is refused during a run
  HistoryDownload download_;
  HistoryDownload::End lastEnd_ = HistoryDownload::End::Done;

  QComboBox* cmbDal_ = nullptr;
  QComboBox* cmbAl_ = nullptr;
  QLineEdit* txtDirettorio_ = nullptr;
  QPushButton* cmdSeleziona_ = nullptr;
  QPushButton* cmdApplica_ = nullptr;
  QPushButton* cmdAnnulla_ = nullptr;
  QPushButton* Command1_ = nullptr;
  QCheckBox* chkSovrascrivi_ = nullptr;
  QProgressBar* prgGiorno_ = nullptr;
  QPlainTextEdit* txtDettagli_ = nullptr;
  QTimer* Timer1_ = nullptr;
  std::uint8_t blinkTicks_ = 0;  // ticks of the bad-range warning
  bool listsRed_ = false;        // cmbDal's background is red
  bool activated_ = false;
};

}  // namespace tarn
