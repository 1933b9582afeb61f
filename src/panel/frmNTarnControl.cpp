/*
 * A modal dialog for choosing a controller from the database and connecting to it, directly or
 * through a modem, or for writing a new number into a board. Each row handler copies the widgets
 * into a RegistryForm with readForm(). It hands that copy to registry_, which may edit it, and
 * most handlers then put it back on screen with showForm(). Before opening the link, the
 * connection paths set fields of `shared_` (address, port, link mode, phone). `busy_` and
 * `abandoned_` let a close asked during a wait end that wait first. The handler that started the
 * wait then closes the window.
 */
#include "panel/frmNTarnControl.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/Utf8Text.h"
#include "platform/LinkConnect.h"
#include "panel/frmWaitModemConnection.h"
#include "platform/ChoiceComboBox.h"
#include "platform/Messages.h"
#include "platform/RequestWaiter.h"
#include "platform/RunModal.h"
#include "platform/SerialPort.h"
#include "platform/SettingsStore.h"

namespace tarn {
namespace {

// Settings key of the last number that connected. Loading the list, creating a row and deleting
// one pass its text to the registry, and only a successful connection writes it.
constexpr const char* kLastMatricola = "LastMatricola";
// Error number of a port entry that names no port (a stored text such as "COM 300").
constexpr int kErrorBadPortEntry = SerialPort::kErrorMissing;


}  // namespace

frmNTarnControl::frmNTarnControl(Shared& shared, SettingsStore& settings, Messages& messages,
                                 ConnectionLink& link, RequestEvents& events, PortProbe probe,
                                 std::filesystem::path databaseFile, QWidget* parent)
    : QDialog(parent),
      shared_(shared),
      settings_(settings),
      messages_(messages),
      link_(link),
      probe_(std::move(probe)),
      databaseFile_(std::move(databaseFile)) {
  setObjectName(QStringLiteral("frmNTarnControl"));
  setWindowTitle(QStringLiteral("  N\u00B0 Tarn Control"));
  setModal(true);
  // The waiter is a child of the dialog, so Qt deletes it with the window.
  waiter_ = new RequestWaiter(events, this);
  // The registry is built over `db_` before Form_Load opens the database. Its notices reach the
  // user through notify(). `db_` is declared before `registry_`, so the registry is destroyed
  // first.
  registry_ = std::make_unique<Registry>(
      db_, [this](NoticeIcon icon, const std::string& text) { notify(icon, text); });

  auto button = [this](const char* name, const QString& text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QString::fromLatin1(name));
    // No button becomes the dialog's default when it takes the focus, so Enter in a field presses
    // nothing.
    b->setAutoDefault(false);
    return b;
  };
  cmdWrite_ = button("cmdWrite", QStringLiteral("write &n. Tarn Control"));
  cmdElimina_ = button("cmdElimina", QStringLiteral("&Supprimer"));
  cmdAggiungi_ = button("cmdAggiungi", QStringLiteral("&Cr\u00E8er"));
  cmdApplica_ = button("cmdApplica", QStringLiteral("A&ppliquer"));
  cmdAnnulla_ = button("cmdAnnulla", QStringLiteral("&Annuler"));
  cmdConnetti_ = button("cmdConnetti", QStringLiteral("C&onnecter"));

  Frame2_ = new QGroupBox(QStringLiteral(" N\u00B0 Tarn Control "), this);
  Frame2_->setObjectName(QStringLiteral("Frame2"));
  chkVersione_ = new QCheckBox(QStringLiteral("r  > 2.0.0"), Frame2_);
  chkVersione_->setObjectName(QStringLiteral("chkVersione"));
  cmbNTarnControl_ = new ChoiceComboBox(Frame2_);
  cmbNTarnControl_->setObjectName(QStringLiteral("cmbNTarnControl"));
  cmbNTarnControl_->setEditable(true);
  // A typed number is never added to the list; only the database's rows fill it.
  cmbNTarnControl_->setInsertPolicy(QComboBox::NoInsert);
  cmbNTarnControl_->setCompleter(nullptr);  // a typed number stays as typed
  auto* numberBox = new QHBoxLayout(Frame2_);
  numberBox->addWidget(cmbNTarnControl_, 1);
  numberBox->addWidget(chkVersione_);

