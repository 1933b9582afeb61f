// The event viewer, the data-flash view and the configuration display
// offscreen, with injected boxes, a printer that prints to PDF, and a poll
// machine whose frames a simulated board answers in the same process.

#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <fstream>

#include "Board.h"
#include "link/PollMachine.h"
#include "platform/ProgramFolder.h"
#include "platform/RequestWaiter.h"
#include "platform/testing/FakeFileDialogs.h"
#include "platform/testing/FakeMessages.h"
#include "platform/testing/FakePrinterService.h"
#include "records/frmEvenement.h"
#include "records/frmReadConfig.h"
#include "records/frmShowDataFlash.h"
#include "support/TempDir.h"
#include "support/WaitBounds.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;

// Deletes and recreates the named folder under the program's temporary folder, so each test starts
// without files left over from an earlier run.
fs::path TempDir(const char* name) {
  const fs::path dir = ::tarn::testing::ProgramTempDir() / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Binary mode keeps the CR LF bytes as they are, and trunc drops any longer content from before.
void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// When the named child is missing, records a non-fatal failure and returns null.
template <typename T>
T* Find(QWidget& w, const char* name) {
  T* child = w.findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(child, nullptr) << name;
  return child;
}

// Looks for a line edit, then a plain text edit, then a label with that name. The first match
// gives the text, and no match is reported as a failure with an empty result.
QString Text(QWidget& w, const char* name) {
  if (auto* e = w.findChild<QLineEdit*>(QString::fromLatin1(name))) return e->text();
  if (auto* p = w.findChild<QPlainTextEdit*>(QString::fromLatin1(name))) return p->toPlainText();
  if (auto* l = w.findChild<QLabel*>(QString::fromLatin1(name))) return l->text();
  ADD_FAILURE() << "no box " << name;
  return {};
}

// The first line of an event file. Its 0xB0 byte reaches the window's label as the degree sign.
const std::string kHeader = "15/12/2026  10.20.30  Tarn Control2 N\xB0 12";

// ---------------------------------------------------------------- viewer --

class EventViewer : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = TempDir("viewer");
    // two.evn holds the header and the two records 007 and 008. header.evn below holds a header
    // only.
    WriteFile(dir / "two.evn", kHeader + "\r\n"
                                        "007 20/05/07 15:33 52 61 -05 999 40 01 00 128 001234 03 12 \r\n"
                                        "008 21/05/07 16:44 998 997 07 08 09 00 00 00 -00005 17 17 \r\n");
    WriteFile(dir / "header.evn", "16/12/2026  08.00.00  Tarn Control2 N\xB0 99\r\n");
    printers = std::make_unique<FakePrinterService>(QStringList{QStringLiteral("Bureau")},
                                                    QString::fromStdString(dir.string()));
  }
  // ShowsRecordsAndNavigates switches the default locale to French. Resetting it to C keeps the
  // decimal point that the print test expects.
  void TearDown() override { QLocale::setDefault(QLocale::c()); }

  // Shows the window and lets its first-show work run.
  std::unique_ptr<frmEvenement> Open(const fs::path& folder) {
    auto w = std::make_unique<frmEvenement>(messages, dialogs, folder, *printers);
    // The count is taken before show, so the wait looks only for a call made by this window.
    const std::size_t asked = dialogs.calls.size();
    w->show();
    // The first-show work asks for the file first.
    EXPECT_TRUE(testing::WaitFor([&] { return dialogs.calls.size() > asked; }))
        << "the window never asked for a file";
    return w;
  }
  QString Path(const char* name) const { return QString::fromStdString((dir / name).string()); }

  fs::path dir;
  FakeMessages messages;
  FakeFileDialogs dialogs;
  std::unique_ptr<FakePrinterService> printers;  // "Bureau", jobs as PDF files in dir
};

