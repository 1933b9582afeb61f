#pragma once
// frmShowDataFlash, "  Data Flash": a factory service tool. "Read" shows 160
// bytes of the controller's data flash from the typed address as a hex dump;
// three buttons erase the event, history and statistics areas (one click, no
// question, the outcome shown afterwards).

#include <QDialog>
#include <cstdint>

#include "link/Shared.h"
#include "records/FlashDump.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tarn {

class Messages;
class RequestEvents;
class RequestWaiter;

class frmShowDataFlash : public QDialog {
  Q_OBJECT
 public:
  frmShowDataFlash(Shared& shared, RequestEvents& events, Messages& messages, QWidget* parent = nullptr);
  ~frmShowDataFlash() override;

  // The handlers, also what the buttons do.
  void cmdReadFlash_Click();
  void cmdEraseEven_Click() { erase(kEraseEventArea); }
  void cmdEraseLog_Click() { erase(kEraseHistoryArea); }
  void cmdEraseStat_Click() { erase(kEraseStatisticsArea); }
  void cmdUscita_Click();

 private:
  void erase(std::uint8_t code);
  void setBusy(bool busy);

  Shared& shared_;
  Messages& messages_;
  RequestWaiter* waiter_ = nullptr;  // child of the window
  QLineEdit* txtAddr_ = nullptr;
  QPlainTextEdit* Text1_ = nullptr;
  QPushButton* linkButtons_[4] = {};
};

}  // namespace tarn
