// The month selection dialog and the message list, offscreen, with recording
// boxes and a settings file of their own.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFontMetrics>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>

#include "common/AtomicFile.h"
#include "common/SystemErrorText.h"
#include "HistoryFixture.h"
#include "monthly/frmSelectMese.h"
#include "monthly/frmSpecialMsgBox.h"
#include "platform/SettingsStore.h"
#include "platform/testing/FakeDocumentOpener.h"
#include "platform/testing/FakeFileDialogs.h"
#include "platform/testing/FakeMessages.h"
#include "support/WhenModal.h"

namespace tarn {
namespace {

using monthlytest::Sample;
using monthlytest::TempFolder;
using testing::WhenModal;

// Paths go to Qt as their native string, so fake dialog answers and the recorded start paths
// compare as QStrings.
QString Q(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

// Each test has its own temporary folder holding logs, reports and a settings file. Messages, file
// dialogs and the document opener are fakes, so the dialog reaches no real desktop, viewer or user
// settings.
class SelectMeseTest : public ::testing::Test {
 protected:
  // settings is built from dir, which is declared before it; members are initialised in
  // declaration order, so dir, logs and reports exist before settings and before this body runs.
  SelectMeseTest() : settings(dir / "settings.ini") {
    std::filesystem::create_directory(logs);
    std::filesystem::create_directory(reports);
    // Address 1234 matches the "1234_" prefix of every day file the fixture writes.
    shared.ControllerAddress = 1234;
  }

  // A new dialog over the fixture's shared state each time. The PDF clock is fixed and the decimal
  // separator is ",", so a written report does not depend on the time or the machine's locale.
  std::unique_ptr<frmSelectMese> open() {
    auto d = std::make_unique<frmSelectMese>(shared, settings, messages, dialogs, opener);
    d->setPdfClock([] { return PdfDateTime{2024, 3, 7, 9, 5, 2}; });
    d->setDecimalSeparator(",");
    return d;
  }
  // February 2012 in the log folder, with S1 above 60 on day 3 and day 10 missing.
  void writeFebruary() {
    monthlytest::WriteFebruary2012(logs);
  }
  // Settings as a user leaves them for a report of February 2012.
  void prepareFebruary() {
    // Stored as strings, as the settings file keeps them. LogFolder, with its trailing "/", is the
    // folder the save box proposes the report in.
    settings.set("Anno", "2012");
    settings.set("Mese", "2");
    settings.set("MaxS1", "60");
    settings.set("MinS1", "-200");
    settings.set("MinS5", "-200");
    settings.set("MaxS5", "200");
    // The "/" and parentheses are there on purpose: the proposed file name keeps " (Lac)" and
    // turns "/" into "_".
    settings.set("NameHotel", "Hôtel (Lac)/Nord");
    settings.set("LogFolder", reports.string() + "/");
    // 4321 goes into the proposed report name, while the day files keep the address 1234.
    shared.Info.ControllerNumber = 4321;
    writeFebruary();
  }
  // Queues what to do when the list box turns modal: click cmdSave, click cmdCancel, or close it
  // by its frame. It must be set up before cmdOK_Click, because that call does not return while
  // the modal box is open.
  static void pressInList(int exitButton) {
    WhenModal<frmSpecialMsgBox>([exitButton](frmSpecialMsgBox* box) {
      if (exitButton == frmSpecialMsgBox::kOk) {
        box->findChild<QPushButton*>(QStringLiteral("cmdSave"))->click();
      } else if (exitButton == frmSpecialMsgBox::kCancel) {
        box->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
      } else {
        box->close();  // the close box
      }
    });
  }

  TempFolder dir;
  std::filesystem::path logs = dir / "logs";
  std::filesystem::path reports = dir / "reports";
  SettingsStore settings;
  Shared shared;
  FakeMessages messages;
  FakeFileDialogs dialogs;
  FakeDocumentOpener opener;
};

// With no stored settings, the years run from 2011 to the current year and the current one is
// chosen, and the current month is chosen too. The year can be typed but the month cannot, and the
// name, threshold and probe name take their defaults.
TEST_F(SelectMeseTest, LoadWithEmptySettingsShowsTheCurrentMonthAndDefaults) {
  auto d = open();
  const QDate today = QDate::currentDate();
  auto* anno = d->findChild<QComboBox*>(QStringLiteral("cmbAnno"));
  auto* mese = d->findChild<QComboBox*>(QStringLiteral("cmbMese"));
  ASSERT_NE(anno, nullptr);
  ASSERT_NE(mese, nullptr);
  EXPECT_EQ(d->windowTitle(), QStringLiteral("Sélectionnez le mois et ANNÉE"));
  EXPECT_EQ(anno->itemText(0), QStringLiteral("2011"));
  // One entry per year from 2011 on, e.g. a current year of 2025 gives 15 entries.
  EXPECT_EQ(anno->count(), today.year() - 2011 + 1);
  EXPECT_EQ(anno->currentText(), QString::number(today.year()));
  EXPECT_TRUE(anno->isEditable());
  EXPECT_FALSE(mese->isEditable());
  EXPECT_EQ(mese->count(), 12);
  EXPECT_EQ(mese->itemText(1), QStringLiteral("Février"));
  EXPECT_EQ(mese->currentIndex(), today.month() - 1);
  EXPECT_EQ(d->NameHotel(), "Hotel");
  EXPECT_EQ(d->thresholdTexts().low[1], "0");
  EXPECT_EQ(d->probeNames()[1], " ");
  EXPECT_EQ(shared.Info.ControllerNumber, 0);  // LastMatricola missing: no number, no box
  EXPECT_TRUE(messages.boxes.empty());
  EXPECT_FALSE(d->fexit());
}

// The title bar shows the whole caption, whatever the font: the window is at
// least as wide as the caption in the bold title font plus room for the icon
// and three buttons, a line high at the least; the controls stay inside it,
// in their order.
TEST_F(SelectMeseTest, TheWindowIsWideEnoughForItsCaptionInEveryFont) {
  // The application font is saved so the last line can restore it for the tests that follow.
  const QFont before = QApplication::font();
  for (const int pixels : {12, 16, 24}) {
    QFont font = before;
    font.setPixelSize(pixels);
    QApplication::setFont(font);
    auto d = open();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Sélectionnez le mois et ANNÉE"));
    QFont title = font;
    title.setBold(true);
    const QFontMetrics metrics(title);
    // Four line heights make room for the icon and three title-bar buttons. E.g. a caption 200 px
    // wide in a font 18 px high needs at least 200 + 4 × 18 = 272 px.
    const int needed = metrics.horizontalAdvance(d->windowTitle()) + 4 * metrics.height();
    EXPECT_GE(d->width(), needed) << pixels;
    EXPECT_GE(d->width(), 271) << pixels;  // never below the window's own width
    auto* ok = d->findChild<QPushButton*>(QStringLiteral("cmdOK"));
    auto* cancel = d->findChild<QPushButton*>(QStringLiteral("cmdCancel"));
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(cancel, nullptr);
    // Cancel starts to the right of OK's right edge, so the two never overlap at any font size.
    EXPECT_GT(cancel->x(), ok->x() + ok->width());
    // Only direct children that are not windows of their own must lie within the dialog.
    for (QWidget* child : d->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
      if (child->isWindow()) continue;
      EXPECT_TRUE(d->rect().contains(child->geometry())) << child->objectName().toStdString();
    }
  }
  QApplication::setFont(before);
}

TEST_F(SelectMeseTest, LoadReadsMonthNamesAndTheLastControllerNumber) {
  struct Case {
    const char* mese;
    int index;  // -1: the current month
  } cases[] = {{"07", 6}, {"12", 11}, {"13", -1}, {"x", -1}};
  // Only the first 18 characters are kept, so this name becomes "Ballon principal d".
  settings.set("NomS1", "Ballon principal du sous-sol");  // 28 characters
  settings.set("NomS2", "SP");
  settings.set("NomS3", " Départ ");
  settings.set("LastMatricola", "4321");
  for (const Case& c : cases) {
    settings.set("Mese", c.mese);
    // Reset on every round, so the 4321 seen is read again from LastMatricola and not left over
    // from the round before.
    shared.Info.ControllerNumber = 0;
    auto d = open();
    const int expected = c.index >= 0 ? c.index : QDate::currentDate().month() - 1;
    EXPECT_EQ(d->findChild<QComboBox*>(QStringLiteral("cmbMese"))->currentIndex(), expected) << c.mese;
    // The selected month is the list index plus one, with no leading zero: "07" gives index 6 and
    // "7".
    EXPECT_EQ(d->SelectedMonth(), std::to_string(expected + 1));
    EXPECT_EQ(shared.Info.ControllerNumber, 4321);
    // Besides the cut first name, the second probe reads " " although NomS2 is "SP", and " Départ
    // " keeps its blanks.
    EXPECT_EQ(d->probeNames()[0], "Ballon principal d");
    EXPECT_EQ(d->probeNames()[1], " ");
    EXPECT_EQ(d->probeNames()[2], " Départ ");
  }
  shared.Info.ControllerNumber = 77;  // a connected controller's number stands
  auto d = open();
  EXPECT_EQ(shared.Info.ControllerNumber, 77);
}

// The Annuler button and Escape on a shown dialog both hide it, and neither sets fexit.
TEST_F(SelectMeseTest, AnnulerAndTheCloseBoxEndWithFexitFalse) {
  auto d = open();
  d->show();
  QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("cmdCancel")), Qt::LeftButton);
  EXPECT_FALSE(d->isVisible());
  EXPECT_FALSE(d->fexit());
  auto e = open();
  e->show();
  QTest::keyClick(e.get(), Qt::Key_Escape);
  EXPECT_FALSE(e->isVisible());
  EXPECT_FALSE(e->fexit());
}

// A year that is no number and a threshold that is no number each stop the run before any folder
// box. Each gives one critical box, and the chosen month is stored all the same.
TEST_F(SelectMeseTest, BadYearAndBadThresholdStopBeforeAnythingIsAskedWithTheMonthSaved) {
  {
    auto d = open();
    d->findChild<QComboBox*>(QStringLiteral("cmbAnno"))->setEditText(QStringLiteral("20x1"));
    d->findChild<QComboBox*>(QStringLiteral("cmbMese"))->setCurrentIndex(4);
    // Called directly, without show, so the boxes go only to FakeMessages.
    d->cmdOK_Click();
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].text, QStringLiteral("Année non valide: \"20x1\""));
    EXPECT_EQ(messages.boxes[0].icon, MessageIcon::Critical);
    EXPECT_FALSE(settings.contains("Anno"));  // a refused year is not kept...
    EXPECT_EQ(settings.get("Mese"), "5");     // ...the chosen month is
  }
  messages.boxes.clear();
  // "1-2" is refused while "12,5" passes with the "," separator set in open(), so the box names
  // MinSP only.
  settings.set("MinSP", "1-2");
  settings.set("MaxS1", "12,5");
  auto d = open();
  d->findChild<QComboBox*>(QStringLiteral("cmbAnno"))->setEditText(QStringLiteral(" 2013"));
  d->findChild<QComboBox*>(QStringLiteral("cmbMese"))->setCurrentIndex(8);
  d->cmdOK_Click();
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].text, QStringLiteral("Seuil non valide: MinSP = \"1-2\""));
  EXPECT_EQ(messages.boxes[0].icon, MessageIcon::Critical);
  EXPECT_TRUE(dialogs.calls.empty());
  // An accepted year is stored exactly as typed, leading blank included.
  EXPECT_EQ(settings.get("Anno"), " 2013");  // as typed
  EXPECT_EQ(settings.get("Mese"), "9");
  // Result 0: neither accepted nor rejected, the dialog is still there for another try.
  EXPECT_EQ(d->result(), 0);  // the dialog stays
}

