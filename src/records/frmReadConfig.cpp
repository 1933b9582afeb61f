/*
 * Reads the configuration bytes from the board's data flash and shows them as text in a
 * fixed-pitch box. Form_Load sets the read window in Shared and asks for a flash read through the
 * RequestWaiter, which blocks until the request ends. It then gives those bytes and the parameter
 * list file from the program folder to ShowConfiguration. Form_Load has to be called by the owner;
 * nothing in this window calls it.
 */
#include "records/frmReadConfig.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <span>

#include "platform/FixedTextBox.h"
#include "platform/LocaleNumbers.h"
#include "platform/Messages.h"
#include "platform/RequestWaiter.h"
#include "platform/Utf8Text.h"
#include "records/ConfigDisplay.h"

namespace tarn {

frmReadConfig::frmReadConfig(Shared& shared, RequestEvents& events, Messages& messages,
                             std::filesystem::path programFolder, QWidget* parent)
    : QDialog(parent), shared_(shared), messages_(messages), programFolder_(std::move(programFolder)) {
  setObjectName(QStringLiteral("frmReadConfig"));
  setWindowTitle(QStringLiteral("  Read Configuration"));
  setModal(true);
  // The waiter is a child of the dialog, so it is destroyed with the window.
  waiter_ = new RequestWaiter(events, this);

  // The box holds 48 columns and 24 rows of fixed-pitch text.
  Text1_ = NewFixedTextBox(this, QStringLiteral("Text1"), 48, 24);

  auto* cmdUscita = new QPushButton(QStringLiteral("&Terminer"), this);
  cmdUscita->setObjectName(QStringLiteral("cmdUscita"));
  cmdUscita->setAutoDefault(false);
  connect(cmdUscita, &QPushButton::clicked, this, [this] { cmdUscita_Click(); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdUscita);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Text1_, 1);
  layout->addLayout(buttons);
}

frmReadConfig::~frmReadConfig() = default;

void frmReadConfig::Form_Load() {
  // The read parameters travel through Shared: start at flash address 0 and read kConfigByteCount
  // bytes into FlashBuffer.
  shared_.FlashAddress = 0;
  shared_.FlashCount = kConfigByteCount;
  // The wait cursor is set for the whole application and restored right after the blocking request
  // returns.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const Outcome o = waiter_->ask(shared_, Request::FlashRead);
  QApplication::restoreOverrideCursor();
  // If the window is closing, nothing more is written to its widgets and no box is shown.
  if (waiter_->closing()) return;
  if (o != Outcome::Ok) {
    // Older bytes of the buffer are not the configuration: the header alone.
    Text1_->setPlainText(PaneText(ConfigHeader(shared_.ControllerAddress)));
    messages_.plain(QStringLiteral("Echec lecture Data Flash"));
    return;
  }
  const char decimal = DecimalSeparator(locale());
  const ConfigResult r =
      ShowConfiguration(shared_.ControllerAddress, programFolder_ / kParlistFile,
                        std::span<const std::uint8_t>(shared_.FlashBuffer).first(kConfigByteCount), decimal);
  Text1_->setPlainText(PaneText(r.text));
  // A parse or parameter-list error is reported after the text is shown, so whatever could be laid
  // out stays visible.
  if (!r.error.empty()) messages_.information(QString::fromStdString(r.error));
}

void frmReadConfig::cmdUscita_Click() { reject(); }

}  // namespace tarn
