/*
 * Shows a modal dialog that reads a block of the board's data flash from a typed decimal address
 * and prints it as a hex dump, and sends erase requests by code. Each button handler follows the
 * same steps: it puts the request's inputs into the shared link state, marks the window busy, and
 * blocks in the child RequestWaiter until the request ends. Then, unless the waiter reports the
 * window closing, it shows the outcome. setBusy(true) and setBusy(false) are always called in
 * pairs, since each pushes or pops one override cursor.
 */
#include "records/frmShowDataFlash.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>
#include <span>

#include "platform/FixedTextBox.h"
#include "platform/Messages.h"
#include "platform/RequestWaiter.h"
#include "records/FlashDump.h"

namespace tarn {

frmShowDataFlash::frmShowDataFlash(Shared& shared, RequestEvents& events, Messages& messages, QWidget* parent)
    : QDialog(parent), shared_(shared), messages_(messages) {
  setObjectName(QStringLiteral("frmShowDataFlash"));
  setWindowTitle(QStringLiteral("  Data Flash"));
  setModal(true);
  waiter_ = new RequestWaiter(events, this);

  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // The buttons are made without auto-default so that Enter typed in the address box does not
  // click one of them.
  auto button = [this](const char* name, const QString& text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
  };
  auto label = [this, &fixed](const QString& text) {
    auto* l = new QLabel(text, this);
    l->setTextFormat(Qt::PlainText);
    l->setFont(fixed);
    return l;
  };
  txtAddr_ = new QLineEdit(QStringLiteral("0"), this);
  txtAddr_->setObjectName(QStringLiteral("txtAddr"));
  // 55 characters a row, 10 rows, plus the frame.
  Text1_ = NewFixedTextBox(this, QStringLiteral("Text1"), 58, 11, 12);

  auto* cmdReadFlash = button("cmdReadFlash", QStringLiteral("Read"));
  auto* cmdEraseEven = button("cmdEraseEven", QStringLiteral("EraseEven."));
  auto* cmdEraseLog = button("cmdEraseLog", QStringLiteral("Erase Log"));
  auto* cmdEraseStat = button("cmdEraseStat", QStringLiteral("Erase Stat."));
  auto* cmdUscita = button("cmdUscita", QStringLiteral("&Exit"));
  // Only these four are disabled while a request runs; Exit is not among them, so it stays usable
  // during a wait.
  linkButtons_[0] = cmdReadFlash;
  linkButtons_[1] = cmdEraseEven;
  linkButtons_[2] = cmdEraseLog;
  linkButtons_[3] = cmdEraseStat;
  connect(cmdReadFlash, &QPushButton::clicked, this, [this] { cmdReadFlash_Click(); });
  connect(cmdEraseEven, &QPushButton::clicked, this, [this] { cmdEraseEven_Click(); });
  connect(cmdEraseLog, &QPushButton::clicked, this, [this] { cmdEraseLog_Click(); });
  connect(cmdEraseStat, &QPushButton::clicked, this, [this] { cmdEraseStat_Click(); });
  connect(cmdUscita, &QPushButton::clicked, this, [this] { cmdUscita_Click(); });

  auto* address = new QHBoxLayout;
  address->addWidget(label(QStringLiteral("Dec Adr  ")));
  address->addWidget(txtAddr_);
  address->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cmdReadFlash);
  buttons->addWidget(cmdEraseEven);
  buttons->addWidget(cmdEraseLog);
  buttons->addWidget(cmdEraseStat);
  buttons->addStretch();
  buttons->addWidget(cmdUscita);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(address);
  // The column heads stand over the dump's text, inside the box's frame and margin.
  QLabel* heads = label(QStringLiteral("Hex Adr  0  1  2  3  4  5  6  7  8  9  A  B  C  D  E  F"));
  heads->setContentsMargins(Text1_->frameWidth() + static_cast<int>(Text1_->document()->documentMargin()), 0, 0, 0);
  layout->addWidget(heads);
  layout->addWidget(Text1_, 1);
  layout->addLayout(buttons);
}

frmShowDataFlash::~frmShowDataFlash() = default;

void frmShowDataFlash::setBusy(bool busy) {
  for (QPushButton* b : linkButtons_) b->setEnabled(!busy);
  // QApplication keeps a stack of override cursors, so each busy start needs its own restore or
  // the wait cursor stays.
  if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
  else QApplication::restoreOverrideCursor();
}

void frmShowDataFlash::cmdReadFlash_Click() {
  // FlashStartAddress decides which texts are valid; on a refused text nothing is sent and the
  // shared fields keep their old values.
  const std::optional<std::int32_t> address = FlashStartAddress(txtAddr_->text().toStdString());
  if (!address) {
    messages_.plain(QStringLiteral("Adresse non valide"));
    return;
  }
  shared_.FlashAddress = *address;
  shared_.FlashCount = kDumpByteCount;
  setBusy(true);
  // ask blocks until the request ends; after an Ok the dump below reads its bytes from
  // shared_.FlashBuffer.
  const Outcome o = waiter_->ask(shared_, Request::FlashRead);
  setBusy(false);
  // When the window is closing the outcome is dropped: no box is shown and the text box is not
  // touched.
  if (waiter_->closing()) return;
  if (o != Outcome::Ok) {
    // A failed read leaves older bytes in the buffer: they are not shown.
    Text1_->clear();
    messages_.plain(QStringLiteral("Echec lecture Data Flash"));
    return;
  }
  // The address typed, not one read back, labels the rows of the dump.
  const std::string dump = loadValori(*address, std::span<const std::uint8_t>(shared_.FlashBuffer));
  Text1_->setPlainText(QString::fromStdString(dump).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void frmShowDataFlash::erase(std::uint8_t code) {
  // The three erase handlers differ only in this code, stored in shared_ before Request::Erase is
  // asked.
  shared_.EraseCode = code;
  setBusy(true);
  const Outcome o = waiter_->ask(shared_, Request::Erase);
  setBusy(false);
  if (waiter_->closing()) return;
  if (o == Outcome::Ok) messages_.information(QStringLiteral("Effacement termin\u00E9"));
  else messages_.plain(QStringLiteral("Echec effacement"));
}

void frmShowDataFlash::cmdUscita_Click() { reject(); }

}  // namespace tarn