TEST_F(SelectMeseTest, FolderCancelledKeepsTheDialogWithYearAndMonthSaved) {
  settings.set("Anno", "2012");
  auto d = open();
  d->findChild<QComboBox*>(QStringLiteral("cmbMese"))->setCurrentIndex(1);
  // nullopt answers the folder box as a cancel.
  dialogs.answers.push_back(std::nullopt);
  d->cmdOK_Click();
  EXPECT_EQ(settings.get("Anno"), "2012");
  EXPECT_EQ(settings.get("Mese"), "2");  // list index + 1
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].kind, FakeFileDialogs::Kind::Folder);
  EXPECT_EQ(dialogs.calls[0].title, QStringLiteral("Select Log Folder"));
  EXPECT_EQ(dialogs.calls[0].start, QString());  // nothing stored yet: no preselection...
  EXPECT_FALSE(settings.get("LogFolderInput").empty());  // ...and the home folder for the next time
  EXPECT_EQ(d->result(), 0);
  // OK stays enabled, so the user can try again at once.
  EXPECT_TRUE(d->findChild<QPushButton*>(QStringLiteral("cmdOK"))->isEnabled());
}

TEST_F(SelectMeseTest, CancelOrCloseBoxOfTheListStopsTheReport) {
  prepareFebruary();
  // int{} gives both constants one type for the list. kNotClosed takes the else branch of
  // pressInList and closes the box by its frame.
  for (const int press : {int{frmSpecialMsgBox::kCancel}, int{frmSpecialMsgBox::kNotClosed}}) {
    dialogs.calls.clear();
    auto d = open();
    // The answer ends in "/ "; the stored LogFolderInput shows the blank and the slash are
    // dropped.
    dialogs.answers.push_back(Q(logs) + QStringLiteral("/ "));
    pressInList(press);
    d->cmdOK_Click();
    EXPECT_EQ(dialogs.calls.size(), 1u);  // no save box
    EXPECT_FALSE(d->fexit());
    EXPECT_EQ(d->result(), 0);
    EXPECT_EQ(settings.get("LogFolderInput"), logs.string());  // trimmed, no trailing "/"
    // 2012 is a leap year, so February counts 29 days.
    EXPECT_EQ(d->dayStats().days, 29);
  }
  EXPECT_TRUE(opener.opened.empty());
}

