#pragma once
// frmTabLog, "  Tableau jours historique": reads the board's 40-day history
// table into Shared::DayTable on its first show, then closes itself. Its
// "&Annuler" button does nothing and its close box is refused: the read cannot
// be interrupted (a silent board ends it at the first failed entry).

#include <QDialog>

#include "link/Shared.h"
#include "platform/RequestWaiter.h"

class QProgressBar;
class QPushButton;

namespace tarn {

class Messages;

class frmTabLog : public QDialog {
  Q_OBJECT
 public:
  frmTabLog(Shared& shared, RequestEvents& events, Messages& messages, QWidget* parent = nullptr);

  // The read (what the first show starts); false when an entry was not served.
  bool Form_Activate();
  bool reading() const { return reading_; }

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void reject() override;

 private:
  Shared& shared_;
  Messages& messages_;
  RequestWaiter waiter_;  // without the window: closing it is refused, not a cancel
  QProgressBar* Progress1_ = nullptr;
  QPushButton* cmdAnnulla_ = nullptr;
  bool activated_ = false;
  bool reading_ = false;
};

}  // namespace tarn
