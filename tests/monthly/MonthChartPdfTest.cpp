// The chart PDF's names, folder rule, texts and page.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "monthly/MonthChartPdf.h"
#include "HistoryFixture.h"
#include "pdf/DIBSection.h"
#include "pdf/IntelJPEGLibrary.h"
#include "pdf/PdfNotifier.h"
#include "support/Ci.h"
#include "support/Command.h"
#include "support/RecordingNotifier.h"
#include "support/FileBytes.h"

namespace tarn {
namespace {

using monthlytest::TempFolder;

using testing::Quoted;
using testing::RecordingNotifier;
using testing::RunCommand;

std::string ReadFile(const std::filesystem::path& file) {
  return ::tarn::testing::FileBytes(file);
}


TEST(ChartPdfNames, ProposalFolderAndTexts) {
  const std::filesystem::path home = "/home/tech";
  struct Case {
    std::string folderGraph, hotel;
    std::string proposal;
  };
  // Each case pairs a PDF folder setting and a hotel name with the proposed path. A trailing slash
  // is optional, and an empty or blank folder falls back to `home`. Month 12 becomes "Décembre",
  // and slashes in the hotel name become underscores.
  const Case cases[] = {
      {"/srv/pdf/", "Bellevue", "/srv/pdf/Graphique_Mensuel_1234_Décembre_Bellevue.pdf"},
      {"/srv/pdf", "Bellevue", "/srv/pdf/Graphique_Mensuel_1234_Décembre_Bellevue.pdf"},
      {"/srv/pdf/", "", "/srv/pdf/Graphique_Mensuel_1234_Décembre_.pdf"},
      {"", "Bellevue", "/home/tech/Graphique_Mensuel_1234_Décembre_Bellevue.pdf"},
      {"   ", "Bellevue", "/home/tech/Graphique_Mensuel_1234_Décembre_Bellevue.pdf"},
      // A typed hotel name names a file in the folder, never another folder.
      {"/srv/pdf/", "../../etc/x", "/srv/pdf/Graphique_Mensuel_1234_Décembre_.._.._etc_x.pdf"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChartPdfProposal(ChartPdfFolder(c.folderGraph, home), 1234, 12, c.hotel).string(),
              c.proposal)
        << '"' << c.folderGraph << '"';
  }

  // The folder setting keeps the path up to and including its last slash: "/r.pdf" gives "/", and
  // a bare name or empty text gives "".
  EXPECT_EQ(ChartPdfFolderSetting("/data/logs/11111_20261231.log"), "/data/logs/");
  EXPECT_EQ(ChartPdfFolderSetting("/r.pdf"), "/");
  EXPECT_EQ(ChartPdfFolderSetting("r.pdf"), "");
  EXPECT_EQ(ChartPdfFolderSetting(""), "");

  // Heading 1 is "HOTEL:" followed directly by the hotel, so an empty hotel leaves just "HOTEL:".
  // Heading 3 keeps a trailing space.
  const MonthChartPdfText t = MonthChartPdfTexts(12, "2025", "Bellevue");
  EXPECT_EQ(t.title, "PDF Graphique_Mensuel Décembre");
  EXPECT_EQ(t.heading1, "HOTEL:Bellevue");
  EXPECT_EQ(t.heading2, "Statistique du mois de Décembre 2025");
  EXPECT_EQ(t.heading3, "Température de production ");
  EXPECT_EQ(MonthChartPdfTexts(1, "2026", "").heading1, "HOTEL:");

  // On an 842 × 595 point page (A4 landscape), the picture sits 5 points from the left and 80
  // points from the top, and is 831 points wide and 485 high.
  const PdfRect r = ChartImageRect(842, 595);
  EXPECT_EQ((std::array<double, 4>{r.x, r.y, r.w, r.h}), (std::array<double, 4>{5, 80, 831, 485}));
}

class ChartPdfPage : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each check shells out to these command-line tools, so a missing tool is reported through
    // TARN_MISSING before any PDF is written.
    for (const char* tool : {"qpdf", "pdftotext", "pdfinfo"}) {
      if (!::tarn::testing::HaveTool(tool)) TARN_MISSING(tool << " is not installed");
    }
    // A 320 × 200 bitmap of random bits, saved as chart.jpg, is the picture placed on the page.
    ASSERT_TRUE(bitmap_.Create(320, 200));
    bitmap_.RandomiseBits(false);
    jpeg_ = folder_.path() / "chart.jpg";
    ASSERT_TRUE(mIntelJPEGLibrary::SaveJpegFile(bitmap_, jpeg_, 98));
  }
  std::filesystem::path programFolder() const {
    return std::filesystem::path(TARN_SOURCE_DIR) / "data";
  }

