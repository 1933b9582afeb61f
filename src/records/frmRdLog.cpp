/*
 * Runs the one-day loader from the first show of the window, with a progress bar and a text pane
 * fed by the loader's callbacks. Each request the loader makes goes through a RequestWaiter, and
 * after each answer the program-ending check can turn into a system end. running_ marks the run,
 * so that "&Annuler", the close box and Escape stop the loader instead of closing a window that is
 * still busy. closeAfterRun_ lets the window close once the run returns.
 */
#include "records/frmRdLog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/BoundedTextPane.h"
#include "platform/Messages.h"
#include "platform/Utf8Text.h"

namespace tarn {

frmRdLog::frmRdLog(Shared& shared, RequestEvents& events, Messages& messages, QWidget* parent)
    : QDialog(parent),
      shared_(shared),
      messages_(messages),
      waiter_(events),
      loader_(shared, [this](Request r) {
        const Outcome o = waiter_.ask(shared_, r);
        if (waiter_.programEnding()) loader_.requestSystemEnd();  // a signal, "&Quitter"
        return o;
      }) {
  setObjectName(QStringLiteral("frmRdLog"));
  setWindowTitle(QStringLiteral("  Charger historique"));
  ProgressBar1_ = new QProgressBar(this);
  ProgressBar1_->setObjectName(QStringLiteral("ProgressBar1"));
  // The bar counts pages, 0 to the last page index of one day, and onPage sets it to the page just
  // done.
  ProgressBar1_->setRange(0, kDaySamples / kPageSamples - 1);
  ProgressBar1_->setValue(0);
  Text1_ = new BoundedTextPane(this);
  Text1_->setObjectName(QStringLiteral("Text1"));
  Text1_->setMinimumSize(360, 160);
  cmdAnnulla_ = new QPushButton(QStringLiteral("&Annuler"), this);
  cmdAnnulla_->setObjectName(QStringLiteral("cmdAnnulla"));
  cmdAnnulla_->setAutoDefault(false);
  connect(cmdAnnulla_, &QPushButton::clicked, this, &frmRdLog::cmdAnnulla_Click);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdAnnulla_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ProgressBar1_);
  layout->addWidget(Text1_, 1);
  layout->addLayout(buttons);

  loader_.onLine = [this](const std::string& line) {
    Text1_->appendLine(FromUtf8(line));
  };
  loader_.onPage = [this](int page) { ProgressBar1_->setValue(page); };
  loader_.onFailure = [this](const std::string& text) {
    messages_.critical(FromUtf8(text));
  };
}

void frmRdLog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (activated_) return;
  activated_ = true;
  // As in the other windows, the zero-delay timer lets the window be drawn before the blocking run
  // starts.
  QTimer::singleShot(0, this, [this] {
    Form_Activate();
    // A close or Escape during the run only set closeAfterRun_, and the window closes here once
    // the loader has returned.
    if (closeAfterRun_) accept();
  });
}

OneDayLoader::End frmRdLog::Form_Activate() {
  // running_ is set before the run and cleared after it, so closeEvent and reject only defer while
  // the loader is actually in run.
  running_ = true;
  setCursor(Qt::WaitCursor);
  // The destination is whatever Shared::EventFileName holds at the moment the run starts.
  const OneDayLoader::End end = loader_.run(std::filesystem::path(shared_.EventFileName));
  unsetCursor();
  running_ = false;
  return end;
}

void frmRdLog::cmdAnnulla_Click() {
  // Stop is always requested, but during a run the window stays open afterwards, since
  // closeAfterRun_ is not set here.
  loader_.requestStop();
  if (!running_) accept();
}

void frmRdLog::closeEvent(QCloseEvent* e) {
  if (running_) {
    // The loader stops after the current page; the window closes then.
    loader_.requestStop();
    closeAfterRun_ = true;
    e->ignore();
    return;
  }
  QDialog::closeEvent(e);
}

// Escape behaves like the close box: during a run it stops the loader and defers the close.
void frmRdLog::reject() {
  if (running_) {
    loader_.requestStop();
    closeAfterRun_ = true;
    return;
  }
  QDialog::reject();
}

}  // namespace tarn
