// Every text a box or the details show is French, whatever the user's locale:
// each source of those texts is run over its failures under the C locale and
// under fr_FR, and no English word may stand in what it gives. The texts the
// original showed in English (the frame of the error boxes, the JPEG
// library's failures, the PDF writer's question, confirmation and parameter
// warnings) are the only English allowed: the table of tests/support/
// BoxLanguage.h, which every test sink of boxes checks too.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "common/AtomicFile.h"
#include "common/Numbers.h"
#include "common/RegularFile.h"
#include "common/RunTimeErrors.h"
#include "common/SystemErrorText.h"
#include "monthly/HistoryFolder.h"
#include "monthly/MonthStats.h"
#include "pdf/AfmMetrics.h"
#include "pdf/DIBSection.h"
#include "pdf/IntelJPEGLibrary.h"
#include "pdf/rkvPDF.h"
#include "platform/ControllerDatabase.h"
#include "platform/DatabaseErrorText.h"
#include "records/DownloadTarget.h"
#include "support/BoxLanguage.h"
#include "support/LocaleGuard.h"
#include "support/RecordingNotifier.h"
#include "support/TempDir.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;

using testing::EnglishWordsIn;
using testing::EnglishWordsInABox;

// EnglishWordsIn returns the English words of a text, lowercased and in order. It leaves out the
// path given as its second argument. The two texts with English and an empty result are ones the
// allowed table of BoxLanguage.h lets stand.
TEST(BoxTexts, TheDetectorFindsEnglishAndLetsTheSystemsOwnTextsBe) {
  struct Case {
    const char* text;
    std::vector<std::string> english;
  };
  const Case cases[] = {
      {"Permission denied", {"denied"}},
      {"No such file or directory", {"no", "such", "file", "or", "directory"}},
      {"attempt to write a readonly database", {"attempt", "to", "write", "readonly", "database"}},
      {"Font folder /x cannot be read: Is a directory.", {"font", "folder", "cannot", "read", "is", "directory"}},
      {"Error Number: 26; Description: le fichier n'est pas une base de donn\u00E9es", {}},
      {"Failed to save to JPG -1", {}},
      {"op\u00E9ration non permise", {}},
  };
  // Whole vectors are compared, so both the order and the lowercasing of the reported words are
  // checked.
  for (const Case& c : cases) EXPECT_EQ(EnglishWordsIn(c.text, ""), c.english) << c.text;
  // "the" inside the given path is not counted, because the path is removed before the words are
  // read.
  EXPECT_TRUE(EnglishWordsIn("/tmp/the-file: aucun fichier", "/tmp/the-file").empty());
  // The sinks' form: a word with a "/" is a path, whatever folder it names;
  // the original's parameter warnings stay, an English word beside them does not.
  EXPECT_TRUE(EnglishWordsInABox("Impossible de lire /tmp/tarn-x/no-such/file.log (permission refus\u00E9e)").empty());
  // In the sink form, a word containing "/" counts as a path and is dropped, but English words
  // after it are still reported.
  EXPECT_EQ(EnglishWordsInABox("/tmp/a: file not found"), (std::vector<std::string>{"file", "not", "found"}));
  // The allowed warning passes whole, including its "\r\n" line break.
  EXPECT_TRUE(EnglishWordsInABox("Line style set incorrectly : 7.\r\nLine style set to solid.").empty());
  // When English words follow an allowed text, only those added words are reported.
  EXPECT_EQ(EnglishWordsInABox("Line style set incorrectly : 7, the file is locked"),
            (std::vector<std::string>{"the", "file", "is", "locked"}));
}

// Each collected text carries the name of its source, so a failure points at the function that
// produced it.
struct Shown {
  std::string source;
  std::string text;
};

// The file is truncated and then holds exactly the given bytes.
void WriteFile(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary);
  out << bytes;
}

// The reasons of the common system errors, as every file box gives them.
constexpr int kCommonErrors[] = {ENOENT, EACCES, EPERM,  EROFS, ENOSPC, EDQUOT, EISDIR, ENOTDIR, EEXIST, ELOOP,
                                 EMLINK, ENAMETOOLONG, EIO, EBUSY, ENODEV, ENXIO,  ENOMEM, ETXTBSY, EXDEV, ENOTEMPTY, 0};