TEST_F(EventViewer, CancelAtTheStartClosesTheWindow) {
  // No dialog answer is queued, so the file box comes back cancelled, and the window closes with
  // Rejected and no message.
  auto w = Open(ProgramFolder());
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].filter, QStringLiteral("Evenement Files (*.evn)|*.evn"));
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(w->result(), QDialog::Rejected);
  EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(EventViewer, ShowsRecordsAndNavigates) {
  // The French locale makes the consumption show a decimal comma, as in "123,4".
  QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
  dialogs.answers.push_back(Path("two.evn"));
  auto w = Open(ProgramFolder());
  ASSERT_TRUE(w->isVisible());
  EXPECT_TRUE(messages.boxes.empty()) << messages.texts().join('|').toStdString();
  EXPECT_EQ(Text(*w, "lblNTarn"), QStringLiteral("15/12/2026  10.20.30  Tarn Control2 N\u00B0 12"));
  EXPECT_EQ(Text(*w, "txtEvenNum"), "007");
  EXPECT_EQ(Text(*w, "txtData"), "20/05/07");
  EXPECT_EQ(Text(*w, "txtOra"), "15:33");
  // Each of the 24 characters is one fault flag. The first and the last are set, and Text1 below
  // names them as Défaut 24 and then Défaut 1.
  EXPECT_EQ(Text(*w, "txtDefaut"), "100000000000000000000001");
  EXPECT_EQ(Text(*w, "txtS1"), QStringLiteral("52\u00B0C"));
  // The value 999 in the S4 field is shown as "XX", not as a temperature.
  EXPECT_EQ(Text(*w, "txtS4"), "XX");
  // The stored 001234 is shown as tenths, 123,4, and the stored -00005 of record 008 is shown as
  // -0,5.
  EXPECT_EQ(Text(*w, "txtConsom"), "123,4");
  EXPECT_EQ(Text(*w, "txtFase"), "3");
  EXPECT_EQ(Text(*w, "Text1"), QStringLiteral("Ev\u00E8nement 12\n\nD\u00E9faut 24\nD\u00E9faut 1\n\nPhase 3\n"));

  auto* up = Find<QPushButton>(*w, "cmdUP");
  auto* dw = Find<QPushButton>(*w, "cmdDW");
  // The buttons stop at the ends: down on the first record and up on the last leave the shown
  // record unchanged.
  QTest::mouseClick(dw, Qt::LeftButton);  // already at the first
  EXPECT_EQ(Text(*w, "txtEvenNum"), "007");
  QTest::mouseClick(up, Qt::LeftButton);
  EXPECT_EQ(Text(*w, "txtEvenNum"), "008");
  // In record 008, 998 is shown as "--" and 997 as "N.P.".
  EXPECT_EQ(Text(*w, "txtS1"), "--");
  EXPECT_EQ(Text(*w, "txtSP"), "N.P.");
  EXPECT_EQ(Text(*w, "txtConsom"), "-0,5");
  // The shipped tables end at index 16, so the event text and the phase text are both empty here.
  EXPECT_EQ(Text(*w, "Text1"), "");  // code and phase 17: no texts
  QTest::mouseClick(up, Qt::LeftButton);  // already at the last
  EXPECT_EQ(Text(*w, "txtEvenNum"), "008");
  QTest::mouseClick(dw, Qt::LeftButton);
  EXPECT_EQ(Text(*w, "txtEvenNum"), "007");

  // A cancelled "&Ouvrir" keeps the file shown.
  QTest::mouseClick(Find<QPushButton>(*w, "cmdOuvrir"), Qt::LeftButton);
  EXPECT_EQ(Text(*w, "txtEvenNum"), "007");
  EXPECT_TRUE(w->isVisible());

  // A header-only file after it: nothing of the first file stays.
  dialogs.answers.push_back(Path("header.evn"));
  QTest::mouseClick(Find<QPushButton>(*w, "cmdOuvrir"), Qt::LeftButton);
  EXPECT_EQ(Text(*w, "lblNTarn"), QStringLiteral("16/12/2026  08.00.00  Tarn Control2 N\u00B0 99"));
  // Every field that showed record 007 must now be empty, with only the new header shown.
  for (const char* box : {"txtEvenNum", "txtData", "txtOra", "txtDefaut", "txtS1", "txtS5", "txtFase", "txtConsom", "Text1"})
    EXPECT_EQ(Text(*w, box), "") << box;
  QTest::mouseClick(up, Qt::LeftButton);
  QTest::mouseClick(dw, Qt::LeftButton);
  EXPECT_EQ(Text(*w, "txtEvenNum"), "");
  // The record list is empty too, so the up and down clicks before it find nothing to show.
  EXPECT_EQ(w->browser().count(), 0);
  EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(EventViewer, MissingTablesAndUnreadableFiles) {
  // This folder holds only the phase table, written with a single text at index 3.
  const fs::path folder = TempDir("viewer-tables");
  WriteFile(folder / "msgciclo.imt", "03 Chauffe\r\n");
  dialogs.answers.push_back(Path("two.evn"));
  auto w = Open(folder);
  // The two missing tables are reported once each, when the first file is opened.
  EXPECT_EQ(messages.texts(), (QStringList{"Fichier mesgx.imt introuvable", "Fichier msgeven.imt introuvable"}));
  EXPECT_EQ(Text(*w, "txtEvenNum"), "007");
  // Text1 is built as the event text, a blank line, the fault lines, a blank line, then the phase
  // text. With two tables missing, only "Chauffe" is left.
  EXPECT_EQ(Text(*w, "Text1"), "\n\n\n\n\nChauffe\n");  // empty texts where the tables are missing

  messages.boxes.clear();
  // A file that does not exist gets the error box and clears the shown record, but the window
  // stays open.
  dialogs.answers.push_back(Path("nowhere.evn"));
  QTest::mouseClick(Find<QPushButton>(*w, "cmdOuvrir"), Qt::LeftButton);
  EXPECT_EQ(messages.texts(), QStringList{"Impossible de lire le fichier " + Path("nowhere.evn")});
  EXPECT_EQ(Text(*w, "txtEvenNum"), "");
  EXPECT_EQ(Text(*w, "lblNTarn"), "");
  EXPECT_TRUE(w->isVisible());

  // A FIFO chosen as event file is refused at once: no wait for a writer.
  const fs::path fifo = dir / "pipe.evn";
  fs::remove(fifo);
  // Opening a FIFO for reading would block until a writer came. The viewer must refuse it as not a
  // regular file, without opening it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  messages.boxes.clear();
  dialogs.answers.push_back(Path("pipe.evn"));
  QTest::mouseClick(Find<QPushButton>(*w, "cmdOuvrir"), Qt::LeftButton);
  EXPECT_EQ(messages.texts(),
            QStringList{"Impossible de lire le fichier " + Path("pipe.evn") + " : ce n'est pas un fichier ordinaire"});
  EXPECT_EQ(Text(*w, "txtEvenNum"), "");
  fs::remove(fifo);
}

TEST_F(EventViewer, PrintsToTheCurrentPrinter) {
  dialogs.answers.push_back(Path("two.evn"));
  auto w = Open(ProgramFolder());
  // Command1 prints the loaded file. The fake service writes the job as a PDF file in dir.
  QTest::mouseClick(Find<QPushButton>(*w, "Command1"), Qt::LeftButton);
  EXPECT_TRUE(messages.boxes.empty()) << messages.texts().join('|').toStdString();
  ASSERT_EQ(printers->files.size(), 1u);
  QProcess text;
  // pdftotext turns the PDF into text on its standard output, and simplified() folds all
  // whitespace, so the checks do not depend on the column layout.
  text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), printers->files[0], QStringLiteral("-")});
  ASSERT_TRUE(text.waitForFinished(testing::ScaledMs(std::chrono::seconds(30))));
  const QString got = QString::fromUtf8(text.readAllStandardOutput()).simplified();
  for (const QString& want : {QStringLiteral("Tarn Control2 N\u00B0 12"), QStringLiteral("007 20/05/07 15:33 S1: 52\u00B0C"),
                              QStringLiteral("Consom. : 123.4m3 Phase: 3"), QStringLiteral("Ev\u00E8nement 12"),
                              QStringLiteral("D\u00E9faut 24 D\u00E9faut 1 Phase 3"),
                              QStringLiteral("Consom. : -0.5m3 Phase: 17")})
    EXPECT_TRUE(got.contains(want)) << want.toStdString() << "\n" << got.toStdString();
  // Both records print consumption in m3 only; the text "m3/h" must not appear anywhere.
  EXPECT_FALSE(got.contains(QStringLiteral("m3/h")));
}

