/*
 * The month selection dialog of the monthly report. The constructor lays the controls out on twip
 * positions, centred in a window widened to fit its caption. connectRun routes every hook of run_
 * (settings, folder and file dialogs, boxes, cursor, opener, notifier) to this dialog, and
 * Form_Load then fills the year and month lists from the settings. "Valider" passes the year text
 * and month index to run_.run while Busy disables the four controls and sets busy_, so reject
 * ignores Escape and the close box until the run returns. The run's End decides whether the dialog
 * closes and what fexit_ reads.
 */
#include "monthly/frmSelectMese.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <vector>

#include "monthly/ReportFileBox.h"
#include "monthly/frmSpecialMsgBox.h"
#include "platform/DocumentOpener.h"
#include "platform/FileDialogs.h"
#include "platform/LocaleNumbers.h"
#include "platform/Messages.h"
#include "platform/ProgramFolder.h"
#include "platform/QtPdfNotifier.h"
#include "platform/RunModal.h"
#include "platform/SettingsStore.h"
#include "platform/Twips.h"
#include "platform/TwipsRect.h"
#include "platform/Utf8Text.h"

namespace tarn {

namespace {

// Design measures, twips.
constexpr int kClientWidth = 4065;
constexpr int kClientHeight = 1350;
// Form_Load lists every year from this one up to the current year.
constexpr int kFirstYear = 2011;  // the first year of the year list

// Colours of the list of files read (0x00BBGGRR).
constexpr std::int32_t kBlack = 0;
// Green and red in 0x00BBGGRR; frmSpecialMsgBox's AddMsg colours a line only for exactly 255 or
// 65280.
constexpr std::int32_t kGreen = 65280;
constexpr std::int32_t kRed = 255;

// The dialog stays shown (Qt ends exec() of a hidden dialog) but its controls
// take no input while a handler runs. The controls, not the dialog: a
// disabled dialog would disable the boxes it parents too.
class Busy {
 public:
  // Sets the flag and disables the controls for the guard's lifetime. The destructor undoes both
  // on every way out of the handler, an exception from the run included.
  Busy(std::initializer_list<QWidget*> controls, bool& flag) : controls_(controls), flag_(flag) {
    flag_ = true;
    for (QWidget* c : controls_) c->setEnabled(false);
  }
  ~Busy() {
    flag_ = false;
    for (QWidget* c : controls_) c->setEnabled(true);
  }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;

