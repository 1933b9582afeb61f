#pragma once
// frmDownLEvenement, "  Télécharger Evènements": downloads every stored event
// of the board into the event file Shared::EventFileName from its first show,
// then closes itself. "&Fermer" and the close box stop the download inside the
// current wait; the file keeps the events written so far. The run lives in
// EventDownload.

#include <QDialog>
#include <functional>

#include "link/Shared.h"
#include "platform/RequestWaiter.h"
#include "records/DownloadClock.h"
#include "records/EventDownload.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace tarn {

class Messages;

class frmDownLEvenement : public QDialog {
  Q_OBJECT
 public:
  frmDownLEvenement(Shared& shared, RequestEvents& events, Messages& messages, QWidget* parent = nullptr,
                    std::function<ClockTime()> clock = LocalClockNow);

  // The download (what the first show starts).
  EventDownload::End Form_Activate();
  void cmdAnnulla_Click();

  bool running() const { return running_; }
  EventDownload::End lastEnd() const { return lastEnd_; }

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void reject() override;

 private:
  Shared& shared_;
  Messages& messages_;
  std::function<ClockTime()> clock_;
  RequestWaiter waiter_;  // with the window: closing it ends the wait first
  EventDownload download_;
  EventDownload::End lastEnd_ = EventDownload::End::Done;
  QLabel* Label2_ = nullptr;
  QLabel* Image1_ = nullptr;
  QProgressBar* prgEvenements_ = nullptr;
  QPushButton* cmdAnnulla_ = nullptr;
  bool activated_ = false;
  bool running_ = false;
};

}  // namespace tarn
