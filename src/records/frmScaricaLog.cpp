/*
 * Drives the history download of a chosen range of stored days. On the first show it restores the
 * destination folder, sorts the day table held in Shared and fills both date lists from it.
 * "&Télécharger" checks the range and then runs HistoryDownload, whose callbacks fill the details
 * pane and the progress bar and whose betweenDays hook keeps events flowing. Because events flow
 * during a run, busy() guards the download button, the close box and Escape. A reversed range
 * makes the lists blink red through Timer1 instead of starting.
 */
#include "records/frmScaricaLog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/FileDialogs.h"
#include "platform/Messages.h"
#include "platform/NativeWindowWatch.h"
#include "platform/SettingsStore.h"
#include "platform/Utf8Text.h"

namespace tarn {
namespace {

// Half-second ticks: five colour toggles followed by a last tick that resets the lists, so the
// blink lasts 3 s.
constexpr int kBlinkMs = 500;           // Timer1
constexpr std::uint8_t kBlinkLastRed = 5;  // ticks 1, 3 and 5 show red
constexpr const char* kFolderTitle = "Selezionare la posizione dove memorizzare i file ";
// The red and white style sheets colour the two date lists together.
constexpr const char* kRedLists = "QComboBox { background-color: rgb(255, 0, 0); }";
constexpr const char* kWhiteLists = "QComboBox { background-color: rgb(255, 255, 255); }";


// The default destination: the user's home folder with its separator.
QString HomeFolder() { return QDir::homePath() + QLatin1Char('/'); }

}  // namespace

frmScaricaLog::frmScaricaLog(Shared& shared, RequestEvents& events, SettingsStore& settings, Messages& messages,
                             FileDialogs& dialogs, QWidget* parent, std::function<ClockTime()> clock)
    : QDialog(parent),
      shared_(shared),
      settings_(settings),
      messages_(messages),
      dialogs_(dialogs),
      clock_(std::move(clock)),
      waiter_(events),
      download_(shared, [this](Request r) {
        const Outcome o = waiter_.ask(shared_, r);
        // The program ends (a signal, "&Quitter"): the day ends as ended by the system.
        if (waiter_.programEnding()) download_.requestSystemEnd();
        return o;
      }) {
  setObjectName(QStringLiteral("frmScaricaLog"));
  setWindowTitle(QStringLiteral("  T\u00E9l\u00E9charge Historique"));

  auto label = [this](const char* name, const QString& text) {
    auto* l = new QLabel(text, this);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText);
    return l;
  };
  cmbDal_ = new QComboBox(this);
  cmbDal_->setObjectName(QStringLiteral("cmbDal"));
  cmbAl_ = new QComboBox(this);
  cmbAl_->setObjectName(QStringLiteral("cmbAl"));
  // This text is replaced on the first show by the stored folder or the home folder.
  txtDirettorio_ = new QLineEdit(QStringLiteral("C:\\"), this);
  txtDirettorio_->setObjectName(QStringLiteral("txtDirettorio"));
  cmdSeleziona_ = new QPushButton(QStringLiteral("..."), this);
  cmdSeleziona_->setObjectName(QStringLiteral("cmdSeleziona"));
  cmdSeleziona_->setFixedWidth(32);
  cmdApplica_ = new QPushButton(QStringLiteral("&T\u00E9l\u00E9charger"), this);
  cmdApplica_->setObjectName(QStringLiteral("cmdApplica"));
  cmdAnnulla_ = new QPushButton(QStringLiteral("&Terminer"), this);
  cmdAnnulla_->setObjectName(QStringLiteral("cmdAnnulla"));
  Command1_ = new QPushButton(QStringLiteral("&D\u00E9tails >>"), this);
  Command1_->setObjectName(QStringLiteral("Command1"));
  chkSovrascrivi_ = new QCheckBox(QStringLiteral("sovrascrivi i file esistenti"), this);
  chkSovrascrivi_->setObjectName(QStringLiteral("chkSovrascrivi"));
  // Overwrite starts checked; the choice is passed to each run.
  chkSovrascrivi_->setChecked(true);
  prgGiorno_ = new QProgressBar(this);
  prgGiorno_->setObjectName(QStringLiteral("prgGiorno"));
  prgGiorno_->setRange(0, 100);
  prgGiorno_->setValue(0);
  txtDettagli_ = new QPlainTextEdit(this);
  txtDettagli_->setObjectName(QStringLiteral("txtDettagli"));
  txtDettagli_->setReadOnly(true);
  txtDettagli_->setMinimumHeight(160);
  txtDettagli_->setVisible(false);  // the details pane lies below the visible part
  for (QPushButton* b : {cmdSeleziona_, cmdApplica_, cmdAnnulla_, Command1_}) b->setAutoDefault(false);