// The common sources: the run-time error descriptions, the system reasons,
// the database's, the reader's and the writer's reasons.
void CommonTexts(std::vector<Shown>& out, const fs::path& dir) {
  // Every number from -1 through 1100 is tried, plus three far outside that range, so unknown
  // numbers must also give French text.
  for (int number = -1; number <= 1100; ++number) out.push_back({"StandardErrorText", StandardErrorText(number)});
  for (int number : {26001, 32755, 65535}) out.push_back({"StandardErrorText", StandardErrorText(number)});
  for (int e : kCommonErrors) {
    out.push_back({"SystemErrorText", SystemErrorText(e)});
    // Both overloads are checked: the bare errno value and the same value as a generic-category
    // error_code. The value 0 is included as well.
    out.push_back({"SystemErrorText(code)", SystemErrorText(std::error_code(e, std::generic_category()))});
    for (int number : {kErrorFileNotFound, kErrorFileAccess, kErrorPathNotFound, kErrorDeviceIo})
      out.push_back({"FileErrorText", FileErrorText(number, dir / "0012_20100513.log", SystemErrorText(e))});
    // Each Result reason is read with each errno in the list.
    RegularFileRead read;
    read.errorNumber = e;
    for (auto result : {RegularFileRead::Result::NotFound, RegularFileRead::Result::NotRegular,
                        RegularFileRead::Result::TooLarge, RegularFileRead::Result::ReadFailed}) {
      read.result = result;
      out.push_back({"RegularFileRead::reason", read.reason()});
    }
    out.push_back({"CannotCreateText", CannotCreateText(dir / "events.evn", e)});
  }
  // Codes 0..255 are tried one by one, covering every primary SQLite code. Above that the step is
  // 251: 256, 507, 758 and so on up to 65516.
  for (int code = 0; code <= 0xFFFF; code += (code < 256 ? 1 : 251))
    out.push_back({"DatabaseErrorText", DatabaseErrorText(code)});
  for (auto e : {WriteTargetError::NotRegular, WriteTargetError::EmptyName, WriteTargetError::ReadOnly,
                 WriteTargetError::Changed})
    out.push_back({"SystemErrorText(target)", SystemErrorText(make_error_code(e))});

  // The durable writer's refusals, on the disk.
  const fs::path fifo = dir / "fifo.evn";
  // ASSERT_EQ returns only from this helper, but the failure still marks the test. The FIFO gives
  // every writer a target that is not a regular file.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directories(dir / "dossier.evn");
  WriteFile(dir / "plain", "x");
  // There are five refused targets: a FIFO, a folder, a path with a missing parent, a path whose
  // parent is a plain file, and a path ending in a separator.
  for (const fs::path& target : {fifo, dir / "dossier.evn", dir / "missing" / "x.evn", dir / "plain" / "x.evn",
                                 fs::path(dir / "")}) {
    out.push_back({"CheckWriteTarget", SystemErrorText(CheckWriteTarget(target))});
    AtomicFile file(target);
    // Each target must be refused at open, so every text taken from the file here describes a
    // refusal.
    EXPECT_FALSE(file.open()) << target;
    out.push_back({"AtomicFile::error", file.error()});
    out.push_back({"AtomicFile::reason", file.reason()});
    out.push_back({"OpenDownloadTarget", OpenDownloadTarget(file)});
    out.push_back({"WriteFailureText", WriteFailureText(file)});
    out.push_back({"ReadRegularFile", ReadRegularFile(target, 1024).reason()});
  }
  // A write that fails on the way: a full disk.
  {
    // The hook fails only the Write step, so open succeeds and the first write fails. The hook is
    // reset right after, so no later AtomicFile in the process inherits the fault.
    AtomicFile::faultForTests() = [](AtomicFile::Step step) { return step == AtomicFile::Step::Write; };
    AtomicFile file(dir / "plein.evn");
    EXPECT_TRUE(file.open());
    EXPECT_FALSE(file.write("line\r\n"));
    AtomicFile::faultForTests() = nullptr;
    out.push_back({"WriteFailureText (write)", WriteFailureText(file)});
  }
  // The downloads' notes for the details.
  WriteFile(dir / "older.evn", "a\r\nb\r\nc\r\n");
  for (const fs::path& target : {dir / "none.evn", dir / "older.evn", fs::path(dir / "dossier.evn"), fifo}) {
    out.push_back({"KeepBetterFile", KeepBetterFile(DownloadEnd::Failed, target, 0, 1).note});
    out.push_back({"KeepBetterFile", KeepBetterFile(DownloadEnd::SystemEnd, target, 1, 2).note});
    out.push_back({"CountOlderFile", CountOlderFile(target).reason});
  }
}