TEST_F(SelectMeseTest, TheListShowsEachFileWithItsVerdict) {
  prepareFebruary();
  // Day 5 cut short.
  monthlytest::WriteDayFile(logs, 1234, 2012, 2, 5, monthlytest::DayLines(5, [](int) { return Sample{}; }, 100));
  auto d = open();
  dialogs.answers.push_back(Q(logs));
  QString listed;
  QString title;
  WhenModal<frmSpecialMsgBox>([&](frmSpecialMsgBox* box) {
    listed = box->findChild<QTextEdit*>(QStringLiteral("RichTextBox1"))->toPlainText();
    title = box->windowTitle();
    // 58 = 2 × 29: one path entry and one verdict entry per day of February 2012.
    EXPECT_EQ(box->SizeMsg(), 58);
    box->cmdCancel_Click();
  });
  d->cmdOK_Click();
  EXPECT_EQ(title, QStringLiteral("Files traités:"));
  // Each line is the full path, nine blanks, then the verdict. Day 10 has no file and is FAILED,
  // and no day 30 is listed.
  EXPECT_TRUE(listed.contains(Q(logs / "1234_20120201.log") + QStringLiteral("         OK\n")));
  EXPECT_TRUE(listed.contains(Q(logs / "1234_20120205.log") + QStringLiteral("         INCOMPLET\n")));
  EXPECT_TRUE(listed.contains(Q(logs / "1234_20120210.log") + QStringLiteral("         FAILED\n")));
  EXPECT_TRUE(listed.contains(QStringLiteral("1234_20120229.log")));
  EXPECT_FALSE(listed.contains(QStringLiteral("1234_20120230.log")));
  ASSERT_EQ(messages.boxes.size(), 1u);
  // A cut-short file also brings one separate box of its own, besides the list.
  EXPECT_EQ(messages.boxes[0].text, QStringLiteral("     fichier incomplet !    "));
}

