#pragma once
// frmRdLog, "  Charger historique": the older one-day loader. Nothing in the
// program opens it. From its first show it writes one day from
// Shared::LogStartSample into the file Shared::EventFileName (a header of the
// date text only, samples without consumption), echoing every line; "&Annuler"
// and the close box stop it after the current page.

#include <QDialog>

#include "link/Shared.h"
#include "platform/RequestWaiter.h"
#include "records/HistoryDownload.h"

class QProgressBar;
class QPushButton;

namespace tarn {

class BoundedTextPane;
class Messages;

class frmRdLog : public QDialog {
  Q_OBJECT
 public:
  frmRdLog(Shared& shared, RequestEvents& events, Messages& messages, QWidget* parent = nullptr);

  OneDayLoader::End Form_Activate();
  void cmdAnnulla_Click();
  bool running() const { return running_; }

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void reject() override;

 private:
  Shared& shared_;
  Messages& messages_;
  RequestWaiter waiter_;  // without the window: a close waits for the current page
  OneDayLoader loader_;
  QProgressBar* ProgressBar1_ = nullptr;
  BoundedTextPane* Text1_ = nullptr;
  QPushButton* cmdAnnulla_ = nullptr;
  bool activated_ = false;
  bool running_ = false;
  bool closeAfterRun_ = false;
};

}  // namespace tarn