  Frame1_ = new QGroupBox(QStringLiteral(" Param\u00E8tres de connexion "), this);
  Frame1_->setObjectName(QStringLiteral("Frame1"));
  optConnessione_ = new QButtonGroup(this);
  const QString options[3] = {QStringLiteral("&USB"), QStringLiteral("&MODEM"),
                              QStringLiteral("&RS232 (slot Modem)")};
  // The button ids 0..2 are cast to and from ConnectionKind in kind() and setKind(), so this order
  // must follow that enum's values.
  for (int i = 0; i < 3; ++i) {
    opt_[i] = new QRadioButton(options[i], Frame1_);
    opt_[i]->setObjectName(QStringLiteral("optConnessione%1").arg(i));
    optConnessione_->addButton(opt_[i], i);
  }
  lblPortCOM_ = new QLabel(QStringLiteral("Port COM"), Frame1_);
  lblPortCOM_->setObjectName(QStringLiteral("lblPortCOM"));
  cmbPortCom_ = new QComboBox(Frame1_);
  cmbPortCom_->setObjectName(QStringLiteral("cmbPortCom"));
  // Editable so that a stored entry no longer in the list can still be shown;
  // typed keys are discarded, so a port is only ever chosen from the list.
  cmbPortCom_->setEditable(true);
  cmbPortCom_->setInsertPolicy(QComboBox::NoInsert);
  // The line edit refuses editing, and eventFilter() also swallows key presses on the box and on
  // its line edit, so a port changes only through the drop-down list.
  cmbPortCom_->lineEdit()->setReadOnly(true);
  cmbPortCom_->installEventFilter(this);
  cmbPortCom_->lineEdit()->installEventFilter(this);
  lblNTel_ = new QLabel(QStringLiteral("N\u00B0 T\u00E9l\u00E9phone"), Frame1_);
  lblNTel_->setObjectName(QStringLiteral("lblNTel"));
  txtNumTel_ = new QLineEdit(Frame1_);
  txtNumTel_->setObjectName(QStringLiteral("txtNumTel"));
  auto* lineBox = new QGridLayout(Frame1_);
  for (int i = 0; i < 3; ++i) lineBox->addWidget(opt_[i], i, 0);
  lineBox->addWidget(lblPortCOM_, 0, 1);
  lineBox->addWidget(cmbPortCom_, 0, 2);
  lineBox->addWidget(lblNTel_, 1, 1);
  lineBox->addWidget(txtNumTel_, 1, 2);