// Every way a printout can fail says so, in one form: "Impression impossible"
// and the print system's reason on the next line.
TEST_F(EventViewer, AFailedPrintoutSaysWhy) {
  // printerNames is the list of installed printers. With failStart set, starting the job fails
  // with startFailure; without it, the scheduler refuses the job with refusal.
  struct Case {
    const char* name;
    QStringList printerNames;
    bool failStart;
    QString reason;
    QString box;
  };
  const QString refused = QStringLiteral("l'imprimante refuse les travaux d'impression");
  const QString gone = QStringLiteral("imprimante ou classe introuvable");
  // With no printer installed, the box has its own text and no reason line.
  const Case cases[] = {
      {"none installed", {}, false, {}, QStringLiteral("Aucune imprimante install\u00E9e")},
      {"refused by the scheduler", {QStringLiteral("Bureau")}, false, refused,
       QStringLiteral("Impression impossible\n") + refused},
      {"printer deleted since it was chosen", {QStringLiteral("Bureau")}, true, gone,
       QStringLiteral("Impression impossible\n") + gone},
  };
  // Each case gets a new printer service and a new window, and the boxes are cleared first, so
  // each case checks only its own box.
  for (const Case& c : cases) {
    printers = std::make_unique<FakePrinterService>(c.printerNames, QString::fromStdString(dir.string()));
    printers->failStart = c.failStart;
    printers->startFailure = c.failStart ? c.reason : QString();
    printers->refusal = c.failStart ? QString() : c.reason;
    messages.boxes.clear();
    dialogs.answers.push_back(Path("two.evn"));
    auto w = Open(ProgramFolder());
    QTest::mouseClick(Find<QPushButton>(*w, "Command1"), Qt::LeftButton);
    EXPECT_EQ(messages.texts(), QStringList{c.box}) << c.name;
  }
}

