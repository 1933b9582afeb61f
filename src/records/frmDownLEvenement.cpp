#include "records/frmDownLEvenement.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/Messages.h"
#include "platform/Utf8Text.h"

namespace tarn {

frmDownLEvenement::frmDownLEvenement(Shared& shared, RequestEvents& events, Messages& messages, QWidget* parent,
                                     std::function<ClockTime()> clock)
    : QDialog(parent),
      shared_(shared),
      messages_(messages),
      clock_(std::move(clock)),
      waiter_(events, this),
      download_(shared, [this](Request r) {
        const Outcome o = waiter_.ask(shared_, r);
        // The close box ends the wait through the waiter: that is a stop too.
        if (waiter_.closing()) download_.requestStop();
        // The program ends (a signal, "&Quitter"): the file ends as ended by the system.
        if (waiter_.programEnding()) download_.requestSystemEnd();
        return o;
      }) {
  setObjectName(QStringLiteral("frmDownLEvenement"));
  setWindowTitle(QStringLiteral("  T\u00E9l\u00E9charger Ev\u00E8nements"));
  Image1_ = new QLabel(this);
  Image1_->setObjectName(QStringLiteral("Image1"));
  Image1_->setPixmap(style()->standardIcon(QStyle::SP_DialogSaveButton).pixmap(32, 32));
  Label2_ = new QLabel(this);
  Label2_->setObjectName(QStringLiteral("Label2"));
  Label2_->setTextFormat(Qt::PlainText);
  Label2_->setMinimumWidth(220);
  prgEvenements_ = new QProgressBar(this);
  prgEvenements_->setObjectName(QStringLiteral("prgEvenements"));
  prgEvenements_->setRange(0, kEventSlots - 1);
  prgEvenements_->setValue(0);
  cmdAnnulla_ = new QPushButton(QStringLiteral("&Fermer"), this);
  cmdAnnulla_->setObjectName(QStringLiteral("cmdAnnulla"));
  cmdAnnulla_->setAutoDefault(false);
  connect(cmdAnnulla_, &QPushButton::clicked, this, &frmDownLEvenement::cmdAnnulla_Click);

  auto* top = new QHBoxLayout;
  top->addWidget(Image1_);
  top->addWidget(Label2_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdAnnulla_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(prgEvenements_);
  layout->addLayout(buttons);

  download_.onAsking = [this](int n) { prgEvenements_->setValue(n); };
  download_.onLabel = [this](const std::string& text) {
    // The label shows the number, date and time; its closing line end is not shown.
    QString shown = FromUtf8(text);
    Label2_->setText(shown.trimmed());
  };
  download_.onFailure = [this](const std::string& text) {
    messages_.critical(FromUtf8(text));
  };
}

void frmDownLEvenement::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (activated_) return;
  activated_ = true;
  QTimer::singleShot(0, this, [this] {
    Form_Activate();
    accept();
  });
}

EventDownload::End frmDownLEvenement::Form_Activate() {
  running_ = true;
  setCursor(Qt::WaitCursor);
  lastEnd_ = download_.run(std::filesystem::path(shared_.EventFileName), clock_());
  unsetCursor();
  running_ = false;
  return lastEnd_;
}

void frmDownLEvenement::cmdAnnulla_Click() {
  download_.requestStop();
  waiter_.cancel();  // the request stays raised; the poll machine serves it later
}

void frmDownLEvenement::closeEvent(QCloseEvent* e) {
  if (running_) {
    // Not refused: the download stops, and its end closes the window.
    download_.requestStop();
    waiter_.cancel();
    e->ignore();
    return;
  }
  QDialog::closeEvent(e);
}

void frmDownLEvenement::reject() {
  if (running_) {
    cmdAnnulla_Click();
    return;
  }
  QDialog::reject();
}

}  // namespace tarn