TEST_F(SelectMeseTest, AFileThatCannotBeReadIsReportedAndTheDialogComesBack) {
  prepareFebruary();
  // Day 2 becomes a folder of the same name: the path exists but cannot be read as a file.
  std::filesystem::remove(logs / "1234_20120202.log");
  std::filesystem::create_directory(logs / "1234_20120202.log");
  auto d = open();
  dialogs.answers.push_back(Q(logs));
  d->cmdOK_Click();
  ASSERT_EQ(messages.boxes.size(), 1u);
  // The box starts with "Error Number: " and names the file, with an information icon. The dialog
  // then stays open with OK enabled.
  EXPECT_TRUE(messages.boxes[0].text.startsWith(QStringLiteral("Error Number: ")));
  EXPECT_TRUE(messages.boxes[0].text.contains(QStringLiteral("1234_20120202.log")));
  EXPECT_EQ(messages.boxes[0].icon, MessageIcon::Information);
  EXPECT_EQ(d->result(), 0);
  EXPECT_TRUE(d->findChild<QPushButton*>(QStringLiteral("cmdOK"))->isEnabled());
}

TEST_F(SelectMeseTest, AnUnreadableFolderIsOneBoxAndNothingIsListedWrittenOrFlagged) {
  prepareFebruary();
  // The alarm flags start at "3" so the end can show the failure left them untouched.
  for (int p = 0; p < 5; ++p) settings.set(ProbeAlarmKey(p), "3");
  // A file where the folder should be: it cannot be listed, not even by root.
  // (Folders without permission: HistoryFolderTest, as an unprivileged user.)
  const auto notAFolder = dir / "logs.txt";
  std::ofstream(notAFolder) << "x\n";
  auto d = open();
  d->show();
  dialogs.answers.push_back(Q(notAFolder));
  // Were the list to open, it is noted and closed (a timer of this test only).
  bool listed = false;
  // Fires every 5 ms while cmdOK_Click runs. If a list box turns modal, it is noted and cancelled,
  // so the test reports it instead of hanging.
  QTimer watch;
  watch.setInterval(5);
  QObject::connect(&watch, &QTimer::timeout, [&listed] {
    if (auto* box = qobject_cast<frmSpecialMsgBox*>(QApplication::activeModalWidget())) {
      listed = true;
      box->cmdCancel_Click();
    }
  });
  watch.start();
  d->cmdOK_Click();
  // Handles events still pending after the call before anything is counted.
  QApplication::processEvents();
  ASSERT_EQ(messages.boxes.size(), 1u) << messages.texts().join(QStringLiteral(" | ")).toStdString();
  EXPECT_EQ(messages.boxes[0].icon, MessageIcon::Information);
  // Number 76 with the path quoted and the system's text for ENOTDIR, the reason a plain file
  // cannot be listed as a folder.
  EXPECT_EQ(messages.boxes[0].text, QStringLiteral("Error Number: 76; Description: Chemin d'acc\u00E8s introuvable: \"%1\" (%2)")
                                        .arg(Q(notAFolder), QString::fromStdString(SystemErrorText(ENOTDIR))));
  EXPECT_FALSE(listed);
  EXPECT_EQ(dialogs.calls.size(), 1u);  // no save box
  for (int p = 0; p < 5; ++p) EXPECT_EQ(settings.get(ProbeAlarmKey(p)), "3") << p;
  // No report, not even a partial one, lands in the reports folder.
  EXPECT_TRUE(std::filesystem::is_empty(reports));
  EXPECT_TRUE(opener.opened.empty());
  EXPECT_FALSE(d->fexit());
  EXPECT_TRUE(d->isVisible());
  EXPECT_TRUE(d->findChild<QPushButton*>(QStringLiteral("cmdOK"))->isEnabled());
}

