#include "panel/frmWaitModemConnection.h"

#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "common/Cp1252.h"
#include "panel/Registry.h"
#include "platform/BoundedTextPane.h"
#include "platform/Messages.h"
#include "platform/WaitPace.h"

namespace tarn {
namespace {

// Period of the pane timer, which also watches the dialogue's waits, in ms.
constexpr int kPaneTimerMs = 10;

}  // namespace

frmWaitModemConnection::frmWaitModemConnection(Shared& shared, ConnectionLink& link,
                                               Messages& messages, QWidget* parent, WaitPace* pace)
    : QDialog(parent),
      shared_(shared),
      link_(link),
      messages_(messages),
      dialer_(shared, link),
      pace_(pace != nullptr ? pace : new SteadyPace(this)) {
  setObjectName(QStringLiteral("frmWaitModemConnection"));
  setWindowTitle(QStringLiteral("  Wait Modem Connection ..."));
  setModal(true);

  // The operator reads it, never types into it; a modem that floods it
  // without line ends costs no more per character than one that answers.
  Text1_ = new BoundedTextPane(this);
  Text1_->setObjectName(QStringLiteral("Text1"));
  Text1_->setMinimumSize(360, 160);
  cmdAnnulla_ = new QPushButton(QStringLiteral("&Annulla"), this);
  cmdAnnulla_->setObjectName(QStringLiteral("cmdAnnulla"));
  connect(cmdAnnulla_, &QPushButton::clicked, this, &frmWaitModemConnection::cmdAnnulla_Click);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Text1_);
  layout->addWidget(cmdAnnulla_, 0, Qt::AlignHCenter);

  connect(pace_, &WaitPace::tick, this, &frmWaitModemConnection::Timer1_Timer);
  pace_->start(kPaneTimerMs);

  shared_.DialogResult = false;  // Form_Load
}

frmWaitModemConnection::~frmWaitModemConnection() = default;

QString frmWaitModemConnection::paneText() const { return Text1_->toPlainText(); }

double frmWaitModemConnection::now() const { return pace_->seconds(); }

void frmWaitModemConnection::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  started_ = true;  // the pane timer's next tick begins the dialogue
}

void frmWaitModemConnection::Form_Activate() {
  if (closing_ || activated_) return;
  activated_ = true;
  dialer_.start(now());
}

void frmWaitModemConnection::flushLog() {
  if (shared_.ModemLog.empty()) return;
  // The modem ends its lines with CR LF (some with CR alone): one line break each.
  const QString text = QString::fromStdString(cp1252ToUtf8(shared_.ModemLog));
  shared_.ModemLog.clear();
  QString shown;
  shown.reserve(text.size());
  for (QChar c : text) {
    if (c == u'\r') {
      shown += u'\n';
      lastWasCR_ = true;
      continue;
    }
    if (c == u'\n') {
      if (!lastWasCR_) shown += u'\n';
    } else {
      shown += c;
    }
    lastWasCR_ = false;
  }
  Text1_->appendText(shown);
}

void frmWaitModemConnection::Timer1_Timer() {
  flushLog();
  if (closing_ || !started_) return;
  if (!activated_) Form_Activate();
  dialer_.poll(now());
  if (!dialer_.done()) return;
  closing_ = true;
  pace_->stop();
  flushLog();
  if (dialer_.result() == ModemDialer::Result::HandshakeFailed) {
    messages_.plain(QString::fromUtf8(kMsgConnectFailed));
  }
  done(shared_.DialogResult ? QDialog::Accepted : QDialog::Rejected);
}

void frmWaitModemConnection::cmdAnnulla_Click() {
  if (closing_) return;
  closing_ = true;
  pace_->stop();
  dialer_.cancel();  // stops a running handshake before the port goes
  flushLog();
  if (link_.isPortOpen()) link_.closePort();
  shared_.DialogResult = false;
  done(QDialog::Rejected);
}

void frmWaitModemConnection::reject() { cmdAnnulla_Click(); }

}  // namespace tarn