// The PDF writer's own failures, each as its box or its raised error says it.
void PdfTexts(std::vector<Shown>& out, const fs::path& dir) {
  // The fonts come from the source tree's data, so the writer can get as far as PDFEndDoc.
  const fs::path fonts = fs::path(TARN_SOURCE_DIR) / "data" / "Fonts";
  // The writer lives in its own scope and is destroyed before n.messages is read. This way,
  // anything it shows while ending is also checked. The fault is installed just before PDFEndDoc
  // and cleared before the scope ends.
  auto endDocument = [&](const std::string& target, const std::function<void()>& fault = {}) {
    testing::RecordingNotifier n;
    {
      rkvPDF pdf(n, {});
      pdf.PDFLoadAfm(fonts.string());
      pdf.PDFFileName(target);
      pdf.PDFBeginDoc();
      pdf.PDFEndPage();
      if (fault) fault();
      EXPECT_FALSE(pdf.PDFEndDoc()) << target;
      AtomicFile::faultForTests() = nullptr;
    }
    for (const PdfMessage& m : n.messages) {
      out.push_back({"rkvPDF box", m.text});
      // The title "Error" is left out because it is allowed English; any other title is checked as
      // well.
      if (m.title != "Error") out.push_back({"rkvPDF title", m.title});
    }
  };
  // The cases are an empty name, a name ending in a separator, a FIFO, a folder, a missing parent,
  // a plain file used as a parent, and a failed rename after a normal write.
  endDocument("");
  endDocument((dir / "").string());
  endDocument((dir / "fifo.evn").string());
  endDocument((dir / "dossier.evn").string());
  endDocument((dir / "missing" / "report.pdf").string());
  endDocument((dir / "plain" / "report.pdf").string());
  endDocument((dir / "report.pdf").string(), [] {
    AtomicFile::faultForTests() = [](AtomicFile::Step step) { return step == AtomicFile::Step::Rename; };
  });

  // The call must raise PdfError. Both its what() text and the run-time error text built from it
  // are checked.
  auto raised = [&](const char* source, const std::function<void()>& call) {
    try {
      call();
      ADD_FAILURE() << source << " raised nothing";
    } catch (const PdfError& e) {
      out.push_back({source, e.what()});
      out.push_back({source, RunTimeErrorOf(e).text});
    }
  };
  testing::RecordingNotifier n;
  // "sans-polices" does not exist, and "plain" is a file, not a folder.
  raised("PDFLoadAfm", [&] { rkvPDF(n, {}).PDFLoadAfm((dir / "sans-polices").string()); });
  raised("PDFLoadAfm", [&] { rkvPDF(n, {}).PDFLoadAfm((dir / "plain").string()); });
  // -1 and 0x1000000 lie just outside 0..0xFFFFFF, and "#12G" holds a non-hex digit.
  raised("PDFSetTextColor", [&] { rkvPDF(n, {}).PDFSetTextColor(std::int32_t{-1}); });
  raised("PDFSetTextColor", [&] { rkvPDF(n, {}).PDFSetTextColor(std::string("#12G")); });
  raised("PDFSetDrawColor", [&] { rkvPDF(n, {}).PDFSetDrawColor(std::int32_t{0x1000000}); });
  raised("a font list without fonts", [&] {
    rkvPDF pdf(n, {});
    std::string font;
    pdf.PDFGetStringWidth("x", font, 10);
  });
  // Only Helvetica.afm is loaded, so asking for Times-Roman names an undeclared font.
  raised("an undeclared font", [&] {
    fs::create_directories(dir / "une-police");
    fs::copy_file(fonts / "Helvetica.afm", dir / "une-police" / "Helvetica.afm");
    rkvPDF pdf(n, {});
    pdf.PDFLoadAfm((dir / "une-police").string());
    std::string font = "Times-Roman";
    pdf.PDFGetStringWidth("x", font, 10);
  });
  // Broken.afm stops after one character-metrics line with no end markers. Bare.afm has only its
  // first line.
  WriteFile(dir / "Broken.afm", "StartFontMetrics 4.1\nStartCharMetrics 1\nC 32 ; WX 250 ; N space ;\n");
  WriteFile(dir / "Bare.afm", "StartFontMetrics 4.1\n");
  for (const fs::path& afm : {dir / "Broken.afm", dir / "Bare.afm", dir / "fifo.evn", dir / "Missing.afm",
                              fs::path(dir / "dossier.evn")})
    raised("readAfmFile", [&] { readAfmFile(afm); });
}