TEST_F(SelectMeseTest, AFailureInsideTheReportIsTitledWithItsNumber) {
  prepareFebruary();
  // Set to "0" so that it staying "0" shows no flag was stored after the failure.
  settings.set("AllS1", "0");
  auto d = open();
  d->setFontsFolder(dir / "no-fonts");  // the writer finds no font metrics
  dialogs.answers.push_back(Q(logs));
  dialogs.answers.push_back(Q(reports / "r.pdf"));
  pressInList(frmSpecialMsgBox::kOk);
  d->cmdOK_Click();
  ASSERT_FALSE(messages.boxes.empty());
  const FakeMessages::Box& box = messages.boxes.back();
  // The title carries the number 5, the number a PdfError gets, and the text names the missing
  // fonts folder.
  EXPECT_EQ(box.title, QStringLiteral("Error Number 5"));
  EXPECT_EQ(box.icon, MessageIcon::Critical);
  // Unlike the other error boxes, this one offers Abort, Retry and Ignore.
  EXPECT_EQ(box.buttons, MessageButtons::AbortRetryIgnore);
  EXPECT_TRUE(box.text.contains(QStringLiteral("no-fonts"))) << box.text.toStdString();
  EXPECT_EQ(settings.get("AllS1"), "0");
  EXPECT_FALSE(d->fexit());
  EXPECT_TRUE(opener.opened.empty());
}

TEST_F(SelectMeseTest, SaveBoxCancelledEndsTheDialogWithoutReport) {
  prepareFebruary();
  settings.set("AllS1", "0");
  auto d = open();
  d->show();
  dialogs.answers.push_back(Q(logs));
  // The second answer cancels the save box, which ends the dialog without a report.
  dialogs.answers.push_back(std::nullopt);
  pressInList(frmSpecialMsgBox::kOk);
  d->cmdOK_Click();
  ASSERT_EQ(dialogs.calls.size(), 2u);
  EXPECT_EQ(dialogs.calls[1].kind, FakeFileDialogs::Kind::Save);
  EXPECT_FALSE(d->isVisible());
  EXPECT_FALSE(d->fexit());
  // LogFolder keeps its old value when no file was chosen.
  EXPECT_EQ(settings.get("LogFolder"), reports.string() + "/");
  EXPECT_EQ(settings.get("AllS1"), "0");
  EXPECT_TRUE(std::filesystem::is_empty(reports));
  EXPECT_TRUE(opener.opened.empty());
}

