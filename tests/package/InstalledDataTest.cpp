// The data lookup run against an unpacked package (TARN_INSTALLED_ROOT, set by
// installed.sh): the program in usr/bin finds its fonts, message tables,
// Parlist.txt, pictures and logo in usr/share/tarnscope, and a PDF written
// with those fonts passes `qpdf --check`.

#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pdf/PdfNotifier.h"
#include "pdf/rkvPDF.h"
#include "platform/ProgramFolder.h"
#include "records/ConfigDisplay.h"
#include "records/MessageTables.h"
#include "support/Ci.h"
#include "support/RecordingNotifier.h"
#include "support/TempDir.h"
#include "synoptic/SynopticChoice.h"
#include "support/FileBytes.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;


// Each test is skipped through TARN_MISSING when no unpacked package is named. Otherwise the
// fixture resolves the folders the installed program would use, with the user data folder placed
// inside a temporary folder of the test's own.
class InstalledTree : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* root = std::getenv("TARN_INSTALLED_ROOT");
    // An unset variable and an empty one both count as no package, so the test is reported as
    // missing rather than failed.
    if (root == nullptr || *root == '\0') TARN_MISSING("TARN_INSTALLED_ROOT names no unpacked package");
    root_ = root;
    ProgramFolderInputs in;
    // The resolver works from the executable's path; the first test expects it to give
    // usr/share/tarnscope beside usr/bin as the data folder.
    in.executable = root_ / "usr/bin/tarnscope";
    in.userDataFolder = fs::path(dir_.path()) / "data/TarnScope";
    folders_ = ResolveProgramFolders(in);
  }
  fs::path root_;
  testing::TempDir dir_{"tarn-installed-data"};
  ProgramFolders folders_;
};

TEST_F(InstalledTree, ReadsFromShareAndWritesInTheUserFolder) {
  EXPECT_EQ(folders_.data, root_ / "usr/share/tarnscope");
  EXPECT_EQ(folders_.writable, fs::path(dir_.path()) / "data/TarnScope");
}

TEST_F(InstalledTree, FindsTheMessageTablesAndTheConfigurationDescription) {
  std::vector<std::string> problems;
  const MessageTables tables = LoadMessageTables(folders_.data, problems);
  // gtest streams the message only when the check fails, so front() is read only when the list
  // holds at least one problem.
  EXPECT_TRUE(problems.empty()) << problems.front();
  EXPECT_FALSE(tables.faults.text(1).empty());
  EXPECT_FALSE(tables.phases.text(0).empty());
  EXPECT_FALSE(tables.events.text(0).empty());
  // One hundred zero bytes stand for the configuration; the text must reach "Octet 99", the last
  // of them.
  const std::vector<std::uint8_t> bytes(100, 0);
  const ConfigResult config = ShowConfiguration(1234, folders_.data / "Parlist.txt", bytes, '.');
  EXPECT_EQ(config.error, "");
  EXPECT_NE(config.text.find("Octet 99"), std::string::npos);
}

TEST_F(InstalledTree, FindsThePicturesAndTheLogo) {
  // Families 1, 2, 4 and 8, each at index 1: every picture and thumbnail path must load as a
  // non-null QImage.
  for (int family : {1, 2, 4, 8}) {
    const fs::path picture = PictureFile(folders_.data, family, 1);
    const fs::path thumbnail = ThumbnailFile(folders_.data, family, 1);
    EXPECT_FALSE(QImage(QString::fromStdString(picture.string())).isNull()) << picture;
    EXPECT_FALSE(QImage(QString::fromStdString(thumbnail.string())).isNull()) << thumbnail;
  }
  EXPECT_FALSE(QImage(QString::fromStdString((folders_.data / "Logo.png").string())).isNull());
}

TEST_F(InstalledTree, WritesAPdfWithTheInstalledFonts) {
  const fs::path file = fs::path(dir_.path()) / "fonts.pdf";
  testing::RecordingNotifier notifier;
  {
    // The inner scope ends the writer before the file is read back below.
    rkvPDF pdf(notifier, {});
    // The fonts come from the installed Fonts folder, loaded before the file is named and the
    // document begun.
    pdf.PDFLoadAfm((folders_.data / "Fonts").string());
    pdf.PDFFileName(file.string());
    pdf.PDFBeginDoc();
    pdf.PDFSetFont(0, 12, 2);
    // The cell text carries a UTF-8 "é" (bytes C3 A9), so the installed fonts must handle a byte
    // outside ASCII.
    pdf.PDFCell("Temp\xC3\xA9rature de production", 2, 2, 8, 0.7, "");
    // The first notifier message explains a failed end; an empty string is streamed when there is
    // none.
    ASSERT_TRUE(pdf.PDFEndDoc()) << (notifier.messages.empty() ? std::string() : notifier.messages.front().text);
  }
  const std::string bytes = ::tarn::testing::FileBytes(file);
  EXPECT_NE(bytes.find("/BaseFont /Helvetica-Bold"), std::string::npos);
  // The trailing CRLF keeps "Helvetica-Bold" from satisfying the search for the regular font.
  EXPECT_NE(bytes.find("/BaseFont /Helvetica\r\n"), std::string::npos);
  // The path is single-quoted for the shell and qpdf's output is discarded; only an exit status of
  // 0 passes.
  const std::string command = "qpdf --check '" + file.string() + "' >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

}  // namespace
}  // namespace tarn