// ------------------------------------------------------------ data flash --

// A poll machine whose frames a simulated board answers at once, in the
// same process; `answer` false makes the board silent.
class BoardLink : public LinkPort {
 public:
  // Address 11111, generation 2 and check bytes on. onServed is hooked to events so a
  // RequestWaiter on events can see when a request is served, and polling starts at once.
  BoardLink() : machine(shared, *this), board(sim::BoardConfig{}, [] { return std::int64_t{0}; }) {
    shared.UseLRC = 1;
    shared.LinkMode = tarn::LinkMode::Direct;  // a direct line: received characters go to the frame receiver
    shared.ControllerAddress = 11111;
    shared.ControllerVersion = 2;
    machine.onServed = events.hook();
    machine.startPolling();
    QObject::connect(&tick, &QTimer::timeout, [this] { machine.tick(); });
    tick.start(0);  // every pass of the event loop, not the panel's 25 ms: the rules count ticks, not time
  }
  // Each frame is recorded. When answer is true, the board gets the frame at once, but its reply
  // goes to the machine on a zero-delay timer, that is, on a later pass of the event loop after
  // write has returned.
  bool write(std::string_view bytes) override {
    frames.emplace_back(bytes);
    if (answer) {
      board.receive(bytes);
      QTimer::singleShot(0, &tick, [this] {
        const std::string out = board.takeOutput();
        if (!out.empty()) machine.onBytes(out);
      });
    }
    return true;
  }

  Shared shared;
  PollMachine machine;
  RequestEvents events;
  sim::Board board;
  QTimer tick;
  // When false, the board never gets the frames, so every try of a request goes unanswered.
  bool answer = true;
  std::vector<std::string> frames;
};