TEST_F(SelectMeseTest, TheWrittenReportSavesFlagsOpensOnceAndEndsWithFexit) {
  prepareFebruary();
  auto d = open();
  d->show();
  // Given without ".pdf"; the save box adds it, so the report is written as Fevrier.pdf.
  const auto target = reports / "Fevrier";  // without the suffix
  dialogs.answers.push_back(Q(logs));
  dialogs.answers.push_back(Q(target));
  pressInList(frmSpecialMsgBox::kOk);
  d->cmdOK_Click();
  ASSERT_EQ(dialogs.calls.size(), 2u);
  // The proposed name is built from the controller number, the French month name, the year and the
  // hotel name with "/" turned into "_", placed in the stored LogFolder.
  EXPECT_EQ(dialogs.calls[1].start, Q(reports / "Velmor_Mensuel_4321_Février_2012_Hôtel (Lac)_Nord.pdf"));
  EXPECT_EQ(dialogs.calls[1].filter, QStringLiteral("Fichiers PDF (*.pdf)|*.pdf"));
  EXPECT_TRUE(dialogs.calls[1].confirmOverwrite);
  const auto written = reports / "Fevrier.pdf";
  EXPECT_TRUE(std::filesystem::exists(written));
  EXPECT_EQ(d->ReportFile(), written);
  ASSERT_EQ(opener.opened.size(), 1u);
  EXPECT_EQ(opener.opened[0], written);
  EXPECT_TRUE(d->fexit());
  EXPECT_FALSE(d->isVisible());
  EXPECT_EQ(d->result(), QDialog::Accepted);
  EXPECT_EQ(settings.get("AllS1"), "2");  // day 3 above 60
  EXPECT_EQ(settings.get("AllSP"), "2");  // empty high threshold reads as 0: 40 is above it
  EXPECT_EQ(settings.get("AllS3"), "2");
  EXPECT_EQ(settings.get("AllS5"), "0");  // 10 within -200..200
  EXPECT_EQ(settings.get("LogFolder"), reports.string() + "/");
  EXPECT_EQ(settings.get("Anno"), "2012");
  EXPECT_EQ(settings.get("Mese"), "2");
  EXPECT_TRUE(messages.boxes.empty()) << messages.texts().join(QStringLiteral(" | ")).toStdString();
  // The same month again gives the same flags.
  auto again = open();
  dialogs.answers.push_back(Q(logs));
  dialogs.answers.push_back(Q(written));
  pressInList(frmSpecialMsgBox::kOk);
  again->cmdOK_Click();
  EXPECT_EQ(settings.get("AllS1"), "2");
  EXPECT_EQ(opener.opened.size(), 2u);
}

TEST_F(SelectMeseTest, AWriteFailureFlagsNothingOpensNothingAndTheDialogStays) {
  prepareFebruary();
  settings.set("AllS1", "0");
  auto d = open();
  d->show();
  dialogs.answers.push_back(Q(logs));
  // A name in a folder that is not there is refused at the box, which comes
  // again; the name given then fails while the report is written.
  dialogs.answers.push_back(Q(dir / "gone" / "r.pdf"));
  dialogs.answers.push_back(Q(reports / "full.pdf"));
  pressInList(frmSpecialMsgBox::kOk);
  // Makes the Write step of every AtomicFile fail during this call. It is reset to nullptr right
  // after, so later tests write normally.
  AtomicFile::faultForTests() = [](AtomicFile::Step step) { return step == AtomicFile::Step::Write; };
  d->cmdOK_Click();
  AtomicFile::faultForTests() = nullptr;
  ASSERT_GE(messages.boxes.size(), 2u);
  // The first box: the folder "gone" does not exist, so the name is refused before writing and the
  // save box comes again.
  EXPECT_EQ(messages.boxes.front().text.toStdString(), "Impossible de cr\u00E9er le fichier " +
                                                         (dir / "gone" / "r.pdf").string() +
                                                         " : aucun fichier ou dossier de ce nom"
                                                         " ; choisissez un autre nom ou un autre dossier");
  // The failed write leaves no full.pdf behind, and no "gone" folder is ever made.
  EXPECT_FALSE(std::filesystem::exists(reports / "full.pdf"));
  EXPECT_FALSE(d->fexit());
  EXPECT_TRUE(d->isVisible());
  EXPECT_TRUE(opener.opened.empty());
  EXPECT_EQ(settings.get("AllS1"), "0");
  ASSERT_FALSE(messages.boxes.empty());
  // The last box reports that no PDF was generated; the dialog stays visible with fexit false.
  EXPECT_TRUE(messages.boxes.back().text.startsWith(QStringLiteral("Fichier PDF non g\u00E9n\u00E9r\u00E9.")));
  EXPECT_FALSE(std::filesystem::exists(dir / "gone"));
}

