#pragma once
// frmWaitModemConnection, "  Wait Modem Connection ...": the modal dialog that
// dials the controller through the modem on the open port, shows everything
// the modem sends, and runs the connect handshake across the modem line. It
// leaves its answer in Shared::DialogResult (true: the controller answered).

#include <QDialog>

#include "link/ModemDialer.h"

class QPushButton;

namespace tarn {

class BoundedTextPane;
class Messages;
class WaitPace;

class frmWaitModemConnection : public QDialog {
  Q_OBJECT
 public:
  // `pace`: the clock of the dialogue's waits and the tick that flushes the
  // pane and watches them (the machine's own when null); not owned.
  frmWaitModemConnection(Shared& shared, ConnectionLink& link, Messages& messages,
                         QWidget* parent = nullptr, WaitPace* pace = nullptr);
  ~frmWaitModemConnection() override;

  // The pane's text: the modem's echo and answers.
  QString paneText() const;
  const ModemDialer& dialer() const { return dialer_; }

  // "&Annulla": stops the dialogue (and a running handshake), closes the port.
  void cmdAnnulla_Click();

 protected:
  void showEvent(QShowEvent* e) override;
  void reject() override;  // Escape and the close box act as "&Annulla"

 private:
  void Form_Activate();
  void Timer1_Timer();
  void flushLog();
  double now() const;

  Shared& shared_;
  ConnectionLink& link_;
  Messages& messages_;
  ModemDialer dialer_;
  WaitPace* pace_ = nullptr;
  bool started_ = false;    // shown
  bool activated_ = false;  // the dialogue began
  bool closing_ = false;
  bool lastWasCR_ = false;

  BoundedTextPane* Text1_ = nullptr;
  QPushButton* cmdAnnulla_ = nullptr;
};

}  // namespace tarn
