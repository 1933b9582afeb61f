/*
 * Searches the board's day table for the entry of the current day when the window is first shown,
 * and reports progress through a single label. FindEntryOfDay gets a request function that
 * forwards to the RequestWaiter, and a time taken once from the injected clock.
 */
#include "records/frmRecuperoLog.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/Messages.h"
#include "records/HistoryDownload.h"

namespace tarn {

frmRecuperoLog::frmRecuperoLog(Shared& shared, RequestEvents& events, Messages& messages, QWidget* parent,
                               std::function<ClockTime()> clock)
    : QDialog(parent), shared_(shared), messages_(messages), clock_(std::move(clock)), waiter_(events, this) {
  setObjectName(QStringLiteral("frmRecuperoLog"));
  setWindowTitle(QStringLiteral("  Recupero log"));
  Label1_ = new QLabel(this);
  Label1_->setObjectName(QStringLiteral("Label1"));
  Label1_->setTextFormat(Qt::PlainText);
  Label1_->setMinimumWidth(200);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1_);
}

void frmRecuperoLog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (activated_) return;
  activated_ = true;
  QTimer::singleShot(0, this, [this] { Form_Activate(); });
}

std::optional<int> frmRecuperoLog::Form_Activate() {
  Label1_->setText(QStringLiteral("Check tab. log"));
  // The clock is read once, so the whole search uses one date even if it runs past midnight.
  const auto found = FindEntryOfDay(shared_, [this](Request r) { return waiter_.ask(shared_, r); }, clock_());
  if (!found) {
    // No answer from the board gives a critical box, unless the window is closing; a result of -1
    // leaves "Check tab. log" on the label.
    if (!waiter_.closing()) messages_.critical(QString::fromUtf8(kDayTableFailedText));
  } else if (*found >= 0) {
    Label1_->setText(QStringLiteral("Recupero log"));
  }
  return found;
}

}  // namespace tarn