  TempFolder folder_;
  cDIBSection bitmap_;
  std::filesystem::path jpeg_;
  RecordingNotifier notifier_;
};

TEST_F(ChartPdfPage, LandscapeA4WithThreeHeadingsAndThePicture) {
  const auto pdf = folder_.path() / "Graphique_Mensuel_1234_Décembre_.pdf";
  ASSERT_TRUE(WriteMonthChartPdf(notifier_, programFolder(), MonthChartPdfTexts(12, "2025", "Bellevue"),
                                 jpeg_, pdf));
  // A successful write leaves the notifier without any message.
  EXPECT_TRUE(notifier_.messages.empty());
  const testing::CommandResult check = RunCommand("qpdf --check " + Quoted(pdf));
  EXPECT_EQ(check.status, 0) << check.output;
  const std::string bytes = ReadFile(pdf);
  const std::string info = RunCommand("pdfinfo " + Quoted(pdf)).output;
  // pdfinfo pads its labels with spaces. The page line must show the A4 size in landscape, and
  // there must be exactly one page.
  EXPECT_NE(info.find("Page size:       842 x 595 pts (A4)"), std::string::npos) << info;
  EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
  // The image matrix places the picture from the bottom edge, as PDF coordinates do. The rect's
  // top offset of 80 becomes 595 − 80 − 485 = 30 from the bottom.
  EXPECT_NE(bytes.find("831.00 0 0 485.00 5.00 30.00 cm /ImgJPEG1 Do Q"), std::string::npos);
  EXPECT_NE(bytes.find("/Filter [/DCTDecode ]"), std::string::npos);
  // In the PDF bytes, the title carries é as the single byte 0xE9. The literal is split so that
  // the following "c" is not read as part of the hex escape.
  EXPECT_NE(bytes.find("/Title (PDF Graphique_Mensuel D\xE9" "cembre)"), std::string::npos);
  // The non-stroking colour is set to pure blue for the text.
  EXPECT_NE(bytes.find("0.000 0.000 1.000 rg"), std::string::npos);  // blue text
  const std::string text = RunCommand("pdftotext -layout " + Quoted(pdf) + " -").output;
  for (const char* heading :
       {"HOTEL:Bellevue", "Statistique du mois de Décembre 2025", "Température de production"}) {
    EXPECT_NE(text.find(heading), std::string::npos) << heading << "\n" << text;
  }
  // Nothing but the PDF and the picture in the folder: no temporary left.
  int files = 0;
  // Only the PDF and chart.jpg may be in the folder, so the writer must not leave any temporary
  // file beside them.
  for (const auto& e : std::filesystem::directory_iterator(folder_.path())) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 2);
}

TEST_F(ChartPdfPage, ARefusedPictureLeavesNoFileAndAnOlderOneWhole) {
  const auto pdf = folder_.path() / "chart.pdf";
  // An existing PDF with known bytes shows that a failed write leaves it untouched.
  std::ofstream(pdf, std::ios::binary) << "older";
  const auto bad = folder_.path() / "broken.jpg";
  // 300 bytes of 'x' are not a JPEG, so adding the picture is refused.
  std::ofstream(bad, std::ios::binary) << std::string(300, 'x');
  EXPECT_FALSE(WriteMonthChartPdf(notifier_, programFolder(), MonthChartPdfTexts(1, "2026", ""), bad, pdf));
  ASSERT_EQ(notifier_.messages.size(), 1u);
  // The single message joins the JPEG reader's error and the PDF line with CR LF.
  EXPECT_EQ(notifier_.messages[0].text, "Invalid JPEG marker\r\nCannot add iamge to PDF file.");
  EXPECT_EQ(ReadFile(pdf), "older");
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder_.path())) {
    (void)e;
    ++files;
  }
  // The three files are chart.jpg from SetUp, the broken picture and the untouched older PDF.
  // Nothing new was created.
  EXPECT_EQ(files, 3);  // chart.jpg, broken.jpg, chart.pdf
}

}  // namespace
}  // namespace tarn