 private:
  std::vector<QWidget*> controls_;
  bool& flag_;
};

// The width the title bar needs to show the whole caption: the text in the
// title font (the application's, bold, as window managers draw it) and room
// for the window's icon and up to three buttons, each about as wide as the bar
// is high (twice the font's line height).
int CaptionWidth(const QString& caption) {
  // For example, a caption 200 px wide in a font 16 px high needs 200 + 8 * 16 = 328 px.
  QFont font = QApplication::font();
  font.setBold(true);
  const QFontMetrics metrics(font);
  return metrics.horizontalAdvance(caption) + 4 * 2 * metrics.height();
}

}  // namespace

frmSelectMese::frmSelectMese(Shared& shared, SettingsStore& settings, Messages& messages, FileDialogs& dialogs,
                             DocumentOpener& opener, QWidget* parent)
    : QDialog(parent),
      shared_(shared),
      settings_(settings),
      messages_(messages),
      dialogs_(dialogs),
      opener_(opener),
      notifier_(std::make_unique<QtPdfNotifier>(messages)) {
  run_.fontsFolder = ProgramFolder() / "Fonts";
  run_.separator = std::string(1, DecimalSeparator(QLocale::system()));
  run_.homeFolder = (QDir::homePath() + QLatin1Char('/')).toStdString();
  connectRun();
  setObjectName(QStringLiteral("frmSelectMese"));
  setWindowTitle(QString::fromUtf8(kSelectMeseCaption));
  setModal(true);
  // Wide enough for its caption; the controls keep their places, centred.
  const int width = std::max(TwipsToPixels(kClientWidth), CaptionWidth(windowTitle()));
  const int shift = (width - TwipsToPixels(kClientWidth)) / 2;
  auto place = [shift](int left, int top, int w, int h) { return TwipsRect(left, top, w, h).translated(shift, 0); };
  setFixedSize(width, TwipsToPixels(kClientHeight));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  QFont labelFont(QStringLiteral("Arial"));
  labelFont.setPointSizeF(9.75);
  labelFont.setBold(true);
  labAnno_ = new QLabel(QStringLiteral("Année:"), this);
  labAnno_->setObjectName(QStringLiteral("LabAnno"));
  labAnno_->setFont(labelFont);
  labAnno_->setGeometry(place(240, 120, 855, 255));
  labMese_ = new QLabel(QStringLiteral("Mois:"), this);
  labMese_->setObjectName(QStringLiteral("LabMese"));
  labMese_->setFont(labelFont);
  labMese_->setGeometry(place(2280, 120, 855, 255));

  cmbAnno_ = new QComboBox(this);
  cmbAnno_->setObjectName(QStringLiteral("cmbAnno"));
  cmbAnno_->setEditable(true);  // a year may be typed
  // A typed year is not added to the list; cmdOK_Click reads it through currentText as typed.
  cmbAnno_->setInsertPolicy(QComboBox::NoInsert);
  cmbAnno_->setGeometry(place(240, 360, 1695, 315));
  cmbMese_ = new QComboBox(this);
  cmbMese_->setObjectName(QStringLiteral("cmbMese"));
  cmbMese_->setEditable(false);  // the month is the list's choice
  cmbMese_->setGeometry(place(2280, 360, 1695, 315));

  cmdOK_ = new QPushButton(QStringLiteral("Valider"), this);
  cmdOK_->setObjectName(QStringLiteral("cmdOK"));
  cmdOK_->setGeometry(place(240, 840, 1695, 375));
  cmdOK_->setAutoDefault(false);
  cmdCancel_ = new QPushButton(QStringLiteral("Annuler"), this);
  cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
  cmdCancel_->setGeometry(place(2280, 840, 1695, 375));
  cmdCancel_->setAutoDefault(false);
  setTabOrder(cmbAnno_, cmbMese_);
  setTabOrder(cmbMese_, cmdOK_);
  setTabOrder(cmdOK_, cmdCancel_);

  connect(cmdOK_, &QPushButton::clicked, this, &frmSelectMese::cmdOK_Click);
  connect(cmdCancel_, &QPushButton::clicked, this, &frmSelectMese::cmdCancel_Click);

  // Runs last because it fills the combo boxes created above.
  Form_Load();
}

std::string frmSelectMese::get(std::string_view key) const { return settings_.get(key); }
void frmSelectMese::save(std::string_view key, const std::string& value) { settings_.set(key, value); }

void frmSelectMese::Form_Load() {
  // Adapts get to the reader the settings helpers take.
  const SettingReader reader = [this](std::string_view key) { return get(key); };
  const QDate today = QDate::currentDate();
  for (int y = kFirstYear; y <= today.year(); ++y) cmbAnno_->addItem(QString::number(y));
  const QString year = FromUtf8(YearText(reader, today.year()));
  const int yearIndex = cmbAnno_->findText(year);
  // A saved year missing from the list leaves the index alone, but setEditText still shows it, and
  // that text is what the run receives.
  if (yearIndex >= 0) cmbAnno_->setCurrentIndex(yearIndex);
  cmbAnno_->setEditText(year);

  run_.hotel = HotelName(reader);
  run_.thresholds = LoadThresholdTexts(reader);
  for (int p = 0; p < kProbeCount; ++p) {
    run_.probeNames[static_cast<std::size_t>(p)] = ReportProbeName(get(ProbeNameKey(p)), p);
  }

  for (const char* name : kMonthNames) cmbMese_->addItem(QString::fromUtf8(name));
  // The month is 1-based and the list 0-based: month 3 selects index 2 and stores "3".
  const int month = MonthSetting(reader, today.month());
  run_.selectedMonth = std::to_string(month);
  cmbMese_->setCurrentIndex(month - 1);

  shared_.Info.ControllerNumber = ControllerNumberFromSettings(shared_.Info.ControllerNumber, reader);
  // A fresh load never reads as a written report.
  fexit_ = false;
}

void frmSelectMese::cmdCancel_Click() {
  fexit_ = false;
  QDialog::reject();
}

void frmSelectMese::reject() {
  // Escape and the close box land here; during a run the handler's own boxes are open, so only the
  // handler may end the dialog.
  if (busy_) return;  // the handler's own boxes are open; it ends the dialog itself
  cmdCancel_Click();
}

// Each hook captures this; run_ is a member, so the hooks are destroyed with the dialog.
void frmSelectMese::connectRun() {
  run_.get = [this](std::string_view key) { return get(key); };
  run_.save = [this](std::string_view key, const std::string& value) { save(key, value); };
  run_.chooseFolder = [this](const std::string& title, const std::string& start) -> std::optional<std::string> {
    const std::optional<QString> chosen = dialogs_.chooseFolder(FromUtf8(title), FromUtf8(start));
    // A cancelled folder choice reaches the run as nullopt.
    if (!chosen) return std::nullopt;
    return chosen->toStdString();
  };
  run_.showFilesRead = [this](const MonthStats& stats) { return showFilesRead(stats); };
  run_.askSaveName = [this](const std::filesystem::path& proposal) {
    return AskReportFile(dialogs_, messages_, proposal);
  };
  // Maps each box kind to a message style; only RunTimeError uses the title, and every box's
  // answer is discarded.
  run_.showBox = [this](ReportBox kind, const std::string& text, const std::string& title) {
    switch (kind) {
      case ReportBox::Refusal: messages_.critical(FromUtf8(text)); break;
      case ReportBox::LoadFailure: messages_.information(FromUtf8(text)); break;
      case ReportBox::Incomplete:
        messages_.show(MessageIcon::Warning, MessageButtons::Ok, FromUtf8(text), QString());
        break;
      case ReportBox::RunTimeError: messages_.criticalAbortRetryIgnore(FromUtf8(text), FromUtf8(title)); break;
    }
  };
  run_.openDocument = [this](const std::filesystem::path& file) { OpenFinishedReport(opener_, messages_, file); };
  run_.setCursor = [this](ReportCursor c) {
    switch (c) {
      case ReportCursor::Default: unsetCursor(); break;
      case ReportCursor::UpArrow: setCursor(Qt::UpArrowCursor); break;
      case ReportCursor::Wait: setCursor(Qt::WaitCursor); break;
    }
  };
  // run_ holds a plain pointer while notifier_ owns the object. notifier_ is declared before run_,
  // so run_ is destroyed first.
  run_.notifier = notifier_.get();
}

bool frmSelectMese::showFilesRead(const MonthStats& stats) {
  frmSpecialMsgBox list(this);
  list.ClearMsg();
  list.setTitleMsg(QString::fromUtf8(kFilesReadTitle));
  // Each file takes two messages, its path and its verdict line. stats.files must hold at most
  // stats.days entries, or AddMsg throws once the index passes the announced size.
  list.setSizeMsg(2 * stats.days);
  list.setIndexMsg(1);
  for (const HistoryFileEntry& f : stats.files) {
    list.AddMsg(FromUtf8(f.path.string()), kBlack, false);
    switch (f.verdict) {
      case FileVerdict::Ok: list.AddMsg(QStringLiteral("         OK\r\n"), kGreen, true); break;
      case FileVerdict::Incomplete: list.AddMsg(QStringLiteral("         INCOMPLET\r\n"), kRed, true); break;
      case FileVerdict::Failed: list.AddMsg(QStringLiteral("         FAILED\r\n"), kRed, true); break;
    }
  }
  list.RefreshRich();
  RunModal(list);
  // Escape and the close box set kCancel too, so only "OK" lets the run go on.
  return list.ExitPush() != frmSpecialMsgBox::kCancel;
}

void frmSelectMese::cmdOK_Click() {
  // Ignores a second click arriving while a run is already in progress.
  if (busy_) return;
  Busy busy({cmbAnno_, cmbMese_, cmdOK_, cmdCancel_}, busy_);
  // The address and controller number are copied at each click, so the run uses the values Shared
  // holds now rather than those from the load.
  run_.address = shared_.ControllerAddress;
  run_.controllerNumber = shared_.Info.ControllerNumber;
  const MonthReportRun::End end =
      run_.run({cmbAnno_->currentText().toStdString(), cmbMese_->currentIndex()});
  switch (end) {
    case MonthReportRun::End::ListCancelled:
    case MonthReportRun::End::WriteFailed: fexit_ = false; break;
    // done() bypasses the reject override, so the busy guard does not stop this close.
    case MonthReportRun::End::SaveCancelled: done(QDialog::Rejected); break;  // fexit stays false
    case MonthReportRun::End::Written:
      fexit_ = true;
      done(QDialog::Accepted);
      break;
    case MonthReportRun::End::Refused:
    case MonthReportRun::End::FolderCancelled:
    case MonthReportRun::End::LoadFailed:
    // These outcomes leave the year and month as chosen, so the user can try again or cancel.
    case MonthReportRun::End::Failed: break;  // the dialog stays as it is
  }
}

}  // namespace tarn