  auto* grid = new QGridLayout;
  grid->addWidget(label("Label1", QStringLiteral("s\u00E9lectionner ")), 0, 0, 1, 2);
  grid->addWidget(label("Label2", QStringLiteral("date d\u00E9but")), 1, 0);
  grid->addWidget(cmbDal_, 1, 1);
  grid->addWidget(label("Label3", QStringLiteral("date fin")), 2, 0);
  grid->addWidget(cmbAl_, 2, 1);
  grid->addWidget(label("Label4", QStringLiteral("dossier de destination")), 3, 0);
  auto* folder = new QHBoxLayout;
  folder->addWidget(txtDirettorio_, 1);
  folder->addWidget(cmdSeleziona_);
  grid->addLayout(folder, 3, 1);
  grid->addWidget(chkSovrascrivi_, 4, 0, 1, 2);
  grid->addWidget(prgGiorno_, 5, 0, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Command1_);
  buttons->addStretch();
  buttons->addWidget(cmdApplica_);
  buttons->addWidget(cmdAnnulla_);
  auto* layout = new QVBoxLayout(this);
  layout->setSizeConstraint(QLayout::SetFixedSize);  // the window grows and shrinks with the details
  layout->addLayout(grid);
  layout->addLayout(buttons);
  layout->addWidget(txtDettagli_);
  txtDirettorio_->setMinimumWidth(260);

  Timer1_ = new QTimer(this);
  Timer1_->setObjectName(QStringLiteral("Timer1"));
  Timer1_->setInterval(kBlinkMs);
  connect(Timer1_, &QTimer::timeout, this, &frmScaricaLog::Timer1_Timer);
  connect(cmdApplica_, &QPushButton::clicked, this, &frmScaricaLog::cmdApplica_Click);
  connect(cmdAnnulla_, &QPushButton::clicked, this, &frmScaricaLog::cmdAnnulla_Click);
  connect(cmdSeleziona_, &QPushButton::clicked, this, &frmScaricaLog::cmdSeleziona_Click);
  connect(Command1_, &QPushButton::clicked, this, &frmScaricaLog::Command1_Click);
  setListColour(false);

  download_.onDetails = [this](const std::string& text) { showDetails(text); };
  download_.onPercent = [this](int percent) { prgGiorno_->setValue(percent); };
  // Pumping events between days keeps the window responsive, which lets "&Terminer", the close box
  // and repeated clicks arrive during a run.
  download_.betweenDays = [] { QCoreApplication::processEvents(); };
  download_.onFailure = [this](const std::string& text) { messages_.critical(FromUtf8(text)); };
}

void frmScaricaLog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Here Form_Activate runs directly, before the first paint, so the lists are filled when the
  // window appears.
  if (activated_) return;  // Qt activates the window again after every box
  activated_ = true;
  Form_Activate();
}

void frmScaricaLog::Form_Activate() {
  const std::string stored = settings_.get("DirSaveLog");
  // An empty DirSaveLog setting falls back to the home folder.
  txtDirettorio_->setText(stored.empty() ? HomeFolder() : FromUtf8(stored));
  // The table is sorted in place in Shared before the lists are built, so the list indices match
  // positions in the sorted table.
  SortDayTable(shared_.DayTable);
  const DateLists lists = BuildDateLists(shared_.DayTable);
  // Both lists get the same items, so an index in one names the same day as in the other.
  for (const std::string& item : lists.items) {
    cmbDal_->addItem(FromUtf8(item));
    cmbAl_->addItem(FromUtf8(item));
  }
  cmbDal_->setCurrentIndex(lists.fromIndex);
  cmbAl_->setCurrentIndex(lists.toIndex);
}

