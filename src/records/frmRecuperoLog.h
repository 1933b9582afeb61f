#pragma once
// frmRecuperoLog: looks through the board's day table for today's entry,
// showing "Check tab. log" while it searches and "Recupero log" when it found
// it; it does nothing further. Nothing in the program opens it.

#include <QDialog>
#include <functional>
#include <optional>

#include "link/Shared.h"
#include "platform/RequestWaiter.h"
#include "records/DownloadClock.h"

class QLabel;

namespace tarn {

class Messages;

class frmRecuperoLog : public QDialog {
  Q_OBJECT
 public:
  frmRecuperoLog(Shared& shared, RequestEvents& events, Messages& messages, QWidget* parent = nullptr,
                 std::function<ClockTime()> clock = LocalClockNow);

  // The search (what the first show starts): the entry of today, -1 when there
  // is none, nothing when the board did not answer.
  std::optional<int> Form_Activate();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  Shared& shared_;
  Messages& messages_;
  std::function<ClockTime()> clock_;
  RequestWaiter waiter_;
  QLabel* Label1_ = nullptr;
  bool activated_ = false;
};

}  // namespace tarn
