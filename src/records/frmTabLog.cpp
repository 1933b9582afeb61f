/*
 * Reads the day table once, right after the dialog first appears, moving the progress bar as it
 * goes, then closes itself with accept(). reading_ stays true for the whole read and makes
 * closeEvent and reject refuse to end the dialog. A close asked after the native window is gone
 * cancels the waiter instead.
 */
#include "records/frmTabLog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/Messages.h"
#include "platform/NativeWindowWatch.h"
#include "records/HistoryDownload.h"

namespace tarn {

frmTabLog::frmTabLog(Shared& shared, RequestEvents& events, Messages& messages, QWidget* parent)
    : QDialog(parent), shared_(shared), messages_(messages), waiter_(events) {
  setObjectName(QStringLiteral("frmTabLog"));
  setWindowTitle(QStringLiteral("  Tableau jours historique"));
  Progress1_ = new QProgressBar(this);
  Progress1_->setObjectName(QStringLiteral("Progress1"));
  Progress1_->setRange(0, kDayTableEntries - 1);
  Progress1_->setValue(0);
  Progress1_->setMinimumWidth(300);
  cmdAnnulla_ = new QPushButton(QStringLiteral("&Annuler"), this);
  cmdAnnulla_->setObjectName(QStringLiteral("cmdAnnulla"));
  cmdAnnulla_->setAutoDefault(false);  // the button has no action
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdAnnulla_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Progress1_);
  layout->addLayout(buttons);
}

void frmTabLog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (activated_) return;  // set-up on the first show only
  activated_ = true;
  // The zero timer lets the show finish and the window paint before the blocking read starts;
  // accept() then closes it whether or not the read succeeded.
  QTimer::singleShot(0, this, [this] {
    Form_Activate();
    accept();
  });
}

bool frmTabLog::Form_Activate() {
  reading_ = true;
  setCursor(Qt::WaitCursor);
  const bool ok = ReadDayTable(
      shared_, [this](Request r) { return waiter_.ask(shared_, r); }, [this](int i) { Progress1_->setValue(i); });
  unsetCursor();
  reading_ = false;
  // The failure box comes before accept() runs, so it shows while the dialog is still open.
  if (!ok) messages_.critical(QString::fromUtf8(kDayTableFailedText));
  return ok;
}

void frmTabLog::closeEvent(QCloseEvent* e) {
  if (reading_) {
    // Refused; but nobody sees a window whose native window went: the reading ends.
    if (NativeWindowLost(*this)) waiter_.cancel();
    e->ignore();
    return;
  }
  QDialog::closeEvent(e);
}

void frmTabLog::reject() {
  if (reading_) return;  // Escape is refused like the close box
  QDialog::reject();
}

}  // namespace tarn
