/*
 * Tests the rkvPDF report writer through its public calls, mostly by reading the written file back
 * and matching exact byte runs of its objects, page streams, catalog and trailer. Most tests build
 * a Doc (recording notifier, temporary folder, fixed clock), then call PDFBeginDoc, the text and
 * drawing calls, PDFEndPage and PDFEndDoc in that order. Refused settings are checked through the
 * text, title and icon the notifier records. The last tests use the AtomicFile fault hooks,
 * planted symlinks, a file size limit and an unprivileged user in death-test children to show that
 * a failed or competing save keeps the old file, leaves no temporary and is confirmed only when
 * complete.
 */
#include "pdf/rkvPDF.h"

#include "PdfLayout.h"
#include "PdfTestSupport.h"
#include "support/LocaleGuard.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <string>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarn {
namespace {

// By name, not the whole namespace: in a unity batch a using-directive would
// reach the files compiled after this one.
using pdftest::RecordingNotifier;
using pdftest::expectSoundLayout;
using pdftest::TempFolder;
using pdftest::fixedTime;
using pdftest::fixture;
using pdftest::fontsFolder;
using pdftest::prepare;
using pdftest::readFile;
using pdftest::run;
using pdftest::writeFile;

// One document per test. Members are built in declaration order, so the notifier and folder exist
// before the writer takes the notifier and the file path is made from the folder. The writer is
// also destroyed before the folder is removed.
struct Doc {
  RecordingNotifier notifier;
  TempFolder folder;
  std::filesystem::path file = folder / "out.pdf";
  // fixedTime makes the creation date the same on every run, which the golden comparison and the
  // byte checks rely on.
  rkvPDF pdf{notifier, {}, fixedTime};
  Doc() {
    // prepare, from the shared test support, gives the writer its target file; every test calls
    // PDFBeginDoc only after it.
    prepare(pdf, file);
    // Unit 0 is accepted without a message, and the expected coordinates below are worked out
    // under it. For example, y 10 on an A4 page of height 841.89 is written as 831.89.
    pdf.PDFSetUnit(0);
  }
  // Ends the document and returns the file.
  std::string finish() {
    // Tests leave their last page open, so it is ended here before the document.
    pdf.PDFEndPage();
    // A failed save fails the test, but the file is still read so that the byte checks report what
    // is there.
    EXPECT_TRUE(pdf.PDFEndDoc());
    return readFile(file);
  }
};

// The writes of one page's content, between "stream" and "endstream".
std::string stream(const std::string& pdf, int contentObject) {
  const std::string head = std::to_string(contentObject) + " 0 obj\r\n";
  const auto at = pdf.find(head);
  if (at == std::string::npos) return "<missing>";
  const auto begin = pdf.find("stream\r\n", at) + 8;
  return pdf.substr(begin, pdf.find("endstream", begin) - begin);
}

// The title holds an unbalanced parenthesis, the author holds backslashes and the cell text holds
// é as UTF-8, so the golden file pins how each is escaped or converted.
TEST(rkvPDF, SmallDocumentMatchesTheGoldenFileByteForByte) {
  Doc d;
  d.pdf.PDFTitle("Chez (Paul");
  d.pdf.PDFAuthor("C:\\dir\\new");
  d.pdf.PDFSetLayoutMode(3);
  // Format 0 with orientation 1 gives a page of 595 by 842 points, as the settings test shows, not
  // the 595.28 by 841.89 the default writes.
  d.pdf.PDFFormatPage(std::int32_t{0});
  d.pdf.PDFOrientation(1);
  d.pdf.PDFBeginDoc();
  d.pdf.PDFSetFont(0, 12, 0);
  d.pdf.PDFSetBorder(1);
  d.pdf.PDFCell("Relev\xC3\xA9 (mars)", 5, 10, 100, 20, "");
  d.pdf.PDFSetFont(0, 10, 2);
  d.pdf.PDFSetAlignement(0);
  d.pdf.PDFCell("-200", 5, 30, 35, 20, "");
  const std::string pdf = d.finish();
  expectSoundLayout(pdf);

  const auto golden = fixture("golden-small.pdf");
  // With TARN_UPDATE_GOLDEN set, the new output is written as the golden file before the
  // comparison, so that run passes and the change shows in the fixture's diff.
  if (std::getenv("TARN_UPDATE_GOLDEN")) writeFile(golden, pdf);
  EXPECT_EQ(pdf, readFile(golden)) << "set TARN_UPDATE_GOLDEN=1 to rewrite the golden file after a deliberate change";
}

TEST(rkvPDF, ObjectsAreNumberedAndPlacedInTheirOrder) {
  Doc d;
  d.pdf.PDFBeginDoc();
  double w = 0, h = 0;
  // A width and height of 0 take the image's own size, as the gray image below shows (80).
  d.pdf.PDFImage(fixture("rgb64x48.jpg").string(), 5, 80, w, h, "");
  const std::string pdf = d.finish();
  expectSoundLayout(pdf);
  // information, content, length, two fonts, Pages, Resources, image, page, catalog
  EXPECT_NE(pdf.find("4 0 obj\r\n<< /Type /Font\r\n/Subtype /Type1\r\n/Name /F1\r\n/BaseFont /Helvetica-Bold\r\n"),
            std::string::npos);
  EXPECT_NE(pdf.find("5 0 obj\r\n<< /Type /Font\r\n/Subtype /Type1\r\n/Name /F2\r\n/BaseFont /Helvetica\r\n"),
            std::string::npos);
  // Pages lists object 9, which comes later in the file, and counts one kid.
  EXPECT_NE(pdf.find("%DEBUT_OBJ/%\r\n6 0 obj\r\n<< /Type /Pages\r\n/Kids [\r\n9 0 R\r\n]\r\n/Count 1\r\n"),
            std::string::npos);
  // The single Resources object names both fonts and the image by the numbers 4, 5 and 8 checked
  // above and below.
  EXPECT_NE(pdf.find("7 0 obj\r\n<< /ProcSet [ /PDF /Text /ImageC]\r\n/XObject << \r\n/ImgJPEG1 8 0 R\r\n>>\r\n"
                     "/Font << \r\n/F1 4 0 R \r\n/F2 5 0 R \r\n>>\r\n>>\r\nendobj\r\n\r\n"),
            std::string::npos);
  EXPECT_NE(pdf.find("8 0 obj\r\n<</Type /XObject\r\n"), std::string::npos);
  EXPECT_NE(pdf.find("9 0 obj\r\n<< /Type /Page\r\n/Parent 6 0 R\r\n/MediaBox [ 0 0 595.28 841.89]\r\n"
                     "/Resources 7 0 R\r\n/Contents 2 0 R\r\n>>\r\nendobj\r\n%FIN_OBJ/%\r\n\r\n"),
            std::string::npos);
  EXPECT_NE(pdf.find("10 0 obj\r\n<<\r\n/Type /Catalog\r\n/Pages 6 0 R\r\n/OpenAction [9 0 R /Fit]\r\n"
                     "/PageLayout /SinglePage\r\n>>\r\nendobj\r\n"),
            std::string::npos);
  // /Size is the highest object number plus one: objects 1 to 10 plus the free entry 0 make 11.
  EXPECT_NE(pdf.find("trailer\r\n<< /Size 11\r\n/Root 10 0 R\r\n/Info 1 0 R\r\n>>\r\n"), std::string::npos);
  EXPECT_NE(pdf.find("/CreationDate (D:20240307090502)\r\n"), std::string::npos);
}

TEST(rkvPDF, PagesAndTheirStreams) {
  Doc d;
  d.pdf.PDFBeginDoc();
  // PDFBeginDoc opens the first page, so both counts are already 1.
  EXPECT_EQ(d.pdf.PDFPageNumber(), 1);
  EXPECT_EQ(d.pdf.PDFNbPage(), 1);
  d.pdf.PDFEndPage();
  d.pdf.PDFOrientation(0);  // the next page only: landscape
  d.pdf.PDFNewPage();
  d.pdf.PDFEndPage();
  d.pdf.PDFNewPage();  // repeats the size of the page before
  EXPECT_EQ(d.pdf.PDFPageNumber(), 3);
  const std::string pdf = d.finish();
  expectSoundLayout(pdf);
  // The counts can still be read after PDFEndDoc.
  EXPECT_EQ(d.pdf.PDFNbPage(), 3);
  // Each page has a content object and a length object: page 1 uses 2 and 3, page 2 uses 4 and 5,
  // page 3 uses 6 and 7.
  EXPECT_EQ(stream(pdf, 2), "");
  // "%DEBUT_OBJ/%" is 12 bytes; with its CR LF that makes 14, the value the length objects 5 and 7
  // hold. The first page's empty stream has length 0.
  EXPECT_EQ(stream(pdf, 4), "%DEBUT_OBJ/%\r\n");
  EXPECT_NE(pdf.find("3 0 obj\r\n0\r\nendobj\r\n%FIN_OBJ/%\r\n\r\n"), std::string::npos);
  EXPECT_NE(pdf.find("%DEBUT_OBJ/%\r\n5 0 obj\r\n14\r\nendobj\r\n%FIN_OBJ/%\r\n\r\n"), std::string::npos);
  EXPECT_NE(pdf.find("7 0 obj\r\n14\r\nendobj\r\n\r\n"), std::string::npos);
  EXPECT_NE(pdf.find("/MediaBox [ 0 0 595.28 841.89]"), std::string::npos);
  // Pages 2 and 3 both use the landscape size 842 by 595, so the orientation set before page 2
  // carries over to page 3.
  const auto first = pdf.find("/MediaBox [ 0 0 842 595]");
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(pdf.find("/MediaBox [ 0 0 842 595]", first + 1), std::string::npos);
}

TEST(rkvPDF, CellLinesAreWrittenOperatorByOperator) {
  Doc d;
  d.pdf.PDFBeginDoc();
  d.pdf.PDFSetFont(0, 12, 0);
  d.pdf.PDFSetBorder(1);
  // Worked numbers: x 5 less the cell margin 3 gives the frame's left edge 2.00, and adding the
  // width 100 gives 102.00. y 10 from 841.89 gives the top 831.89, and less the height 20 gives
  // the bottom 811.89. The text starts at 5 + 3 = 8.00.
  d.pdf.PDFCell("Hello", 5, 10, 100, 20, "");
  // Border 2 draws only the top side, which for the cell at y 30 is 841.89 - 30 = 811.89. A border
  // lasts for one cell, so the third cell gets none.
  d.pdf.PDFSetBorder(2);
  d.pdf.PDFCell("top", 5, 30, 100, 20, "");
  d.pdf.PDFCell("none", 5, 50, 100, 20, "");
  const std::string s = stream(d.finish(), 2);
  // The sides are separated by a bare CR, with CR CR LF after the last one; the expected text
  // keeps those exact bytes.
  const std::string one =
      "%DEBUT_CELL/%\r\n0 G\r\n0 g\r\n0.57 w\r\n"
      "2.00 831.89 m 2.00 811.89 l S\r2.00 831.89 m 102.00 831.89 l S \r"
      "102.00 831.89 m 102.00 811.89 l S \r2.00 811.89 m 102.00 811.89 l S \r\r\n"
      "q 0 g \r\nBT\r\n/F2 12 Tf\r\n8.00 818.29 Td\r\n(Hello) Tj\r\nET\r\nQ\r\n%FIN_CELL/%\r\n";
  EXPECT_EQ(s.substr(0, one.size()), one);
  const std::string top = "0.57 w\r\n2.00 811.89 m 102.00 811.89 l S \r\r\nq 0 g \r\nBT";
  EXPECT_NE(s.find(top), std::string::npos);
  // border 0 again after the cell: no line width, no sides
  const std::string none = "%DEBUT_CELL/%\r\n0 G\r\n0 g\r\nq 0 g \r\nBT\r\n/F2 12 Tf\r\n8.00 778.29 Td\r\n(none) Tj";
  EXPECT_NE(s.find(none), std::string::npos);
}

TEST(rkvPDF, CellAlignmentAndJustification) {
  Doc d;
  d.pdf.PDFBeginDoc();
  d.pdf.PDFSetFont(0, 10, 0);
  std::string font;
  // Measuring a long run gives the font name that family 0, style 0 maps to, Helvetica, and a
  // width above zero shows its metrics are loaded.
  const double w100 = d.pdf.PDFGetStringWidth("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", font, 10);
  ASSERT_EQ(font, "Helvetica");
  ASSERT_GT(w100, 0);
  // As the expected x values show, alignment 0 centres the text, 2 sets it right and 3 justifies
  // it.
  d.pdf.PDFSetAlignement(0);
  d.pdf.PDFCell("ab", 53, 10, 200, 20, "");  // "ab" = 11.12 points at size 10
  d.pdf.PDFSetAlignement(2);
  d.pdf.PDFCell("ab", 53, 30, 200, 20, "");
  d.pdf.PDFSetAlignement(3);
  d.pdf.PDFCell("a b c d", 53, 50, 200, 20, "");
  const std::string s = stream(d.finish(), 2);
  EXPECT_NE(s.find("\r\n144.00 "), std::string::npos);  // 50 + cint((200 - 11) / 2) = 50 + 94
  EXPECT_NE(s.find("\r\n236.00 "), std::string::npos);  // 50 + cint(200 - 3 - 11)
  // 3 blanks: (200 - 4 * 3 - 30.02) / 3 = 52.66
  const auto tw = s.find("52.660 Tw\r\n");
  ASSERT_NE(tw, std::string::npos);
  // The word spacing must be set before the string is shown.
  EXPECT_LT(tw, s.find("(a b c d) Tj"));
  // After the cell it is reset to 0, so later text is not spread.
  EXPECT_NE(s.find("(a b c d) Tj\r\nET\r\nQ\r\n0 Tw\r\n%FIN_CELL/%"), std::string::npos);
}

TEST(rkvPDF, CellWordWrapComparesPointsWithPoints) {
  Doc d;
  d.pdf.PDFBeginDoc();
  d.pdf.PDFSetFont(0, 12, 0);
  d.pdf.PDFCell("-200", 5, 10, 35, 20, "");  // 25 points of text, 29 usable
  // GetY gives the next y: 10 plus the cell height 20.
  EXPECT_EQ(d.pdf.PDFGetY(), 30);
  d.pdf.PDFSetBorder(1);
  // At 60 wide with 3 on each side, one word fits per line, so the text takes three lines of 15:
  // 100 + 45 = 145.
  d.pdf.PDFCell("Minimum Maximum Moyenne", 100, 100, 60, 15, "");
  EXPECT_EQ(d.pdf.PDFGetY(), 145);  // three lines
  d.pdf.PDFSetBorder(1);
  d.pdf.PDFCell("Temp\xC3\xA9ratureTr\xC3\xA8sLongue", 300, 100, 40, 15, "");  // one word wider than the cell
  const std::string s = stream(d.finish(), 2);
  EXPECT_NE(s.find("(-200) Tj"), std::string::npos);
  EXPECT_NE(s.find("(Minimum) Tj"), std::string::npos);
  EXPECT_NE(s.find("(Maximum) Tj"), std::string::npos);
  EXPECT_NE(s.find("(Moyenne) Tj"), std::string::npos);
  // Every line of one cell starts at the same x, also when a word is cut.
  EXPECT_EQ(s.find("306.00 "), std::string::npos);
  std::size_t at = 0;
  int lines = 0;
  while ((at = s.find(" Td\r\n(", at + 1)) != std::string::npos) {
    const auto lineStart = s.rfind("\r\n", at) + 2;
    const std::string x = s.substr(lineStart, s.find(' ', lineStart) - lineStart);
    // The three cells' lines start at 5 + 3, 100 + 3 and 300 + 3.
    EXPECT_TRUE(x == "103.00" || x == "8.00" || x == "303.00") << x;
    ++lines;
  }
  // There must be at least six lines: one for -200, three for the wrapped words and two or more
  // for the cut word.
  EXPECT_GE(lines, 6);
  // the frame of the wrapped cell: top on the first line, bottom on the last
  EXPECT_NE(s.find("97.00 741.89 m 157.00 741.89 l S "), std::string::npos);
  EXPECT_NE(s.find("97.00 696.89 m 157.00 696.89 l S "), std::string::npos);
  // 726.89 is one line (15) below the top, where a frame drawn around each line would put a rule.
  EXPECT_EQ(s.find("97.00 726.89 m 157.00 726.89"), std::string::npos);  // no rule between the lines
  // é is measured as eacute and written as its Windows-1252 byte
  EXPECT_NE(s.find("(Temp) Tj"), std::string::npos);
  EXPECT_NE(s.find("(\xE9ratu"), std::string::npos);
}

TEST(rkvPDF, LineEndsInACellTextStartNewLines) {
  Doc d;
  d.pdf.PDFBeginDoc();
  d.pdf.PDFSetFont(0, 10, 0);
  // CR LF and a bare LF both end a line.
  d.pdf.PDFCell("Jour\r\nNuit\nSoir\r\n", 10, 10, 200, 15, "");
  EXPECT_EQ(d.pdf.PDFGetY(), 55);  // three lines, none empty after the last line end
  const std::string s = stream(d.finish(), 2);
  EXPECT_NE(s.find("(Jour) Tj"), std::string::npos);
  EXPECT_NE(s.find("(Nuit) Tj"), std::string::npos);
  EXPECT_NE(s.find("(Soir) Tj"), std::string::npos);
  // In ") Tj\r\n" the LF is five bytes after the parenthesis. Finding the first LF after "(Jour"
  // there proves no line end of the text was written inside the string.
  EXPECT_EQ(s.find('\n', s.find("(Jour")), s.find(") Tj\r\n", s.find("(Jour")) + 5);  // no line end inside a string
}

TEST(rkvPDF, TextOutRotationAndPosition) {
  Doc d;
  d.pdf.PDFBeginDoc();
  d.pdf.PDFSetFont(0, 10, 0);
  double x = 50, y = 100;
  // x and y are in-out parameters: the text is written there and the writer's position then
  // advances.
  d.pdf.PDFTextOut("ab", x, y);
  // GetX rounds the position after the text, so 50 + 11.12 = 61.12 shows as 61. GetY has advanced
  // by the font size 10.
  EXPECT_EQ(d.pdf.PDFGetX(), 61);  // 50 + 11.12
  EXPECT_EQ(d.pdf.PDFGetY(), 110);
  double x0 = 0, y0 = 0;
  // Zero coordinates take the current position, which comes back in x0 and y0 unrounded (61.12).
  d.pdf.PDFTextOut("c", x0, y0);
  EXPECT_DOUBLE_EQ(x0, 61.12);
  EXPECT_DOUBLE_EQ(y0, 110);
  // The rotation applies to the next text only. "up" gets a 90 degree Tm matrix at x 20, y 841.89
  // - 20, while "flat" is placed with a plain Td.
  d.pdf.PDFSetRotation(90);
  double xr = 20, yr = 20;
  d.pdf.PDFTextOut("up", xr, yr);
  double xn = 30, yn = 30;
  d.pdf.PDFTextOut("flat", xn, yn);
  const std::string s = stream(d.finish(), 2);
  // Text is placed one point right of the given x (50 gives 51.00, and 30 gives 31.00 below). y
  // 100 gives 841.89 - 100 = 741.89.
  EXPECT_NE(s.find("q 0 g \r\n%DEBUT_TEXT/%\r\nBT\r\n51.00 741.89 Td\r\n/F2 10.00 Tf\r\n(ab) Tj\r\nET\r\nQ\r\n%FIN_TEXT/%"),
            std::string::npos);
  EXPECT_NE(s.find("0.00000 1.00000 -1.00000 0.00000 20.00 821.89 Tm"), std::string::npos);
  EXPECT_NE(s.find("31.00 811.89 Td\r\n/F2 10.00 Tf\r\n(flat) Tj"), std::string::npos);
}

TEST(rkvPDF, UndeclaredFontIsAClearError) {
  Doc d;
  d.pdf.PDFBeginDoc();
  d.pdf.PDFSetFont(0, 10, 1);  // Helvetica-Oblique: no metric file
  try {
    d.pdf.PDFCell("x", 5, 5, 50, 10, "");
    // Reached only if the cell did not throw.
    FAIL() << "no error";
  } catch (const PdfError& e) {
    // The error names the font whose metrics are missing.
    EXPECT_NE(std::string(e.what()).find("Helvetica-Oblique"), std::string::npos);
  }
  d.pdf.PDFSetFont(0, 10, 0);
  d.pdf.PDFCell("x", 5, 5, 50, 10, "");
  const std::string pdf = d.finish();
  // The refused font adds no font resource to the file.
  EXPECT_EQ(pdf.find("/F0 "), std::string::npos);
  EXPECT_EQ(pdf.find("(x) Tj"), pdf.rfind("(x) Tj"));  // the refused cell left nothing
}

TEST(rkvPDF, FontListComesFromTheMetricFilesInAFixedOrder) {
  RecordingNotifier n;
  TempFolder folder;
  // Extensions match without regard to case; "README.txt" and "notes.afm.txt" do not end in .afm
  // and are left out.
  for (const char* name : {"b.afm", "X.AFM", "A.afm", "README.txt", "notes.afm.txt"}) {
    writeFile(folder / name, "StartCharMetrics 1\nC 32 ; WX 250 ; N space ;\nEndCharMetrics\n");
  }
  // A folder named like a metric file is not read as one.
  std::filesystem::create_directory(folder / "sub.afm");
  rkvPDF pdf(n, folder.path(), fixedTime);  // loaded from the program folder at creation
  // Names drop the extension and are sorted without regard to case: A, b, X.
  EXPECT_EQ(pdf.fontList(), (std::vector<std::string>{"A", "b", "X"}));
  // Loading another folder replaces the list rather than adding to it.
  pdf.PDFLoadAfm(fontsFolder().string());
  EXPECT_EQ(pdf.fontList(), (std::vector<std::string>{"Helvetica-Bold", "Helvetica"}));
  TempFolder empty;
  pdf.PDFLoadAfm(empty.path().string());  // finds none: keeps the list
  EXPECT_EQ(pdf.fontList().size(), 2u);
  // A missing folder throws, while a folder without metric files is accepted silently.
  EXPECT_THROW(pdf.PDFLoadAfm((empty / "missing").string()), PdfError);
  std::string font = "Helvetica";
  // Widths are metric units per 1000 times the size, so 2.78 at size 10 is 278 units. é given as
  // UTF-8 is measured as one character: 5.56.
  EXPECT_DOUBLE_EQ(pdf.PDFGetStringWidth(" ", font, 10), 2.78);
  EXPECT_DOUBLE_EQ(pdf.PDFGetStringWidth("", font, 10), 0);
  EXPECT_DOUBLE_EQ(pdf.PDFGetStringWidth("\xC3\xA9", font, 10), 5.56);
}

TEST(rkvPDF, SettersRefuseWithTheirMessageAndFallBack) {
  // Each case holds the calls, the message text and title they should raise, and an optional check
  // of the value left afterwards.
  struct Case {
    const char* what;
    std::function<void(rkvPDF&)> call;
    std::string text;
    std::string title;
    std::function<void(rkvPDF&)> check;
  };
  // Where a case makes a valid call before the refused one, its check shows what the refusal left
  // in place.
  const Case cases[] = {
      {"layout", [](rkvPDF& p) { p.PDFSetLayoutMode(7); },
       "Layout incorrect : 7.\r\nLayout will be set to simple single page.", "Layout Mode - rkvPDF 1.0",
       [](rkvPDF& p) { EXPECT_EQ(p.PDFGetLayoutMode(), 0); }},
      {"unit", [](rkvPDF& p) { p.PDFSetUnit(0); p.PDFSetUnit(5); },
       "Incorrect Unit of Measure : 5.\r\nUsing centimeter ", "Error in measurement unit - rkvPDF 1.0",
       [](rkvPDF& p) { EXPECT_EQ(p.PDFGetUnit(), "cm"); }},
      {"orientation", [](rkvPDF& p) { p.PDFOrientation(0); p.PDFOrientation(4); },
       "Orientation set incorrectly: 4.\r\nOrientation set to portrait.", "Error in orientation - rkvPDF 1.0",
       [](rkvPDF& p) { EXPECT_EQ(p.PDFGetPageWidth(), 842); EXPECT_EQ(p.PDFGetPageHeight(), 595); }},
      {"format number", [](rkvPDF& p) { p.PDFFormatPage(std::int32_t{3}); p.PDFFormatPage(std::int32_t{9}); },
       "Format page set incorrectly : 9.\r\nFormat page set to A4.", "Format Page - rkvPDF 1.0",
       [](rkvPDF& p) { EXPECT_EQ(p.PDFGetPageWidth(), 595.28); EXPECT_EQ(p.PDFGetPageHeight(), 841.89); }},
      {"format Integer", [](rkvPDF& p) { p.PDFFormatPage(std::int32_t{4}); p.PDFFormatPage(std::int16_t{0}); },
       "Format page set incorrectly : 0.\r\nFormat page set to A4", "Format Page - rkvPDF 1.0",
       [](rkvPDF& p) { EXPECT_EQ(p.PDFGetPageHeight(), 841.89); }},
      {"format text", [](rkvPDF& p) { p.PDFFormatPage(std::string("A3")); },
       "Format page set incorrectly : A3.\r\nFormat page set to A4", "Format Page - rkvPDF 1.0",
       [](rkvPDF& p) { EXPECT_EQ(p.PDFGetPageWidth(), 595.28); }},
      {"format one value", [](rkvPDF& p) { p.PDFFormatPage(std::vector<double>{300}); },
       "Format page set incorrectly : 300.\r\nFormat page set to A4", "Format Page - rkvPDF 1.0",
       [](rkvPDF& p) { EXPECT_EQ(p.PDFGetPageWidth(), 595.28); }},
      {"text colour", [](rkvPDF& p) { p.PDFSetTextColor(std::string("red")); },
       "Invalid HTMl color setred.\r\nSet color to  black.", "Text Color rkvPDF 1.0",
       [](rkvPDF& p) { EXPECT_EQ(p.PDFGetTextColor(), "0.000 0.000 0.000 rg"); }},
      {"line colour", [](rkvPDF& p) { p.PDFSetLineColor(std::int32_t{255}); p.PDFSetLineColor(std::string("blue")); },
       "Invalid line color set blue.\r\nSetting line color to black.", "Line Color - rkvPDF 1.0",
       [](rkvPDF& p) { EXPECT_EQ(p.PDFGetLineColor(), "0.000 0.000 0.000 RG"); }},
      {"draw colour", [](rkvPDF& p) { p.PDFSetDrawColor(std::string("")); },
       "Invalid Draw Color set .\r\nUsing black.", "Draw Color - rkvPDF 1.0",
       [](rkvPDF& p) { EXPECT_EQ(p.PDFGetDrawColor(), "0.000 0.000 0.000 rg"); }},
      {"alignment", [](rkvPDF& p) { p.PDFSetAlignement(2); p.PDFSetAlignement(4); },
       "Invalid alignment set. : 4.\r\nUsing left alignment.", "Alignment - rkvPDF 1.0",
       [](rkvPDF& p) { EXPECT_EQ(p.PDFGetAlignement(), "Left"); }},
      {"font family", [](rkvPDF& p) { p.PDFSetFont(7, 10, 2); },
       "Font name set incorrectly : 7.\r\nFont set to Times New Roman.", "Font name - rkvPDF 1.0",
       [](rkvPDF& p) { EXPECT_DOUBLE_EQ(p.PDFTextHeight(), 10 * 72 / 2.54); }},
      {"draw mode", [](rkvPDF& p) { p.PDFSetDrawMode(1); p.PDFSetDrawMode(5); },
       "Draw Mode set incorrectly : 5.\r\nDraw mode set to normal", "Object Rectangle - rkvPDF 1.0", nullptr},
      {"line style", [](rkvPDF& p) { p.PDFSetLineStyle(-1); },
       "Line style set incorrectly : -1.\r\nLine style set to solid.", "Line Style - rkvPDF 1.0", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingNotifier n;
    // A fresh notifier and writer for each case, so no message or setting carries over.
    rkvPDF pdf(n, {}, fixedTime);
    c.call(pdf);
    // Exactly one message, so the valid first call of a case raised none.
    ASSERT_EQ(n.messages.size(), 1u);
    EXPECT_EQ(n.messages[0].text, c.text);
    EXPECT_EQ(n.messages[0].title, c.title);
    // Each refusal is reported with the Critical icon, and the writer goes on with the fallback
    // instead of throwing.
    EXPECT_EQ(n.messages[0].icon, PdfMessage::Icon::Critical);
    if (c.check) c.check(pdf);
  }
}

TEST(rkvPDF, AcceptedSettingsAndTheirConversions) {
  RecordingNotifier n;
  rkvPDF pdf(n, {}, fixedTime);
  EXPECT_EQ(pdf.PDFGetUnit(), "cm");
  EXPECT_EQ(pdf.PDFGetLeftMargin(), 1);
  EXPECT_EQ(pdf.PDFGetRightMargin(), 1);
  EXPECT_EQ(pdf.PDFGetCellMargin(), 3);
  // Before PDFBeginDoc no page exists: the count is -1 and the page number is 0.
  EXPECT_EQ(pdf.PDFNbPage(), -1);
  EXPECT_EQ(pdf.PDFPageNumber(), 0);
  EXPECT_FALSE(pdf.PDFGetZoomMode().has_value());
  pdf.PDFFormatPage(std::int32_t{0});
  pdf.PDFOrientation(1);
  EXPECT_EQ(pdf.PDFGetPageWidth(), 595);
  EXPECT_EQ(pdf.PDFGetPageHeight(), 842);
  // A right or bottom margin of -1 is filled from left and top and returned through the
  // references.
  int l = 2, t = 3, r = -1, b = -1;
  pdf.PDFSetMargins(l, t, r, b);
  EXPECT_EQ(r, 2);
  EXPECT_EQ(b, 3);
  EXPECT_EQ(pdf.PDFGetBottomMargin(), 3);
  // Margins are whole numbers rounded half to even: 2.5 gives 2 and 3.5 gives 4.
  pdf.PDFSetLeftMargin(2.5);
  EXPECT_EQ(pdf.PDFGetLeftMargin(), 2);
  pdf.PDFSetLeftMargin(3.5);
  EXPECT_EQ(pdf.PDFGetLeftMargin(), 4);
  pdf.PDFSetTextColor(std::string("#00FF00"));
  EXPECT_EQ(pdf.PDFGetTextColor(), "0.000 1.000 0.000 rg");
  // Integer colours hold red in the low byte, so 0xFF0000 is blue and 255 is red.
  pdf.PDFSetTextColor(std::int32_t{0xFF0000});
  EXPECT_EQ(pdf.PDFGetTextColor(), "0.000 0.000 1.000 rg");
  // Each component is divided by 255 and written with three decimals: 192/255 = 0.753 and 203/255
  // = 0.796.
  pdf.PDFSetDrawColor(PdfRgb{255, 192, 203});
  EXPECT_EQ(pdf.PDFGetDrawColor(), "1.000 0.753 0.796 rg");
  // The line colour sets the stroke colour and ends in RG; the text and draw colours end in rg.
  pdf.PDFSetLineColor(std::int32_t{255});
  EXPECT_EQ(pdf.PDFGetLineColor(), "1.000 0.000 0.000 RG");
  // Malformed colour input throws PdfError instead of falling back with a message, so the notifier
  // stays empty.
  EXPECT_THROW(pdf.PDFSetTextColor(std::string("#F00")), PdfError);
  EXPECT_THROW(pdf.PDFSetTextColor(std::int32_t{-1}), PdfError);
  pdf.PDFSetUnit(1);
  EXPECT_EQ(pdf.PDFGetUnit(), "mm");
  EXPECT_TRUE(n.messages.empty());
}

TEST(rkvPDF, CatalogEntries) {
  struct Case {
    const char* what;
    std::function<void(rkvPDF&)> set;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  // Zoom 150 is written as the factor 1.50 and zoom 1 as fit-to-width. Layout 3 writes no
  // /PageLayout, and layout 2 writes two columns. With outlines asked for but no bookmark, only
  // the thumbs page mode is written.
  const Case cases[] = {
      {"zoom 150, layout 3", [](rkvPDF& p) { p.PDFSetZoomMode(150); p.PDFSetLayoutMode(3); },
       {"/OpenAction [8 0 R /XYZ null null 1.50]"}, {"/PageLayout"}},
      {"zoom 1, two columns", [](rkvPDF& p) { p.PDFSetZoomMode(1); p.PDFSetLayoutMode(2); },
       {"/OpenAction [8 0 R /FitH null]", "/PageLayout /TwoColumnLeft"}, {}},
      {"viewer preferences 21", [](rkvPDF& p) { p.PDFSetViewerPreferences(21); },
       {"/ViewerPreferences<<\r\n/HideMenubar true\r\n/HideToolbar true\r\n>>\r\n"}, {"HideWindowUI", "FitWindow"}},
      {"outlines without bookmarks", [](rkvPDF& p) { p.PDFUseOutlines(true); p.PDFUseThumbs(true); },
       {"/PageMode /UseThumbs\r\n"}, {"/Outlines", "UseOutlines"}},
      {"outlines and thumbs: one page mode",
       [](rkvPDF& p) { p.PDFUseOutlines(true); p.PDFUseThumbs(true); p.PDFSetBookmark("A", 0, 10); },
       {"/Outlines 10 0 R\r\n/PageMode /UseOutlines\r\n"}, {"UseThumbs"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Doc d;
    // Each setting is made both before and after PDFBeginDoc.
    c.set(d.pdf);
    d.pdf.PDFBeginDoc();
    c.set(d.pdf);
    const std::string pdf = d.finish();
    expectSoundLayout(pdf);
    const std::string catalog = pdf.substr(pdf.find("/Type /Catalog"));
    for (const auto& p : c.present) EXPECT_NE(catalog.find(p), std::string::npos) << p;
    for (const auto& a : c.absent) EXPECT_EQ(catalog.find(a), std::string::npos) << a;
    // Thumbs and outlines together still give a single /PageMode entry.
    EXPECT_EQ(catalog.find("/PageMode"), catalog.rfind("/PageMode"));
    // No reference may name object 0.
    EXPECT_EQ(pdf.find(" 0 0 R"), std::string::npos);
  }
}

TEST(rkvPDF, BookmarksFormATreeAndJumpingLevelsAreClamped) {
  Doc d;
  d.pdf.PDFUseOutlines(true);
  d.pdf.PDFBeginDoc();
  d.pdf.PDFSetBookmark("Chez (Paul", 2, 10);  // a first bookmark is at the top
  d.pdf.PDFSetBookmark("Janvier", 1, 20);
  d.pdf.PDFSetBookmark("Semaine", 5, 30);     // two steps down: one step
  d.pdf.PDFSetBookmark("F\xC3\xA9vrier", 0, -1);
  const std::string pdf = d.finish();
  // Titles escape "(" as "\(" and é becomes one byte. A y of 10 becomes 841.89 - 10 = 831.89 in
  // /Dest.
  expectSoundLayout(pdf);
  // the page is object 8, bookmarks 9..12, root 13
  EXPECT_NE(pdf.find("9 0 obj\r\n<</Title (Chez \\(Paul)\r\n/Parent 13 0 R\r\n/Next 12 0 R\r\n/First 10 0 R\r\n"
                     "/Last 10 0 R\r\n/Dest [8 0 R /XYZ 0 831.89 null]\r\n/Count 0>>\r\nendobj\r\n"),
            std::string::npos);
  EXPECT_NE(pdf.find("10 0 obj\r\n<</Title (Janvier)\r\n/Parent 9 0 R\r\n/First 11 0 R\r\n/Last 11 0 R\r\n"),
            std::string::npos);
  // Level 5 after level 1 is clamped to 2, so Semaine is a child of Janvier.
  EXPECT_NE(pdf.find("11 0 obj\r\n<</Title (Semaine)\r\n/Parent 10 0 R\r\n/Dest"), std::string::npos);
  // Février at level 0 is a sibling of the first bookmark: its parent is the root and /Prev points
  // back to 9.
  EXPECT_NE(pdf.find("12 0 obj\r\n<</Title (F\xE9vrier)\r\n/Parent 13 0 R\r\n/Prev 9 0 R\r\n/Dest [8 0 R /XYZ 0 840.89"),
            std::string::npos);
  // The root names the first and last top-level bookmarks, 9 and 12.
  EXPECT_NE(pdf.find("13 0 obj\r\n<</Type /Outlines /First 9 0 R\r\n/Last 12 0 R>>\r\nendobj\r\n"), std::string::npos);
  EXPECT_NE(pdf.find("/Outlines 13 0 R"), std::string::npos);
}

TEST(rkvPDF, LinksBecomeAnnotationsOfTheirPage) {
  Doc d;
  d.pdf.PDFBeginDoc();
  d.pdf.PDFSetFont(0, 10, 0);
  std::string target = "http://x/a(b)\\c";
  // The target holds "(", ")" and "\", and each is escaped with a backslash in the URI string.
  d.pdf.PDFLink(10, 20, "site", target);
  std::string empty;
  // An empty target is replaced by the text and returned through the reference.
  d.pdf.PDFLink(10, 40, "http://tarn.example/", empty);
  EXPECT_EQ(empty, "http://tarn.example/");
  d.pdf.PDFEndPage();
  d.pdf.PDFNewPage();
  // A rectangle given a link target makes a link on its own page.
  d.pdf.PDFDrawRectangle(10, 20, 100, 50, "http://r/");
  const std::string pdf = d.finish();
  expectSoundLayout(pdf);
  // The Rect is x 10 and top 841.89 - 20 = 821.89, with the bottom 10 lower, the font size.
  EXPECT_NE(pdf.find("/Annots [<</Type /Annot /Subtype /Link /Rect [10 821.89 25 811.89] /Border [0 0 0] "
                     "/A <</S /URI /URI (http://x/a\\(b\\)\\\\c)>>>>\r\n<</Type /Annot"),
            std::string::npos);
  // Each page gets its own /Annots array, so two pages give exactly two.
  const auto first = pdf.find("/Annots [");
  const auto second = pdf.find("/Annots [", first + 1);
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(pdf.find("/Annots [", second + 1), std::string::npos);
  const std::string page2 = pdf.substr(second, pdf.find("endobj", second) - second);
  EXPECT_EQ(page2.find("<</Type /Annot"), page2.rfind("<</Type /Annot"));
  EXPECT_NE(page2.find("/URI (http://r/)"), std::string::npos);
}

TEST(rkvPDF, DrawingOperators) {
  Doc d;
  d.pdf.PDFFormatPage(std::int32_t{0});
  d.pdf.PDFOrientation(1);  // 842 points high
  d.pdf.PDFBeginDoc();
  // A horizontal line from x 10 to 10 + 100 at y 842 - 20 = 822.
  d.pdf.PDFDrawLineHor(10, 20, 100);
  // The rectangle is drawn from its top corner with a negative height of -50.
  d.pdf.PDFDrawRectangle(10, 20, 100, 50, "");
  double h = 0;
  // A height of 0 is replaced by the width, which makes a circle, and is returned through h.
  d.pdf.PDFDrawEllipse(100, 100, 200, h, "");
  EXPECT_EQ(h, 200);
  d.pdf.PDFSetLineStyle(1);
  // Draw mode 2 fills and strokes (B) and also turns the text colour white.
  d.pdf.PDFSetDrawMode(2);
  // Values are x, y pairs; a single pair draws nothing.
  d.pdf.PDFDrawPolygon({10, 10, 50});  // one point: nothing
  // The points (10,10), (50,10) and (30,40) become y 832, 832 and 802, and the path closes back to
  // the first point. Line style 1 writes the dash [16 8].
  d.pdf.PDFDrawPolygon({10, 10, 50, 10, 30, 40, 99});  // the odd last value is left out
  EXPECT_EQ(d.pdf.PDFGetTextColor(), "1.000 1.000 1.000 rg");
  const std::string s = stream(d.finish(), 2);
  EXPECT_EQ(s.substr(0, 76), "%DEBUT_LNH/%\r\n\r\n10.00 822.00 m\r\n110.00 822.00 l\r\n0 G\r\n0.57 w S\r\n%FIN_LNH/%\r\n");
  EXPECT_NE(s.find("%DEBUT_RECT/%\r\n0 G\r\n\r\n10.00 822.00 100.00 -50.00 re s\r\n0.57 w S\r\n%FIN_RECT/%"),
            std::string::npos);
  EXPECT_NE(s.find("100.00 642.00 m\r\n100.00 697.00 145.00 742.00 200.00 742.00 c\r\n"), std::string::npos);
  EXPECT_NE(s.find("%DEBUT_POLY/%\r\n[16 8 ] 0 d\r\n10.00 832.00 m\r\n50.00 832.00 l\r\n30.00 802.00 l\r\n"
                   "10.00 832.00 l\r\n0.57 w B\r\n%FIN_POLY/%"),
            std::string::npos);
  // The one-point polygon wrote no block.
  EXPECT_EQ(s.find("%DEBUT_POLY/%"), s.rfind("%DEBUT_POLY/%"));
}

TEST(rkvPDF, ImagesAreCheckedPlacedAndEmbeddedUnchanged) {
  Doc d;
  const TempFolder imgs;
  const std::string jpeg = readFile(fixture("rgb64x48.jpg"));
  writeFile(imgs / "chart.JpEg", jpeg);
  writeFile(imgs / "chart.jpe", jpeg);
  // "chartjpg" has no dot, so it has no extension.
  writeFile(imgs / "chartjpg", jpeg);
  // 249 bytes are short of a whole JPEG; trailing.jpg adds one byte after its end.
  writeFile(imgs / "short.jpg", jpeg.substr(0, 249));
  writeFile(imgs / "trailing.jpg", jpeg + "x");
  d.pdf.PDFBeginDoc();
  // The extension check ignores case, so ".JpEg" is read.
  EXPECT_EQ(d.pdf.PDFImageWidth((imgs / "chart.JpEg").string()), 64);
  EXPECT_EQ(d.pdf.PDFImageHeight(fixture("gray80x60.jpg").string()), 60);
  struct Refusal {
    const char* file;
    const char* text;
  };
  const Refusal refusals[] = {
      {"chart.jpe", "Image format not supported.\r\nOnly JPEG images are supported.\r\nImpossible to include image in PDF file."},
      {"short.jpg", "File Image is non JPEG\r\nCannot add image to PDF file."},
      {"trailing.jpg", "Invalid JPEG marker\r\nCannot add iamge to PDF file."},
      {"missing.jpg", "File Image is non JPEG\r\nCannot add image to PDF file."},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.file);
    d.notifier.messages.clear();
    double w = 0, h = 0;
    d.pdf.PDFImage((imgs / r.file).string(), 5, 5, w, h, "");
    ASSERT_EQ(d.notifier.messages.size(), 1u);
    EXPECT_EQ(d.notifier.messages[0].text, r.text);
  }
  d.notifier.messages.clear();
  double w0 = 0, h0 = 0;
  // A bare name gets its own message and title before any reading.
  d.pdf.PDFImage("chartjpg", 5, 5, w0, h0, "");
  ASSERT_EQ(d.notifier.messages.size(), 1u);
  EXPECT_EQ(d.notifier.messages[0].text, "File chartjpg does not have an extension\r\nInvalid filename specified.");
  EXPECT_EQ(d.notifier.messages[0].title, "Image File - rkvPDF 1.0");

  // Given width 32 and height 0, the height follows the 64 by 48 ratio: 32 * 48 / 64 = 24.
  double w = 32, h = 0;
  d.pdf.PDFImage((imgs / "chart.JpEg").string(), 5, 80, w, h, "");
  EXPECT_EQ(h, 24);
  d.pdf.PDFEndPage();
  d.pdf.PDFNewPage();
  double gw = 0, gh = 0;
  d.pdf.PDFImage(fixture("gray80x60.jpg").string(), 10, 10, gw, gh, "");
  EXPECT_EQ(gw, 80);
  const std::string pdf = d.finish();
  expectSoundLayout(pdf);
  // The image's bottom is 841.89 - 80 - 24 = 737.89, and the matrix scales the unit square to 32
  // by 24.
  EXPECT_NE(pdf.find("q\r\n32.00 0 0 24.00 5.00 737.89 cm /ImgJPEG1 Do Q\r\n"), std::string::npos);
  // Image names are numbered across the document, so the second page's image is ImgJPEG2.
  EXPECT_NE(pdf.find("/ImgJPEG2 Do Q"), std::string::npos);
  // The stream is the file's bytes unchanged, and /Length is the file size.
  const std::string object = "<</Type /XObject\r\n/Subtype /Image\r\n/Filter [/DCTDecode ]\r\n/Width 64\r\n/Height 48\r\n"
                             "/ColorSpace /DeviceRGB\r\n/BitsPerComponent 8\r\n/Length " + std::to_string(jpeg.size()) +
                             "\r\n/Name /ImgJPEG1>>\r\nstream\r\n" + jpeg + "\r\nendstream\r\nendobj\r\n";
  EXPECT_NE(pdf.find(object), std::string::npos);
  EXPECT_NE(pdf.find("/ColorSpace /DeviceGray"), std::string::npos);
}

TEST(rkvPDF, WatermarkOnEveryPage) {
  Doc d;
  // Set before PDFBeginDoc, the watermark is drawn on the first page and on each new page.
  d.pdf.PDFWatermark("COPIE");
  d.pdf.PDFBeginDoc();
  d.pdf.PDFEndPage();
  d.pdf.PDFNewPage();
  const std::string pdf = d.finish();
  expectSoundLayout(pdf);
  // 0.70711 is both cos 45° and sin 45°, so the text runs at 45 degrees.
  EXPECT_NE(stream(pdf, 2).find("0.70711 0.70711 -0.70711 0.70711"), std::string::npos);
  EXPECT_NE(stream(pdf, 4).find("(COPIE) Tj"), std::string::npos);
  // The watermark colour is 255, 192, 203, each divided by 255.
  EXPECT_NE(stream(pdf, 4).find("q 1.000 0.753 0.796 rg "), std::string::npos);
}

TEST(rkvPDF, TheSameDocumentUnderAFrenchLocaleIsByteIdentical) {
  auto write = [] {
    Doc d;
    d.pdf.PDFSetUnit(1);
    d.pdf.PDFBeginDoc();
    d.pdf.PDFSetFont(0, 12, 0);
    d.pdf.PDFSetBorder(1);
    d.pdf.PDFSetAlignement(3);
    // Fractional positions, a decimal comma in the text and justified alignment exercise the
    // number formats a cell writes.
    d.pdf.PDFCell("Temp\xC3\xA9rature moyenne 12,5 \xC2\xB0" "C", 10.5, 20.25, 30.75, 7.5, "");
    d.pdf.PDFSetLineWidth(0.33);
    d.pdf.PDFDrawLine(1.5, 2.5, 100.25, 200.125);
    d.pdf.PDFSetZoomMode(125);
    d.pdf.PDFPageWidth(600.5);
    return d.finish();
  };
  // Written first in the locale the test starts with.
  const std::string c = write();
  std::string fr;
  {
    // The guard sets a locale whose decimal separator is a comma and restores the previous locale
    // at the end of the block.
    testing::LocaleGuard french("fr_FR.UTF-8");
    TARN_REQUIRE_LOCALE(french);
    fr = write();
  }
  // Any number written with a comma would make the two files differ.
  EXPECT_EQ(c, fr);
  // The page width 600.5 keeps its decimal point.
  EXPECT_NE(c.find("/MediaBox [ 0 0 600.5 841.89]"), std::string::npos);
}

TEST(rkvPDF, EmptyPathCreatesNothingAndShowsNothing) {
  RecordingNotifier n;
  rkvPDF pdf(n, {}, fixedTime);
  // There is no prepare here, so the metrics are loaded directly.
  pdf.PDFLoadAfm(fontsFolder().string());
  // An empty name makes PDFEndDoc fail, even with confirmation on.
  pdf.PDFFileName("");
  pdf.PDFConfirm(true);
  pdf.PDFBeginDoc();
  pdf.PDFEndPage();
  EXPECT_FALSE(pdf.PDFEndDoc());
  ASSERT_EQ(n.messages.size(), 1u);  // the failure, never "PDF file generated."
  // Only the French failure text at the start is checked, not the reason after it.
  EXPECT_EQ(n.messages[0].text.rfind("Fichier PDF non g\u00E9n\u00E9r\u00E9.", 0), 0u);
}

TEST(rkvPDF, ConfirmationFollowsACompleteFileOnlyAndNoTemporaryFileStays) {
  Doc d;
  writeFile(d.file, "old report");
  d.pdf.PDFConfirm(true);
  d.pdf.PDFBeginDoc();
  // PDFBeginDoc leaves the old file in place; it is replaced only by a complete document.
  EXPECT_EQ(readFile(d.file), "old report");  // replaced only when complete
  const std::string pdf = d.finish();
  ASSERT_EQ(d.notifier.messages.size(), 1u);
  EXPECT_EQ(d.notifier.messages[0].text, "PDF file generated.");
  EXPECT_EQ(d.notifier.messages[0].title, "Generated PDF file - rkvPDF 1.0");
  EXPECT_EQ(d.notifier.messages[0].icon, PdfMessage::Icon::None);
  // One entry in the folder: the report, with no temporary beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(d.folder.path()), {}), 1);
  // A second PDFEndDoc returns true again and raises no second message.
  EXPECT_TRUE(d.pdf.PDFEndDoc());  // asked again: the same answer, nothing written twice
  d.pdf.PDFBeginDoc();
  // A PDFBeginDoc after the end does not touch the written file either.
  EXPECT_EQ(readFile(d.file), pdf);
  EXPECT_EQ(d.notifier.messages.size(), 1u);
}

TEST(rkvPDF, ALongFileNameIsWrittenToo) {
  RecordingNotifier n;
  TempFolder folder;
  // 251 + 4 = 255 characters, the usual upper bound for a single name in a folder.
  const std::string name = std::string(251, 'r') + ".pdf";  // the longest name allowed
  rkvPDF pdf(n, {}, fixedTime);
  prepare(pdf, folder / name);
  pdf.PDFBeginDoc();
  pdf.PDFEndPage();
  EXPECT_TRUE(pdf.PDFEndDoc());
  // No message: confirmation is off and the save succeeded.
  EXPECT_TRUE(n.messages.empty());
  EXPECT_TRUE(std::filesystem::exists(folder / name));
}

// Two saves of one report at the same time, written in turns: each has its own
// temporary, so the file ends as one of the two whole documents.
TEST(rkvPDF, TwoSavesOfOneReportAtOnceLeaveOneWholeDocument) {
  RecordingNotifier n;
  TempFolder folder;
  const auto file = folder / "report.pdf";
  // Both writers share one notifier, so it records the messages of both.
  rkvPDF first(n, {}, fixedTime), second(n, {}, fixedTime);
  for (rkvPDF* pdf : {&first, &second}) {
    prepare(*pdf, file);
    pdf->PDFConfirm(true);
    pdf->PDFBeginDoc();
    pdf->PDFSetFont(0, 10, 0);
  }
  for (int i = 0; i < 400; ++i) {  // enough to pass the writer's block size several times
    first.PDFCell("Premier rapport", 10, 10 + i % 50, 100, 10, "");
    second.PDFCell("Second rapport, plus long", 10, 10 + i % 50, 120, 10, "");
  }
  first.PDFEndPage();
  second.PDFEndPage();
  EXPECT_TRUE(first.PDFEndDoc());
  // The first complete save is read before the second one ends.
  const std::string afterFirst = readFile(file);
  EXPECT_TRUE(second.PDFEndDoc());
  const std::string pdf = readFile(file);
  // The second save replaces the first as a whole: it holds no "Premier", and the first held no
  // "Second".
  EXPECT_NE(pdf, afterFirst);
  EXPECT_EQ(pdf.rfind("%PDF-1.3", 0), 0u);
  EXPECT_EQ(pdf.substr(pdf.size() - 7), "%%EOF\r\n");
  EXPECT_EQ(pdf.find("Premier"), std::string::npos);
  EXPECT_EQ(afterFirst.find("Second"), std::string::npos);
  // One confirmation per save.
  ASSERT_EQ(n.messages.size(), 2u);
  EXPECT_EQ(n.messages[1].text, "PDF file generated.");
  // Neither save left a temporary behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

// A link at the report's name, or at the name the writer once used for its
// temporary, is never written through: the link itself is replaced.
TEST(rkvPDF, ALinkPlantedAtTheNameIsReplacedNotWrittenThrough) {
  RecordingNotifier n;
  TempFolder folder;
  const auto victim = folder / "victim.txt";
  writeFile(victim, "keep me");
  // Both linked.pdf and .planted.pdf.part are links to victim.txt.
  std::filesystem::create_symlink(victim, folder / "linked.pdf");
  std::filesystem::create_symlink(victim, folder / ".planted.pdf.part");
  for (const char* name : {"linked.pdf", "planted.pdf"}) {
    rkvPDF pdf(n, {}, fixedTime);
    prepare(pdf, folder / name);
    pdf.PDFBeginDoc();
    pdf.PDFEndPage();
    EXPECT_TRUE(pdf.PDFEndDoc()) << name;
    // After the save the name is a regular file holding the PDF, not the link.
    EXPECT_FALSE(std::filesystem::is_symlink(folder / name)) << name;
    EXPECT_EQ(readFile(folder / name).rfind("%PDF-1.3", 0), 0u) << name;
  }
  // The linked file's content is untouched.
  EXPECT_EQ(readFile(victim), "keep me");
  EXPECT_TRUE(n.messages.empty());
}

// A failure at any step of the durable write (a full disk, a failing flush to
// the disk, a refused rename) is reported, never confirmed, and keeps the old file.
TEST(rkvPDF, AFailureOfAnyWriteStepKeepsTheOldFileAndIsNeverConfirmed) {
  using Step = AtomicFile::Step;
  // One failing step per run, each with its own folder and notifier.
  for (Step failing : {Step::Write, Step::Sync, Step::Rename}) {
    RecordingNotifier n;
    TempFolder folder;
    const auto file = folder / "month.pdf";
    writeFile(file, "old report");
    // The hook is asked at each step and fails only the chosen one.
    AtomicFile::faultForTests() = [failing](Step step) { return step == failing; };
    {
      rkvPDF pdf(n, {}, fixedTime);
      prepare(pdf, file);
      pdf.PDFConfirm(true);
      pdf.PDFBeginDoc();
      pdf.PDFEndPage();
      EXPECT_FALSE(pdf.PDFEndDoc());
    }
    // Reset before the first ASSERT, which would return early and leave the hook failing every
    // later test.
    AtomicFile::faultForTests() = nullptr;
    ASSERT_EQ(n.messages.size(), 1u);
    // The message must start with the failure and the file name; the system reason after " : " is
    // not checked.
    EXPECT_EQ(n.messages[0].text.rfind("Fichier PDF non g\u00E9n\u00E9r\u00E9.\r\nImpossible d'\u00E9crire le fichier " + file.string() + " : ", 0), 0u)
        << n.messages[0].text;
    EXPECT_EQ(n.messages[0].title, "Erreur - rkvPDF 1.0");
    EXPECT_EQ(readFile(file), "old report");
    // Only the old file remains.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
  }
}

TEST(rkvPDF, AnAbandonedDocumentLeavesNoFile) {
  RecordingNotifier n;
  TempFolder folder;
  {
    rkvPDF pdf(n, {}, fixedTime);
    prepare(pdf, folder / "x.pdf");
    // The writer is destroyed without PDFEndDoc.
    pdf.PDFBeginDoc();
  }
  // Neither the report nor a temporary is left.
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

// Ends the child of a death test. The child runs the test again from its
// start, so `folder` is its own, and _Exit runs no destructor: the folder goes
// first, or every run would leave one behind.
[[noreturn]] void EndChild(const testing::TempDir& folder, int code) {
  ::chmod(folder.path().c_str(), 0755);
  // The folder is made writable first, since a test may leave it read-only. Removal errors go into
  // ec instead of throwing, since nothing in the child could catch them.
  std::error_code ec;
  std::filesystem::remove_all(folder.path(), ec);
  // The code becomes the child's exit status, which EXPECT_EXIT compares with 0.
  std::_Exit(code);
}

// What a retry cannot mend (a folder that may not be written, a read-only
// file of the user's own) is said once, with its reason and its cure; the
// original's "close the file" question stays for a failure that may pass.
// The writer runs as the user nobody (when the tests run as root, who writes
// anywhere), in a folder that user owns; the fonts it reads are copies in the
// test's own folder, which that user can enter wherever the checkout lies.
TEST(rkvPDF, OnlyAFailureThatMayPassOffersRetry) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  testing::OtherUsersTempDir own("tarn-pdf");
  // The metric files are copied where the user nobody can read them.
  const std::filesystem::path fonts = testing::CopyForOtherUsers(fontsFolder(), own.path());
  const std::filesystem::path folder = own / "out";
  std::filesystem::create_directory(folder);
  ::chmod(folder.c_str(), 0755);
  const auto [uid, gid] = testing::NobodyIds();
  // Returns 0 when every check passes, otherwise a code naming the failed one: 11 to 14 for the
  // first refused case, 21 to 24 for the second and 51 to 54 for the busy file.
  auto steps = [&]() -> int {
    const struct {
      const char* what;
      mode_t folderMode;
      mode_t fileMode;  // 0: no file before
      const char* reason;
    } refused[] = {
        {"a folder that may not be written", 0555, 0, "permission refus\u00E9e"},
        {"a read-only file of the user's own", 0755, 0444, "le fichier est en lecture seule"},
    };
    // code + 1 means the save succeeded, + 2 a wrong message, + 3 a retry question was asked and +
    // 4 the old file changed.
    int code = 10;
    for (const auto& c : refused) {
      ::chmod(folder.c_str(), 0755);
      std::filesystem::remove(folder / "r.pdf");
      // The old file is written while the folder is still 0755. The case's folder mode is applied
      // only after that, since 0555 would refuse this write.
      if (c.fileMode != 0) {
        writeFile(folder / "r.pdf", "old report");
        ::chmod((folder / "r.pdf").c_str(), c.fileMode);
      }
      ::chmod(folder.c_str(), c.folderMode);
      RecordingNotifier n;
      n.retryAnswers = 100;  // a retry loop would show itself
      {
        rkvPDF pdf(n, {}, fixedTime);
        prepare(pdf, folder / "r.pdf", fonts);
        pdf.PDFBeginDoc();
        pdf.PDFEndPage();
        if (pdf.PDFEndDoc()) return code + 1;
      }
      // The expected message holds the failure, the file, the reason from the table and the advice
      // to pick another name or folder.
      const std::string expected = "Fichier PDF non g\u00E9n\u00E9r\u00E9.\r\nImpossible de cr\u00E9er le fichier " +
                                   (folder / "r.pdf").string() + " : " + c.reason +
                                   " ; choisissez un autre nom ou un autre dossier.";
      if (n.messages.size() != 1 || n.messages[0].text != expected) {
        for (const auto& m : n.messages) std::fprintf(stderr, "%s: %s\n", c.what, m.text.c_str());
        return code + 2;
      }
      // retryAnswers drops with each retry question answered, so an unchanged 100 means none was
      // asked.
      if (n.retryAnswers != 100) return code + 3;
      if (c.fileMode != 0 && readFile(folder / "r.pdf") != "old report") return code + 4;
      code += 10;
    }
    ::chmod(folder.c_str(), 0755);
    // A busy file: asked, and the retry after it writes the document.
    AtomicFile::faultErrorForTests() = EBUSY;
    // EBUSY is the error the faulted Create reports.
    int busy = 1;
    // busy-- > 0 fails only the first Create, so the retry after it succeeds.
    AtomicFile::faultForTests() = [&busy](AtomicFile::Step s) { return s == AtomicFile::Step::Create && busy-- > 0; };
    RecordingNotifier n;
    // One answer: the question is asked once and answered with a retry.
    n.retryAnswers = 1;
    {
      rkvPDF pdf(n, {}, fixedTime);
      prepare(pdf, folder / "busy.pdf", fonts);
      pdf.PDFBeginDoc();
      pdf.PDFEndPage();
      if (!pdf.PDFEndDoc()) return 51;
    }
    if (n.messages.empty() || n.messages[0].text != "Close the file pdf!!" || n.messages[0].title != "Error") return 52;
    // The single answer was used.
    if (n.retryAnswers != 0) return 53;
    if (readFile(folder / "busy.pdf").rfind("%PDF-1.3", 0) != 0) return 54;
    return 0;
  };
  auto body = [&] {
    // When running as root, the folder is given to nobody so that the writer can create files
    // there; a failed chown ends the child with 90.
    if (::geteuid() == 0 && ::chown(folder.c_str(), uid, gid) != 0) EndChild(own, 90);
    // 91 remains if the switch to the unprivileged user fails.
    int code = 91;
    {
      testing::AsUnprivilegedUser nobody;  // root again before the folder goes
      if (nobody.ok()) code = steps();
    }
    EndChild(own, code);
  };
  // Any exit code other than 0 names the check that failed.
  EXPECT_EXIT(body(), ::testing::ExitedWithCode(0), "");
}

TEST(rkvPDF, AFailedWriteIsReportedAndKeepsTheOldFile) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempFolder folder;
  const auto file = folder / "full.pdf";
  writeFile(file, "old report");
  auto body = [&] {
        ::signal(SIGXFSZ, SIG_IGN);
        // SIGXFSZ is ignored just above, so writing past this limit fails with an error instead of
        // ending the process. Both settings apply inside the child only.
        const rlimit limit{4096, 4096};  // bytes a file may hold
        ::setrlimit(RLIMIT_FSIZE, &limit);
        RecordingNotifier n;
        rkvPDF pdf(n, {}, fixedTime);
        prepare(pdf, file);
        pdf.PDFConfirm(true);
        pdf.PDFBeginDoc();
        pdf.PDFSetFont(0, 10, 0);
        // 200 cells write well past 4096 bytes.
        for (int i = 0; i < 200; ++i) pdf.PDFCell("Ligne de tableau", 10, 10 + i, 100, 10, "");
        pdf.PDFEndPage();
        // Exit code 1 means the save claimed success; 2 means the failure message is missing or
        // wrong.
        if (pdf.PDFEndDoc()) EndChild(folder, 1);
        if (n.messages.size() != 1 || n.messages[0].text.rfind("Fichier PDF non g\u00E9n\u00E9r\u00E9.", 0) != 0) EndChild(folder, 2);
        EndChild(folder, 0);
  };
  EXPECT_EXIT(body(), ::testing::ExitedWithCode(0), "");
  // Back in the parent: the child's failed save must have left the old file and no temporary.
  EXPECT_EQ(readFile(file), "old report");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

}  // namespace
}  // namespace tarn