void frmScaricaLog::showDetails(const std::string& text) {
  QString shown = FromUtf8(text);
  // Windows line ends become single newlines, and the cursor moves to the end so the pane shows
  // the latest report.
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  txtDettagli_->setPlainText(shown);
  txtDettagli_->moveCursor(QTextCursor::End);
}

void frmScaricaLog::setRunning(bool running) {
  // "&Terminer" and the details button stay enabled, so a stop can be requested and the pane
  // opened during a run.
  for (QWidget* w : std::initializer_list<QWidget*>{txtDirettorio_, cmdApplica_, cmdSeleziona_, cmbDal_, cmbAl_})
    w->setEnabled(!running);
  if (running) setCursor(Qt::WaitCursor);
  else unsetCursor();
}

void frmScaricaLog::cmdApplica_Click() {
  // Without this guard, a click delivered by the event pumping between days would start a second
  // run inside the first.
  if (download_.busy()) return;
  const int count = cmbDal_->count();
  if (count == 0) {
    messages_.information(QString::fromUtf8(kNoStoredDayText));
    return;
  }
  const int from = cmbDal_->currentIndex(), to = cmbAl_->currentIndex();
  // The indices are compared as 8-bit unsigned values; e.g. from 3 and to 1 starts the blink and
  // downloads nothing.
  if (static_cast<std::uint8_t>(to) < static_cast<std::uint8_t>(from)) {
    // Resetting the tick count makes a repeated bad click restart the full blink.
    blinkTicks_ = 0;
    Timer1_->start();
    return;
  }
  const std::filesystem::path folder(txtDirettorio_->text().toStdString());
  setRunning(true);
  prgGiorno_->setValue(0);
  // The number of days in the list and one clock reading go to the run, whose result is kept for
  // lastEnd().
  lastEnd_ = download_.run(from, to, count, folder, chkSovrascrivi_->isChecked(), clock_());
  setRunning(false);
}

void frmScaricaLog::cmdAnnulla_Click() {
  // During a run this only asks for a stop, and the window stays open afterwards.
  download_.requestStop();
  if (!download_.busy()) accept();
}

void frmScaricaLog::cmdSeleziona_Click() {
  const auto chosen = dialogs_.chooseFolder(QString::fromUtf8(kFolderTitle), txtDirettorio_->text());
  if (!chosen || chosen->isEmpty()) return;
  QString folder = *chosen;
  // The chosen folder always ends with '/', and only folders picked here are saved to DirSaveLog;
  // typed text is not.
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  txtDirettorio_->setText(folder);
  settings_.set("DirSaveLog", folder.toStdString());
}

void frmScaricaLog::Command1_Click() {
  // With the fixed-size layout, showing or hiding the pane also grows or shrinks the window.
  const bool open = !txtDettagli_->isVisible();
  txtDettagli_->setVisible(open);
  Command1_->setText(open ? QStringLiteral("&D\u00E9tails <<") : QStringLiteral("&D\u00E9tails >>"));
}

void frmScaricaLog::setListColour(bool red) {
  // listsRed_ records the current colour, so each tick can toggle it.
  listsRed_ = red;
  const QString sheet = QString::fromLatin1(red ? kRedLists : kWhiteLists);
  cmbDal_->setStyleSheet(sheet);
  cmbAl_->setStyleSheet(sheet);
}

void frmScaricaLog::Timer1_Timer() {
  ++blinkTicks_;
  // From white, ticks 1 to 5 go red, white, red, white, red; tick 6 forces white and stops the
  // timer.
  if (blinkTicks_ <= kBlinkLastRed) {
    setListColour(!listsRed_);
  } else {
    setListColour(false);
    Timer1_->stop();
  }
}

void frmScaricaLog::closeEvent(QCloseEvent* e) {
  if (download_.busy()) {
    // Refused; but a window whose native window went is gone for the user:
    // its day ends as ended by the system (the older file is kept by the rule).
    if (NativeWindowLost(*this)) {
      download_.requestSystemEnd();
      waiter_.cancel();
    }
    e->ignore();
    return;
  }
  QDialog::closeEvent(e);
}

void frmScaricaLog::reject() {
  // During a run Escape is ignored, with no stop request, unlike the close box.
  if (download_.busy()) return;
  QDialog::reject();
}

}  // namespace tarn