TEST_F(SelectMeseTest, AFailedOpenSaysSoNamingTheFile) {
  prepareFebruary();
  // The fake opener answers failure; the report still counts as done, with fexit true, and one box
  // names the file.
  opener.result = false;
  auto d = open();
  dialogs.answers.push_back(Q(logs));
  dialogs.answers.push_back(Q(reports / "r.pdf"));
  pressInList(frmSpecialMsgBox::kOk);
  d->cmdOK_Click();
  EXPECT_TRUE(d->fexit());
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_TRUE(messages.boxes[0].text.contains(Q(reports / "r.pdf")));
}

// --- the message list

struct Run {
  // The text, colour and boldness of one stretch of text with a single char format.
  QString text;
  QColor colour;
  bool bold;
};

// Walks every block and every fragment in document order, so the runs come out in the order they
// are shown.
std::vector<Run> Runs(QTextEdit* box) {
  std::vector<Run> out;
  for (QTextBlock b = box->document()->begin(); b.isValid(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      out.push_back({f.text(), f.charFormat().foreground().color(), f.charFormat().fontWeight() == QFont::Bold});
    }
  }
  return out;
}

TEST(SpecialMsgBoxTest, MessagesKeepTheirColourAndWeightOnOneLine) {
  frmSpecialMsgBox box;
  box.ClearMsg();
  box.setTitleMsg(QStringLiteral("Files traités:"));
  box.setSizeMsg(2);
  box.setIndexMsg(1);
  // Colour 0 comes out as the palette's own text colour, not black; 65280 comes out as pure green,
  // and bold.
  box.AddMsg(QStringLiteral("C:\\a.log"), 0, false);
  // The "\r\n" ends the line, and both runs are joined in the first block without it.
  box.AddMsg(QStringLiteral("         OK\r\n"), 65280, true);
  box.RefreshRich();
  auto* rich = box.findChild<QTextEdit*>(QStringLiteral("RichTextBox1"));
  ASSERT_NE(rich, nullptr);
  EXPECT_TRUE(rich->isReadOnly());
  EXPECT_EQ(rich->document()->firstBlock().text(), QStringLiteral("C:\\a.log         OK"));
  const auto runs = Runs(rich);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].text, QStringLiteral("C:\\a.log"));  // no red second character
  EXPECT_EQ(runs[0].colour, rich->palette().text().color());
  EXPECT_FALSE(runs[0].bold);
  EXPECT_EQ(runs[1].text, QStringLiteral("         OK"));
  EXPECT_EQ(runs[1].colour, QColor(0, 255, 0));
  EXPECT_TRUE(runs[1].bold);
  EXPECT_EQ(box.windowTitle(), QStringLiteral("Files traités:"));
  // Two adds move IndexMsg from 1 to 3.
  EXPECT_EQ(box.IndexMsg(), 3);

  // Beyond SizeMsg: an error, nothing changed.
  EXPECT_THROW(box.AddMsg(QStringLiteral("x"), 255, true), std::out_of_range);
  EXPECT_EQ(box.IndexMsg(), 3);
  EXPECT_EQ(Runs(rich).size(), 2u);
  box.ClearMsg();
  // After ClearMsg, IndexMsg is 0 and an add throws as well, leaving the box empty.
  EXPECT_THROW(box.AddMsg(QStringLiteral("x"), 255, true), std::out_of_range);  // IndexMsg 0
  EXPECT_TRUE(rich->toPlainText().isEmpty());

  box.setSizeMsg(1);
  box.setIndexMsg(1);
  // 255 comes out as pure red.
  box.AddMsg(QStringLiteral("         FAILED\r\n"), 255, true);
  EXPECT_EQ(Runs(rich)[0].colour, QColor(255, 0, 0));
}

// The list of a month read from `folder`: a path and its verdict per day.
void FillFilesRead(frmSpecialMsgBox& box, const QString& folder, int days) {
  // Two entries per day, path then verdict: day 10 is a red FAILED, every other day a green
  // INCOMPLET.
  box.ClearMsg();
  box.setTitleMsg(QStringLiteral("Files traités:"));
  box.setSizeMsg(2 * days);
  box.setIndexMsg(1);
  for (int d = 1; d <= days; ++d) {
    // The day is padded to two digits, e.g. 1 gives "01".
    box.AddMsg(folder + QStringLiteral("/1234_201202%1.log").arg(d, 2, 10, QLatin1Char('0')), 0, false);
    box.AddMsg(d == 10 ? QStringLiteral("         FAILED\r\n") : QStringLiteral("         INCOMPLET\r\n"),
               d == 10 ? 255 : 65280, true);
  }
  box.RefreshRich();
}