// Ten rows of 16 bytes cover 160 bytes. Addresses are padded to five hex digits and upper-cased,
// then "0X" is set back to "0x". For example, 4096 gives "0x01000", and rows past 0xFFFFF get six
// digits.
QString Dump(const sim::Bytes& bytes, std::uint32_t start) {
  QString s;
  for (int r = 0; r < 10; ++r) {
    s += QStringLiteral("0x%1 ").arg(start + 16 * static_cast<std::uint32_t>(r), 5, 16, QLatin1Char('0')).toUpper().replace(QStringLiteral("0X"), QStringLiteral("0x"));
    for (int i = 0; i < 16; ++i) {
      if (i > 0) s += ' ';
      s += QStringLiteral("%1").arg(bytes[static_cast<std::size_t>(16 * r + i)], 2, 16, QLatin1Char('0')).toUpper();
    }
    s += '\n';
  }
  return s;
}

TEST(DataFlashWindow, ReadAndEraseFrames) {
  BoardLink link;
  FakeMessages messages;
  frmShowDataFlash w(link.shared, link.events, messages);
  w.show();
  EXPECT_EQ(Text(w, "Text1"), "");
  // The trailing letters are ignored, so the read starts at 4096 and the dump below matches
  // flashData(4096, 160).
  Find<QLineEdit>(w, "txtAddr")->setText(QStringLiteral("4096abc"));
  QTest::mouseClick(Find<QPushButton>(w, "cmdReadFlash"), Qt::LeftButton);
  ASSERT_EQ(link.frames.size(), 1u);
  // The exact read frame for address 4096. Only one frame is expected, so the board answered on
  // the first try.
  EXPECT_EQ(link.frames[0], ";2B674600001000A078\r\r");
  EXPECT_EQ(Text(w, "Text1"), Dump(link.board.flashData(4096, 160), 4096));
  EXPECT_TRUE(messages.boxes.empty());

  // Each erase button sends its own frame, shows "Effacement terminé" and is enabled again
  // afterwards.
  const char* const buttons[3] = {"cmdEraseEven", "cmdEraseLog", "cmdEraseStat"};
  const char* const frames[3] = {";2B6763A52A3C\r\r", ";2B6763A53531\r\r", ";2B6763A51F47\r\r"};
  for (int i = 0; i < 3; ++i) {
    QTest::mouseClick(Find<QPushButton>(w, buttons[i]), Qt::LeftButton);
    EXPECT_EQ(link.frames.back(), frames[i]) << buttons[i];
    EXPECT_EQ(messages.texts().back(), QStringLiteral("Effacement termin\u00E9")) << buttons[i];
    EXPECT_TRUE(Find<QPushButton>(w, buttons[i])->isEnabled());
  }
  // One read and three erases make four frames.
  EXPECT_EQ(link.frames.size(), 4u);
  EXPECT_EQ(link.board.flashByte(0x30000), 0xFF);
  // the dump is not refreshed by an erase
  EXPECT_EQ(Text(w, "Text1"), Dump(link.board.flashData(4096, 160), 4096));
}

TEST(DataFlashWindow, RefusedAddressesSendNothing) {
  BoardLink link;
  FakeMessages messages;
  frmShowDataFlash w(link.shared, link.events, messages);
  w.show();
  // A negative address, 1048576 (one past the highest accepted address, 1048575) and a number too
  // wide for the field are all refused with a box, and no frame is sent.
  for (const char* text : {"-1", "1048576", "99999999999"}) {
    Find<QLineEdit>(w, "txtAddr")->setText(QString::fromLatin1(text));
    QTest::mouseClick(Find<QPushButton>(w, "cmdReadFlash"), Qt::LeftButton);
    EXPECT_EQ(messages.texts().back(), "Adresse non valide") << text;
  }
  EXPECT_TRUE(link.frames.empty());
  // " 12.5" is 12, halves to even
  Find<QLineEdit>(w, "txtAddr")->setText(QStringLiteral(" 12.5"));
  QTest::mouseClick(Find<QPushButton>(w, "cmdReadFlash"), Qt::LeftButton);
  EXPECT_EQ(link.shared.FlashAddress, 12);
  // The rounded address 12 is stored in FlashAddress, and the dump starts at 0x0000C.
  EXPECT_TRUE(Text(w, "Text1").startsWith(QStringLiteral("0x0000C ")));
  // the top address: its last rows show six digits
  Find<QLineEdit>(w, "txtAddr")->setText(QStringLiteral("1048575"));
  QTest::mouseClick(Find<QPushButton>(w, "cmdReadFlash"), Qt::LeftButton);
  EXPECT_TRUE(Text(w, "Text1").contains(QStringLiteral("\n0x10008F ")));
}