// The JPEG writer's own failures, as the monthly chart's box shows them.
void JpegTexts(std::vector<Shown>& out, const fs::path& dir) {
  cDIBSection dib;
  ASSERT_TRUE(dib.Create(8, 8));
  // These are the same four refused targets as the other writers use, without the empty name.
  for (const fs::path& target : {dir / "fifo.evn", dir / "dossier.evn", dir / "missing" / "chart.jpg",
                                 dir / "plain" / "chart.jpg"}) {
    try {
      mIntelJPEGLibrary::SaveJpegFile(dib, target, 98);
      ADD_FAILURE() << target << " written";
    } catch (const std::exception& e) {
      out.push_back({"SaveJpegFile", RunTimeErrorOf(e).text});
      // For JpegSaveError, its own Description() is checked too, not only the run-time text.
      if (const auto* j = dynamic_cast<const JpegSaveError*>(&e)) out.push_back({"SaveJpegFile", j->Description()});
    }
  }
  mIntelJPEGLibrary::LibJpegEncoder encoder;
  ASSERT_EQ(encoder.Init(), 0);
  // Writing an empty image to a null destination must fail, which leaves a message to check.
  EXPECT_NE(encoder.Write(mIntelJPEGLibrary::JpegImage{}, nullptr), 0);
  out.push_back({"LibJpegEncoder::LastMessage", encoder.LastMessage()});
}

// The monthly report's and chart's load errors, and the run-time errors their
// boxes show.
void MonthlyTexts(std::vector<Shown>& out, const fs::path& dir) {
  for (const fs::path& folder : {dir / "sans-historique", dir / "plain", dir / "fifo.evn"}) {
    const auto error = CheckHistoryFolder(folder);
    ASSERT_TRUE(error.has_value()) << folder;
    out.push_back({"CheckHistoryFolder", error->description});
  }
  for (int e : kCommonErrors) out.push_back({"DayFileRefused", DayFileRefused(dir / "d.log", SystemErrorText(e)).description});
  out.push_back({"DayFileReadFailed", DayFileReadFailed(dir / "d.log").description});
  // The cases are filesystem errors with and without an error code, and standard exceptions with
  // English what() texts. RunTimeErrorOf must give French whatever the what() says.
  const std::vector<std::function<void()>> throws = {
      [&] { throw fs::filesystem_error("open", dir / "d.log", std::make_error_code(std::errc::permission_denied)); },
      [&] { throw fs::filesystem_error("open", dir / "d.log", std::error_code()); },
      [] { throw std::bad_alloc(); },
      [] { throw std::out_of_range("vector::at out of range"); },
      [] { throw std::invalid_argument("stoi: no conversion"); },
      [] { throw std::runtime_error("something English happened"); },
  };
  for (const auto& t : throws) {
    try {
      t();
    } catch (const std::exception& e) {
      out.push_back({"RunTimeErrorOf", RunTimeErrorOf(e).text});
    }
  }
}