TEST(SpecialMsgBoxTest, TheListOpensWideEnoughForItsLongestLineWithinTheScreen) {
  // The available geometry leaves out panels and bars, so it is the width a window can really
  // take.
  const int screenWidth = QGuiApplication::primaryScreen()->availableGeometry().width();
  struct Case {
    QString folder;
    bool fits;  // the whole line within the screen's width
  } cases[] = {
      {QStringLiteral("C:"), true},  // shorter than the design: the design's width
      {QStringLiteral("/home/technicien/Hôtel du Lac/Tarn 1234"), true},
      {QStringLiteral("/srv/") + QString(400, QLatin1Char('x')), false},
  };
  for (const Case& c : cases) {
    frmSpecialMsgBox box;
    // 29 days give 58 entries, the longest line being the folder plus file name plus verdict.
    FillFilesRead(box, c.folder, 29);
    box.show();
    QApplication::processEvents();
    auto* rich = box.findChild<QTextEdit*>(QStringLiteral("RichTextBox1"));
    // 318 is the design's width, the floor even for the short "C:" folder.
    EXPECT_GE(box.width(), 318) << c.folder.toStdString();
    // The window with its frame within the screen.
    EXPECT_LE(box.frameGeometry().width(), screenWidth);
    if (c.fits) {
      // A scroll maximum of 0 means no horizontal scrolling: every verdict is in view.
      EXPECT_EQ(rich->horizontalScrollBar()->maximum(), 0) << c.folder.toStdString();  // every verdict in view
    } else {
      // The over-long folder makes the framed window exactly as wide as the screen, and the rest
      // scrolls.
      EXPECT_EQ(box.frameGeometry().width(), screenWidth);
      EXPECT_GT(rich->horizontalScrollBar()->maximum(), 0);
    }
  }
}

TEST(SpecialMsgBoxTest, OnAResizeTheListFollowsTheEdgesAndTheButtonsKeepTheirCorners) {
  frmSpecialMsgBox box;
  FillFilesRead(box, QStringLiteral("/var/lib/tarnscope/historiques"), 31);
  box.show();
  auto* rich = box.findChild<QTextEdit*>(QStringLiteral("RichTextBox1"));
  auto* ok = box.findChild<QPushButton*>(QStringLiteral("cmdSave"));
  auto* cancel = box.findChild<QPushButton*>(QStringLiteral("cmdCancel"));
  // The minimum width is below the shown width and the maximum above it, so the box can be resized
  // either way.
  EXPECT_LT(box.minimumWidth(), box.width());  // resizable, not fixed
  EXPECT_GT(box.maximumWidth(), box.width());
  for (const QSize size : {QSize(700, 500), QSize(400, 700), QSize(250, 200)}) {
    box.resize(size);
    QApplication::processEvents();
    const int w = box.width();
    const int h = box.height();
    // The list keeps 8 px left and top, 5 px right and 42 px bottom; e.g. 700×500 gives QRect(8,
    // 8, 687, 450).
    EXPECT_EQ(rich->geometry(), QRect(8, 8, w - 8 - 5, h - 8 - 42)) << w << "x" << h;
    // Both buttons are 81×25 and sit 35 px above the bottom. At 250 px wide, Cancel starts at 164,
    // past OK's right edge at 89.
    EXPECT_EQ(ok->geometry(), QRect(8, h - 35, 81, 25));
    EXPECT_EQ(cancel->geometry(), QRect(w - 86, h - 35, 81, 25));
    EXPECT_GT(cancel->x(), ok->x() + ok->width());  // never over each other
  }
}

TEST(SpecialMsgBoxTest, ButtonsEscapeAndTheCloseBoxSetExitPush) {
  struct Case {
    std::function<void(frmSpecialMsgBox&)> act;
    // 2 for cmdSave; 1 for Cancel, Escape and the close box alike.
    int exit;
  } cases[] = {
      {[](frmSpecialMsgBox& b) { b.findChild<QPushButton*>(QStringLiteral("cmdSave"))->click(); }, 2},
      {[](frmSpecialMsgBox& b) { b.findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click(); }, 1},
      {[](frmSpecialMsgBox& b) { QTest::keyClick(&b, Qt::Key_Escape); }, 1},
      {[](frmSpecialMsgBox& b) { b.close(); }, 1},
  };
  for (const Case& c : cases) {
    frmSpecialMsgBox box;
    // 0 before any button, key or close.
    EXPECT_EQ(box.ExitPush(), 0);
    box.show();
    c.act(box);
    EXPECT_EQ(box.ExitPush(), c.exit);
    EXPECT_FALSE(box.isVisible());
  }
}

}  // namespace
}  // namespace tarn