  auto* rowButtons = new QVBoxLayout;
  rowButtons->addWidget(cmdElimina_);
  rowButtons->addWidget(cmdAggiungi_);
  rowButtons->addWidget(cmdApplica_);
  auto* top = new QHBoxLayout;
  top->addWidget(Frame2_, 1);
  top->addLayout(rowButtons);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(cmdWrite_);
  bottom->addStretch(1);
  bottom->addWidget(cmdAnnulla_);
  bottom->addWidget(cmdConnetti_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(Frame1_);
  layout->addLayout(bottom);

  // Tab follows the reading order: the number and its tick, the row's buttons,
  // the connection type (one stop; the arrows choose within it), the port and
  // the telephone number, then the buttons along the bottom. The number's
  // combo box takes the focus in its field.
  const QList<QWidget*> reading = {cmbNTarnControl_->lineEdit(), chkVersione_, cmdElimina_, cmdAggiungi_,
                                   cmdApplica_, opt_[0], opt_[1], opt_[2], cmbPortCom_,
                                   txtNumTel_, cmdWrite_, cmdAnnulla_, cmdConnetti_};
  // Each call places one widget right after the one before it, so the chain follows the list from
  // start to end.
  for (qsizetype i = 1; i < reading.size(); ++i) setTabOrder(reading[i - 1], reading[i]);

  connect(cmdAggiungi_, &QPushButton::clicked, this, &frmNTarnControl::cmdAggiungi_Click);
  connect(cmdApplica_, &QPushButton::clicked, this, &frmNTarnControl::cmdApplica_Click);
  connect(cmdElimina_, &QPushButton::clicked, this, &frmNTarnControl::cmdElimina_Click);
  connect(cmdConnetti_, &QPushButton::clicked, this, &frmNTarnControl::cmdConnetti_Click);
  connect(cmdAnnulla_, &QPushButton::clicked, this, &frmNTarnControl::cmdAnnulla_Click);
  connect(cmdWrite_, &QPushButton::clicked, this, &frmNTarnControl::cmdWrite_Click);
  // Only a choice in the list loads a row; a typed number stays with what is on screen.
  connect(cmbNTarnControl_, &ChoiceComboBox::chosen, this, &frmNTarnControl::cmbNTarnControl_Click);
  // `idClicked` fires only on a user click and carries the button's id, which
  // optConnessione_Click() compares with ConnectionKind::Modem.
  connect(optConnessione_, &QButtonGroup::idClicked, this, &frmNTarnControl::optConnessione_Click);

  // The default modem wait runs modally and leaves its answer in `shared_.DialogResult`.
  // setModemDialog() can replace it.
  modemDialog_ = [this] {
    frmWaitModemConnection wait(shared_, link_, messages_, this);
    RunModal(wait);
  };
  // Called last, after every widget it fills exists.
  Form_Load();
}

frmNTarnControl::~frmNTarnControl() = default;  // Form_Unload: the database closes with db_

void frmNTarnControl::Form_Load() {
  // The number-writing button shows only at the factory super-user level.
  cmdWrite_->setVisible(shared_.SuperUserLevel == kFactoryLevel);
  cmbPortCom_->clear();
  for (const auto& entry : BuildPortList(probe_)) cmbPortCom_->addItem(FromUtf8(entry));
  // No port is chosen and the field is blank until a row is shown.
  cmbPortCom_->setCurrentIndex(-1);
  cmbPortCom_->setEditText(QString());
  cmbNTarnControl_->clear();
  // No connection type is ticked, and the port and phone fields start disabled.
  setKind(ConnectionKind::None);
  chkVersione_->setChecked(false);
  if (!db_.open(databaseFile_)) {
    // One box for a damaged or unreadable database; the list stays empty.
    notify(NoticeIcon::Information, db_.error().text());
    return;
  }
  // Reached only when the database opened; connectAtStart() relies on `db_` staying closed after
  // the early return.
  LoadControllerList();
}

bool frmNTarnControl::connectAtStart() {
  // A database that could not be opened has shown its one box; there is no
  // stored number to connect to, and no second box says so.
  if (!db_.isOpen()) return false;
  cmdConnetti_Click();
  // True only when cmdConnetti_Click() reached accept(); every other path leaves the result
  // rejected.
  return result() == QDialog::Accepted;
}

void frmNTarnControl::notify(NoticeIcon icon, const std::string& text) {
  // Registry texts are UTF-8; the icon picks the kind of message box.
  switch (icon) {
    case NoticeIcon::Critical: messages_.critical(FromUtf8(text)); break;
    case NoticeIcon::Information: messages_.information(FromUtf8(text)); break;
    case NoticeIcon::None: messages_.plain(FromUtf8(text)); break;
  }
}

// Copies every list entry, the box's current text, the ticked type, the port text, the phone and
// the tick. The registry works on this copy only.
RegistryForm frmNTarnControl::readForm() const {
  RegistryForm f;
  for (int i = 0; i < cmbNTarnControl_->count(); ++i) {
    f.Numbers.push_back(cmbNTarnControl_->itemText(i).toStdString());
  }
  f.NumberText = cmbNTarnControl_->currentText().toStdString();
  f.Kind = kind();
  f.PortText = cmbPortCom_->currentText().toStdString();
  f.Phone = txtNumTel_->text().toStdString();
  f.NewerFirmware = chkVersione_->isChecked();
  return f;
}

void frmNTarnControl::showForm(const RegistryForm& f) {
  // The number box's signals stay blocked while it is rebuilt, so the list changes start no
  // handler.
  const QSignalBlocker block(cmbNTarnControl_);
  cmbNTarnControl_->clear();
  for (const auto& n : f.Numbers) cmbNTarnControl_->addItem(FromUtf8(n));
  // Clearing the index first lets the stored text show even when it is not one of the list's
  // entries.
  cmbNTarnControl_->setCurrentIndex(-1);
  cmbNTarnControl_->setEditText(FromUtf8(f.NumberText));
  // A changed type goes through setKind(). An unchanged one still has its fields' enabling
  // re-applied: a Modem row over a ticked Modem calls optConnessione_Click(1), which enables the
  // phone. An unchanged None stays as it is.
  if (f.Kind != kind()) setKind(f.Kind);
  else if (f.Kind != ConnectionKind::None) optConnessione_Click(static_cast<int>(f.Kind));
  // findText() gives -1 for an entry not in the list, such as a stored "COM 300". The index is
  // then cleared, and setEditText() still shows that entry.
  const int port = cmbPortCom_->findText(FromUtf8(f.PortText));
  cmbPortCom_->setCurrentIndex(port);
  cmbPortCom_->setEditText(FromUtf8(f.PortText));
  txtNumTel_->setText(FromUtf8(f.Phone));
  chkVersione_->setChecked(f.NewerFirmware);
}

ConnectionKind frmNTarnControl::kind() const {
  const int id = optConnessione_->checkedId();
  // `checkedId()` is -1 when nothing is ticked, which maps to None; id 1, for example, becomes
  // ConnectionKind value 1.
  return id < 0 ? ConnectionKind::None : static_cast<ConnectionKind>(id);
}

void frmNTarnControl::setKind(ConnectionKind k) {
  if (k == ConnectionKind::None) {
    // An exclusive group keeps one button ticked, so exclusivity is switched off while all three
    // are unticked and then switched back on.
    optConnessione_->setExclusive(false);
    for (auto* o : opt_) o->setChecked(false);
    optConnessione_->setExclusive(true);
    for (QWidget* w : {static_cast<QWidget*>(cmbPortCom_), static_cast<QWidget*>(lblPortCOM_),
                       static_cast<QWidget*>(lblNTel_), static_cast<QWidget*>(txtNumTel_)}) {
      w->setEnabled(false);
    }
    return;
  }
  // `setChecked()` does not emit `idClicked`, so the handler is called directly to set the fields'
  // enabling.
  opt_[static_cast<int>(k)]->setChecked(true);
  optConnessione_Click(static_cast<int>(k));
}

void frmNTarnControl::optConnessione_Click(int index) {
  // The port applies to every connection type; the phone field only to the modem.
  cmbPortCom_->setEnabled(true);
  lblPortCOM_->setEnabled(true);
  const bool modem = index == static_cast<int>(ConnectionKind::Modem);
  lblNTel_->setEnabled(modem);
  txtNumTel_->setEnabled(modem);
}

void frmNTarnControl::LoadControllerList() {
  RegistryForm f = readForm();
  // The registry fills the form from the database, given the last number that connected, and the
  // result replaces what is on screen.
  registry_->LoadControllerList(f, settings_.get(kLastMatricola));
  showForm(f);
}

void frmNTarnControl::cmbNTarnControl_Click() {
  // Every row handler returns at once while a wait runs, and the buttons are disabled then as
  // well.
  if (busy_) return;
  RegistryForm f = readForm();
  // The record is looked up by the number LeadingNumber() reads from the start of the box's text.
  registry_->LoadControllerRecord(f, LeadingNumber(f.NumberText));
  showForm(f);
}

void frmNTarnControl::cmdAggiungi_Click() {
  if (busy_) return;
  RegistryForm f = readForm();
  registry_->Create(f, settings_.get(kLastMatricola));
  showForm(f);
}

void frmNTarnControl::cmdApplica_Click() {
  if (busy_) return;
  // Apply gets the form, but nothing it does is shown back; the screen keeps what the user
  // entered.
  registry_->Apply(readForm());
}

void frmNTarnControl::cmdElimina_Click() {
  if (busy_) return;
  RegistryForm f = readForm();
  registry_->Delete(f, settings_.get(kLastMatricola));
  showForm(f);
}

void frmNTarnControl::cmdAnnulla_Click() { reject(); }

void frmNTarnControl::reject() {
  // Escape and "Annuler" both arrive here. While a wait runs, the window is not closed: the waiter
  // is cancelled and the flag is set. cmdConnetti_Click() or cmdWrite_Click() then closes the
  // window as rejected when its wait returns.
  if (busy_) {
    abandoned_ = true;  // the running wait ends first, then its handler closes the window
    waiter_->cancel();
    return;
  }
  QDialog::reject();
}

void frmNTarnControl::closeEvent(QCloseEvent* e) {
  // Only the flag is set and the close is refused. The handshake in connectDirect() tests
  // `abandoned_` as its abandon condition, and the handler closes the window once its wait
  // returns.
  if (busy_) {
    abandoned_ = true;
    e->ignore();
    return;
  }
  QDialog::closeEvent(e);
}

bool frmNTarnControl::eventFilter(QObject* watched, QEvent* e) {
  if ((watched == cmbPortCom_ || watched == cmbPortCom_->lineEdit()) &&
      (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease)) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    // Any key except Tab, Backtab and Escape is consumed on the port box. Focus can still move,
    // and Escape still reaches the dialog's reject().
    if (key != Qt::Key_Tab && key != Qt::Key_Backtab && key != Qt::Key_Escape) return true;
  }
  return QDialog::eventFilter(watched, e);
}