// The controller database's boxes.
void DatabaseTexts(std::vector<Shown>& out, const fs::path& dir) {
  // The file is well over 100 bytes, the length of an SQLite header, so open fails on its content
  // and not on its length.
  WriteFile(dir / "note.db", std::string("This is no database, only a note long enough to be one's header.") +
                                 std::string(200, '.'));
  for (const fs::path& file : {dir / "note.db", dir / "missing" / "TarnControl.db", fs::path(dir / "dossier.evn")}) {
    ControllerDatabase db;
    EXPECT_FALSE(db.open(file)) << file;
    out.push_back({"ControllerDatabase::open", db.error().text()});
    std::vector<ControllerRow> rows;
    // list after a failed open must fail too, and its text is checked separately.
    EXPECT_FALSE(db.list(rows));
    out.push_back({"ControllerDatabase::list", db.error().text()});
  }
  // This database was never opened.
  ControllerDatabase closed;
  std::vector<ControllerRow> rows;
  EXPECT_FALSE(closed.list(rows));
  out.push_back({"ControllerDatabase (not open)", closed.error().text()});
  for (int code : {SQLITE_READONLY, SQLITE_NOTADB, SQLITE_CORRUPT, SQLITE_FULL, SQLITE_CANTOPEN, SQLITE_BUSY})
    out.push_back({"ErrorNumberText", ErrorNumberText(code, DatabaseErrorText(code))});
}

// A test sink of boxes fails the test that showed it an English text, under
// CI spelled either way, whatever source made the text; outside CI it only
// notes it. The original's own English texts pass everywhere.
TEST(BoxTexts, ASinkShownAnEnglishTextFailsItsTestUnderCi) {
  // The value is copied into `before` before setenv is called, because setenv may invalidate the
  // pointer returned by getenv.
  const char* saved = std::getenv("CI");
  const std::string before = saved != nullptr ? saved : "";
  const PdfMessage english{"Cannot write the file", "Erreur"};
  const PdfMessage original{"Close the file pdf!!", "Error"};
  // Both spellings of CI must turn an English box into a test failure.
  for (const char* ci : {"true", "1"}) {
    ASSERT_EQ(::setenv("CI", ci, 1), 0);
    testing::RecordingNotifier n;
    // This requires exactly one non-fatal failure whose message contains "English words".
    EXPECT_NONFATAL_FAILURE(n.showMessage(english), "English words");
    n.showMessage(original);  // no failure
  }
  ASSERT_EQ(::unsetenv("CI"), 0);
  testing::RecordingNotifier quiet;
  quiet.showMessage(english);  // a note on the standard error, no failure
  // Even with CI unset, the message is still recorded.
  EXPECT_EQ(quiet.messages.size(), 1u);
  if (saved != nullptr) ::setenv("CI", before.c_str(), 1);
}

TEST(BoxTexts, EveryTextOfABoxOrOfTheDetailsIsFrenchUnderEveryLocale) {
  for (const char* locale : {"C", "fr_FR.UTF-8"}) {
    ::tarn::testing::LocaleGuard guard(locale);
    TARN_REQUIRE_LOCALE(guard);
    ::tarn::testing::TempDir dir("tarn-texts");
    std::vector<Shown> shown;
    // CommonTexts must run first: the later collectors use the fifo.evn, dossier.evn and plain
    // entries it creates.
    CommonTexts(shown, dir.path());
    PdfTexts(shown, dir.path());
    JpegTexts(shown, dir.path());
    MonthlyTexts(shown, dir.path());
    DatabaseTexts(shown, dir.path());
    // StandardErrorText alone adds 1105 texts. The floor catches a collector that silently stops
    // adding.
    ASSERT_GT(shown.size(), 1000u);
    for (const Shown& s : shown) {
      // The temporary folder's path appears in many texts, and its own name is not message
      // wording, so it is excluded.
      const std::vector<std::string> english = EnglishWordsIn(s.text, dir.path().string());
      EXPECT_TRUE(english.empty()) << locale << ", " << s.source << ": \"" << s.text << "\" has English words: "
                                   << ::testing::PrintToString(english);
    }
  }
}

}  // namespace
}  // namespace tarn