TEST(DataFlashWindow, NoReplyGivesTheFailureAndNoDump) {
  BoardLink link;
  FakeMessages messages;
  frmShowDataFlash w(link.shared, link.events, messages);
  w.show();
  // The first read, from the address box's default, is answered, so the dump is filled before the
  // board goes silent.
  QTest::mouseClick(Find<QPushButton>(w, "cmdReadFlash"), Qt::LeftButton);
  ASSERT_FALSE(Text(w, "Text1").isEmpty());
  link.answer = false;
  QTest::mouseClick(Find<QPushButton>(w, "cmdReadFlash"), Qt::LeftButton);
  // The frame of the first read plus three tries for the unanswered read make four.
  EXPECT_EQ(link.frames.size(), 4u);  // one try and two more
  EXPECT_EQ(messages.texts(), QStringList{"Echec lecture Data Flash"});
  // The failed read empties the dump instead of leaving the earlier one shown.
  EXPECT_EQ(Text(w, "Text1"), "");
  // An erase that the board never answers gives "Echec effacement".
  QTest::mouseClick(Find<QPushButton>(w, "cmdEraseLog"), Qt::LeftButton);
  EXPECT_EQ(messages.texts().back(), "Echec effacement");
}

// --------------------------------------------------------- configuration --

TEST(ConfigWindow, ShowsTheBoardsBytesThroughTheShippedDescription) {
  BoardLink link;
  link.shared.ControllerAddress = 1234;
  FakeMessages messages;
  frmReadConfig w(link.shared, link.events, messages, ProgramFolder());
  // Form_Load is called directly, with no show, and does the read, so the results can be checked
  // at once.
  w.Form_Load();
  ASSERT_EQ(link.frames.size(), 1u);
  // The configuration is read with one frame, whose address part depends on controller 1234.
  EXPECT_EQ(link.frames[0], ";04D246000000006480\r\r");
  EXPECT_TRUE(messages.boxes.empty());
  const QString text = Text(w, "Text1");
  EXPECT_TRUE(text.startsWith(QStringLiteral("\n      VELMOR -  Tarn Control2 n.1234\n\n")));
  // Each of the 100 bytes shows as "Octet" with its two-digit index, then its value in decimal, on
  // a row of its own.
  for (int i = 0; i < 100; ++i) {
    const QString row = QStringLiteral("    Octet %1             %2").arg(i, 2, 10, QLatin1Char('0')).arg(link.board.flashByte(static_cast<std::uint32_t>(i)));
    EXPECT_TRUE(text.contains(row)) << row.toStdString();
  }
}

TEST(ConfigWindow, FailedReadShowsTheHeaderOnly) {
  BoardLink link;
  link.answer = false;
  link.shared.ControllerAddress = 12;
  // The stale 0x55 bytes must not appear when the read fails: only the header is expected.
  link.shared.FlashBuffer.fill(0x55);  // stale bytes of an earlier read
  FakeMessages messages;
  frmReadConfig w(link.shared, link.events, messages, ProgramFolder());
  w.Form_Load();
  EXPECT_EQ(messages.texts(), QStringList{"Echec lecture Data Flash"});
  // Address 12 is padded to "0012" in the header.
  EXPECT_EQ(Text(w, "Text1"), QStringLiteral("\n      VELMOR -  Tarn Control2 n.0012\n\n"));
}

TEST(ConfigWindow, MissingDescription) {
  BoardLink link;
  FakeMessages messages;
  // A freshly emptied folder has no Parlist.txt, so the description cannot be found.
  frmReadConfig w(link.shared, link.events, messages, TempDir("no-parlist"));
  w.Form_Load();
  EXPECT_EQ(messages.texts(), QStringList{"Fichier Parlist.txt introuvable"});
  // The header is still written, with the five-digit address 11111 kept whole.
  EXPECT_EQ(Text(w, "Text1"), QStringLiteral("\n      VELMOR -  Tarn Control2 n.11111\n\n"));
}

}  // namespace
}  // namespace tarn