void frmNTarnControl::setBusy(bool busy) {
  busy_ = busy;
  // "Annuler" stays enabled, so a running wait can still be cancelled.
  for (auto* b : {cmdWrite_, cmdElimina_, cmdAggiungi_, cmdApplica_, cmdConnetti_}) b->setEnabled(!busy);
  // Override cursors stack in Qt, so each setBusy(true) must be matched by exactly one
  // setBusy(false).
  if (busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

bool frmNTarnControl::openPort(std::uint8_t port) {
  int number = 0;
  std::string text;
  // On failure the link fills in an error number and text, which are shown together in one
  // information box.
  if (link_.openPort(port, number, text)) return true;
  messages_.information(FromUtf8(ErrorNumberText(number, text)));
  return false;
}

void frmNTarnControl::cmdConnetti_Click() {
  if (busy_) return;
  const RegistryForm f = readForm();
  // The row must exist already: the dialog's choices are written into it.
  // What is stored is enough to connect: a database that cannot be written
  // (read-only) has said so once, and the connection goes on.
  if (registry_->SaveRecord(f, false) == Registry::SaveOutcome::Refused) return;
  // The flag is filled but not read here.
  bool inRange = true;
  shared_.ControllerAddress = LeadingInt16(f.NumberText, inRange);  // a saved number fits
  // Empty for an entry that names no port. The check comes after the save, so the row's choices
  // are stored even when the port is rejected.
  const auto port = PortNumberOfEntry(f.PortText);
  if (!port) {
    messages_.information(FromUtf8(ErrorNumberText(kErrorBadPortEntry, "invalid port number")));
    return;
  }
  shared_.ComPortNumber = *port;
  const bool connected = f.Kind == ConnectionKind::Modem ? connectModem() : connectDirect();
  // A close asked during the wait ends the dialog here as rejected, so the number is not
  // remembered and the dialog is not accepted.
  if (abandoned_) {
    QDialog::reject();
    return;
  }
  if (!connected) return;
  // The number is remembered only after a connection succeeds, as the text typed in the box.
  settings_.set(kLastMatricola, f.NumberText);
  // A ticked box gives controller version 2; an unticked one gives 1.
  shared_.ControllerVersion = f.NewerFirmware ? 2 : 1;
  accept();
}

bool frmNTarnControl::connectDirect() {
  // A port that does not open has already shown its box in openPort(), so nothing more is
  // reported.
  if (!openPort(shared_.ComPortNumber)) return false;
  shared_.LinkMode = tarn::LinkMode::Direct;
  setBusy(true);
  // The handshake runs with the buttons disabled and the wait cursor shown. Its test lets it stop
  // once the window was asked to close.
  const HandshakeEnd end = RunHandshake(link_, shared_, [this] { return abandoned_; });
  setBusy(false);
  // An abandoned handshake closes the port with no message; the window closes in
  // cmdConnetti_Click().
  if (end == HandshakeEnd::Abandoned) {
    link_.closePort();
    shared_.DialogResult = false;
    return false;
  }
  // Polling starts only after a good handshake.
  if (end == HandshakeEnd::Connected) {
    link_.startPolling();
    shared_.DialogResult = true;
    return true;
  }
  // Any other end counts as a failed connection: it shows one message and closes the port.
  shared_.DialogResult = false;
  messages_.plain(FromUtf8(kMsgConnectFailed));
  link_.closePort();
  return false;
}

bool frmNTarnControl::connectModem() {
  const std::string phone = txtNumTel_->text().toStdString();
  // The phone is checked before the port opens, so a number that cannot be dialled leaves the port
  // closed.
  if (!IsDialableNumber(phone)) {
    messages_.critical(FromUtf8(kMsgPhoneInvalid));
    return false;
  }
  shared_.PhoneNumber = phone;  // as typed: blanks do no harm in a dial string
  shared_.LinkMode = LinkMode::Modem;
  shared_.ModemPhase = ModemPhase::Text;  // modem answers arrive as text lines
  shared_.ModemLog.clear();
  if (!openPort(shared_.ComPortNumber)) return false;
  // Cleared before the wait dialog runs, so a dialog that ends without setting it counts as a
  // failure.
  shared_.DialogResult = false;
  modemDialog_();
  if (shared_.DialogResult) return true;
  messages_.critical(FromUtf8(kMsgModemFailed));
  // The link is stopped first; the port is then closed only if it is still open.
  link_.stopLink();
  if (link_.isPortOpen()) link_.closePort();
  return false;
}

void frmNTarnControl::cmdWrite_Click() {
  if (busy_) return;
  const RegistryForm f = readForm();
  // Only a number the registry accepts is written into a board.
  const auto number = ParseControllerNumber(f.NumberText);
  // A number the parser refuses stops everything before the port is touched.
  if (!number) {
    messages_.critical(FromUtf8(kMsgNumberInvalid));
    return;
  }
  const auto port = PortNumberOfEntry(f.PortText);
  if (!port) {
    messages_.information(FromUtf8(ErrorNumberText(kErrorBadPortEntry, "invalid port number")));
    return;
  }
  shared_.NewAddress = static_cast<std::int16_t>(*number);
  shared_.ComPortNumber = *port;
  if (!openPort(*port)) return;
  // The board answers on this direct line: its reply must reach the frame
  // receiver, or the request would be reported failed after a good write.
  shared_.LinkMode = tarn::LinkMode::Direct;
  link_.startPolling();
  setBusy(true);
  // The wait blocks here until the request is answered or cancelled, with the buttons disabled
  // around it.
  const Outcome outcome = waiter_->ask(shared_, Request::Address);
  setBusy(false);
  link_.stopLink();  // a request still pending never reaches the next board
  // The port is closed whatever the outcome, and also when the window was closed during the wait.
  link_.closePort();
  if (abandoned_) {
    QDialog::reject();
    return;
  }
  if (waiter_->closing()) return;  // closed meanwhile: the window closes now
  // Only an Ok outcome counts as written; every other outcome shows the failure box.
  if (outcome == Outcome::Ok) {
    messages_.information(FromUtf8(kMsgNumberWritten));
  } else {
    messages_.critical(FromUtf8(kMsgNumberWriteFailed));
  }
}

}  // namespace tarn
