// Documents using every feature of the writer, checked by independent readers:
// qpdf, pdftotext, pdfinfo and pdfimages.

#include "pdf/rkvPDF.h"

#include "pdf/DIBSection.h"
#include "pdf/IntelJPEGLibrary.h"

#include "PdfLayout.h"
#include "PdfTestSupport.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

// By name, not the whole namespace: in a unity batch a using-directive would
// reach the files compiled after this one.
using pdftest::CommandResult;
using pdftest::RecordingNotifier;
using pdftest::TempFolder;
using pdftest::expectSoundLayout;
using pdftest::fixedTime;
using pdftest::fixture;
using pdftest::prepare;
using pdftest::quoted;
using pdftest::readFile;
using pdftest::run;

// Parentheses and backslashes that must be escaped, and UTF-8 accents that must be converted, all
// read back through pdfinfo.
const char* kTitle = "Chez (Paul C:\\dir\\new \xC3\xA9t\xC3\xA9";

void needTool(const char* tool) {
  // `command -v` exits with status zero only when the shell finds the tool.
  ASSERT_EQ(run(std::string("command -v ") + tool).status, 0) << tool << " is missing: run scripts/setup";
}

// Six pages: every page format and unit, both orientations, cells of every
// border, alignment and fill, word wrap, free and rotated text, lines,
// rectangles, ellipses, polygons, dash styles, draw modes, the watermark,
// links, bookmarks and three images.
std::string writeEverything(const std::filesystem::path& file, RecordingNotifier& n) {
  // The fixed clock gives the same dates in every run.
  rkvPDF pdf(n, {}, fixedTime);
  pdf.PDFTitle(kTitle);
  pdf.PDFAuthor("Tarn (Control)");
  pdf.PDFSubject("Relev\xC3\xA9 mensuel");
  pdf.PDFCreator("TarnScope");
  pdf.PDFKeywords("\xC5\x93uvre \xE2\x82\xAC");
  pdf.PDFProducer("rkvPDF");
  // Loads the font metrics and names the output file after the document information and before
  // PDFBeginDoc.
  prepare(pdf, file);
  pdf.PDFSetLayoutMode(1);
  pdf.PDFSetZoomMode(2);
  pdf.PDFUseOutlines(true);
  pdf.PDFSetViewerPreferences(123456);
  pdf.PDFWatermark("Brouillon");
  // The std::int32_t picks the numbered page format overload rather than the one that takes a
  // width and height.
  pdf.PDFFormatPage(std::int32_t{0});
  pdf.PDFOrientation(1);
  pdf.PDFBeginDoc();

  // page 1: A4 portrait in centimetres: cells
  pdf.PDFSetBookmark("Cellules", 0, 1);
  pdf.PDFSetFont(0, 10, 0);
  // Nine border codes, each drawn with four alignments: 36 cells, 4.5 cm apart across and 1 cm
  // apart down, from y = 2 to y = 10.
  const std::int32_t borders[] = {0, 1, 2, 3, 4, 5, 45, 2345, 6};
  double y = 2;
  for (std::int32_t b : borders) {
    for (std::int32_t a = 0; a < 4; ++a) {
      pdf.PDFSetAlignement(a);
      pdf.PDFSetBorder(b);
      // Odd alignments are filled, so every border code is drawn both with and without a fill.
      pdf.PDFSetFill(a % 2 == 1);
      pdf.PDFSetDrawColor(PdfRgb{230, 230, 250});
      pdf.PDFCell("Bord " + std::to_string(b) + " a b", 2 + 4.5 * a, y, 4, 0.8, "");
    }
    y += 1;
  }
  pdf.PDFSetFill(false);
  pdf.PDFSetAlignement(1);
  pdf.PDFSetBorder(1);
  pdf.PDFSetFont(0, 12, 2);
  // A text far longer than its 5 cm cell, so that the cell has to wrap it.
  pdf.PDFCell("Temp\xC3\xA9rature moyenne du ballon, relev\xC3\xA9" "e chaque jour \xC3\xA0 midi", 2, 12, 5, 0.7, "");
  pdf.PDFSetFont(0, 10, 3);  // underlined
  pdf.PDFCell("Soulign\xC3\xA9", 2, 20, 6, 0.7, "");
  // Blue given as a hex string; PDFSetTextColor(std::int32_t{0}) below resets it through the
  // integer overload.
  pdf.PDFSetTextColor(std::string("#0000FF"));
  pdf.PDFSetFont(0, 10, 0);
  pdf.PDFSetBorder(2345);
  pdf.PDFSetAlignement(3);
  pdf.PDFCell("Justifi\xC3\xA9 sur toute la largeur de la cellule", 2, 22, 6, 0.7, "");
  pdf.PDFSetTextColor(std::int32_t{0});
  pdf.PDFEndPage();

  // page 2: A3 landscape in millimetres: drawings
  pdf.PDFFormatPage(std::int32_t{1});
  pdf.PDFOrientation(0);
  pdf.PDFSetUnit(1);
  pdf.PDFNewPage();
  pdf.PDFSetBookmark("Dessins", 0, 10);
  pdf.PDFSetBookmark("Lignes", 1, 20);
  pdf.PDFSetBookmark("Formes", 1, 100);
  pdf.PDFSetLineWidth(0.3);
  for (std::int32_t style = 0; style < 4; ++style) {
    pdf.PDFSetLineStyle(style);
    // Colour values 255, 65280, 16711680 and 255 again for styles 0 to 3.
    pdf.PDFSetLineColor(std::int32_t{255 << (8 * (style % 3))});
    pdf.PDFDrawLineHor(20, 20 + 10 * style, 150);
    pdf.PDFDrawLineVer(200 + 10 * style, 20, 60);
    pdf.PDFDrawLine(20, 100, 150, 60 + 10 * style);
  }
  pdf.PDFSetLineStyle(0);
  for (std::int32_t mode = 0; mode < 3; ++mode) {
    pdf.PDFSetDrawMode(mode);
    pdf.PDFSetDrawColor(PdfRgb{200, 100.0 * mode, 50});
    // Only the second rectangle and the first ellipse carry a link, so pages hold both linked and
    // plain shapes.
    pdf.PDFDrawRectangle(20 + 60 * mode, 120, 50, 30, mode == 1 ? "http://tarn.example/rect" : "");
    // The third ellipse has zero height.
    double h = mode == 2 ? 0 : 20;
    pdf.PDFDrawEllipse(20 + 60 * mode, 160, 40, h, mode == 0 ? "http://tarn.example/ellipse" : "");
    // Three x, y pairs in one flat list: a triangle.
    pdf.PDFDrawPolygon({20.0 + 60 * mode, 230, 60.0 + 60 * mode, 230, 40.0 + 60 * mode, 200});
  }
  pdf.PDFSetDrawMode(0);
  pdf.PDFSetTextColor(std::int32_t{0});
  pdf.PDFEndPage();

  // page 3: A5 in points: text, rotation, links
  pdf.PDFFormatPage(std::int32_t{2});
  pdf.PDFSetUnit(0);
  pdf.PDFNewPage();
  pdf.PDFSetBookmark("Textes", 0, 10);
  pdf.PDFSetFont(0, 12, 0);
  double x = 20, ty = 60;
  pdf.PDFTextOut("Texte libre: \xC3\xA7\xC3\xA0 \xC3\xAA \xC3\xB4 (ok) \\ fin", x, ty);
  pdf.PDFSetRotation(30);
  double rx = 100, ry = 300;
  pdf.PDFTextOut("Tourn\xC3\xA9", rx, ry);
  // Parentheses and a backslash in a link target, which the writer has to escape.
  std::string target = "http://tarn.example/a(b)\\c";
  pdf.PDFLink(20, 120, "Lien (site)", target);
  std::string self;
  pdf.PDFLink(20, 160, "http://tarn.example/", self);
  pdf.PDFEndPage();

  // page 4: Letter: images
  pdf.PDFFormatPage(std::int32_t{3});
  pdf.PDFNewPage();
  pdf.PDFSetBookmark("Images", 0, 10);
  double w = 0, h = 0;
  // Each image is given a different mix of zero and set sizes: both zero here, a width only below,
  // a height only after that.
  pdf.PDFImage(fixture("rgb64x48.jpg").string(), 50, 50, w, h, "http://tarn.example/image");
  double gw = 200, gh = 0;
  pdf.PDFImage(fixture("gray80x60.jpg").string(), 50, 150, gw, gh, "");
  double cw = 0, ch = 100;
  pdf.PDFImage(fixture("cmyk32x24.jpg").string(), 300, 150, cw, ch, "");
  pdf.PDFEndPage();

  // page 5: Legal; page 6: a size of its own
  pdf.PDFFormatPage(std::int32_t{4});
  pdf.PDFNewPage();
  pdf.PDFSetFont(0, 10, 0);
  pdf.PDFCell("Legal", 20, 20, 100, 20, "");
  pdf.PDFEndPage();
  pdf.PDFFormatPage(std::vector<double>{400.5, 300.25});
  pdf.PDFNewPage();
  pdf.PDFCell("Format libre", 20, 20, 100, 20, "");
  pdf.PDFEndPage();
  // PDFEndDoc must report success and the notifier must have recorded no message.
  EXPECT_TRUE(pdf.PDFEndDoc());
  EXPECT_TRUE(n.messages.empty());
  return readFile(file);
}

class PdfTools : public ::testing::Test {
 protected:
  // Runs before every test, so each test checks a freshly written file, and a missing tool fails
  // the test before anything is written.
  void SetUp() override {
    for (const char* tool : {"qpdf", "pdftotext", "pdfinfo", "pdfimages"}) needTool(tool);
    pdf = writeEverything(file, notifier);
  }
  RecordingNotifier notifier;
  // Declared before file, which is built from it; members are initialised in declaration order.
  TempFolder folder;
  std::filesystem::path file = folder / "tout.pdf";
  std::string pdf;
};

TEST_F(PdfTools, QpdfFindsNoErrorAndNoWarning) {
  expectSoundLayout(pdf);
  const CommandResult r = run("qpdf --check " + quoted(file));
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.find("WARNING"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("No syntax or stream encoding errors"), std::string::npos) << r.output;
}

TEST_F(PdfTools, PdftotextGivesTheTextsBackWithTheirAccents) {
  // "-" sends the text to standard output, where CommandResult collects it.
  const CommandResult r = run("pdftotext -enc UTF-8 " + quoted(file) + " -");
  ASSERT_EQ(r.status, 0) << r.output;
  // (the rotated texts, the watermark among them, come back in pieces)
  for (const char* text : {"Bord 2345 a b", "Temp\xC3\xA9rature", "Soulign\xC3\xA9", "Texte libre: \xC3\xA7\xC3\xA0",
                           "(ok) \\ fin", "Lien (site)", "Legal", "Justifi\xC3\xA9 sur toute"}) {
    EXPECT_NE(r.output.find(text), std::string::npos) << text << "\n" << r.output;
  }
}

TEST_F(PdfTools, PdfinfoShowsTheTitleAndEveryPageSize) {
  const CommandResult r = run("pdfinfo -f 1 -l 6 " + quoted(file));
  ASSERT_EQ(r.status, 0) << r.output;
  // The value after "Name:" and the blanks that align it.
  const std::string out = "\n" + r.output;
  auto field = [&](const std::string& name) {
    const auto at = out.find("\n" + name + ":");
    if (at == std::string::npos) return std::string("<none>");
    // Skips the colon and the blanks after it: at + 1 + name.size() + 1 is the first byte past the
    // colon.
    const auto begin = out.find_first_not_of(' ', at + name.size() + 2);
    return out.substr(begin, out.find('\n', begin) - begin);
  };
  EXPECT_EQ(field("Title"), kTitle);
  EXPECT_EQ(field("Author"), "Tarn (Control)");
  EXPECT_EQ(field("Keywords"), "\xC5\x93uvre \xE2\x82\xAC");
  EXPECT_EQ(field("Subject"), "Relev\xC3\xA9 mensuel");
  EXPECT_EQ(field("Pages"), "6");
  const char* sizes[] = {"595 x 842 pts (A4)", "1191 x 842 pts (A3)", "420.94 x 595.28 pts (A5)",
                         "612 x 792 pts (letter)", "612 x 1008 pts", "400.5 x 300.25 pts"};
  for (int page = 1; page <= 6; ++page) {
    // pdfinfo pads the page number, hence the run of spaces before it.
    const std::string name = "Page    " + std::to_string(page) + " size";
    EXPECT_EQ(field(name), sizes[page - 1]) << name;
  }
}

TEST_F(PdfTools, PdfimagesExtractsTheEmbeddedJpegUnchanged) {
  const auto prefix = folder / "img";
  // -j writes DCT images out as .jpg files numbered from img-000 in their order in the file.
  const CommandResult r = run("pdfimages -j " + quoted(file) + " " + quoted(prefix));
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(readFile(folder / "img-000.jpg"), readFile(fixture("rgb64x48.jpg")));
  EXPECT_EQ(readFile(folder / "img-001.jpg"), readFile(fixture("gray80x60.jpg")));
  const CommandResult list = run("pdfimages -list " + quoted(file));
  // The CMYK image is only listed, not compared byte for byte like the other two.
  EXPECT_NE(list.output.find("cmyk"), std::string::npos) << list.output;
}

// The monthly chart's road: a captured bitmap saved as JPEG at quality 98, placed
// on a landscape page 5 points from the left, 80 from the top, filling the page
// but for the margins, and found again unchanged in the document.
TEST(PdfChartImage, ASavedBitmapIsEmbeddedUnchanged) {
  for (const char* tool : {"qpdf", "pdfimages"}) needTool(tool);
  TempFolder folder;
  cDIBSection bitmap;
  ASSERT_TRUE(bitmap.Create(400, 240));
  std::uint8_t* bits = bitmap.DIBSectionBitsPtr();
  for (std::int32_t row = 0; row < bitmap.Height(); ++row) {
    for (std::int32_t col = 0; col < bitmap.Width(); ++col) {
      // Rows are BytesPerScanLine apart, which may be more than 3 * width, so every row starts
      // from its own offset.
      std::uint8_t* px = bits + row * bitmap.BytesPerScanLine() + col * 3;
      // Column and row values above 255 wrap, giving a gradient that repeats across the 400
      // columns.
      px[0] = static_cast<std::uint8_t>(col);        // blue
      px[1] = static_cast<std::uint8_t>(row);        // green
      px[2] = static_cast<std::uint8_t>(col ^ row);  // red
    }
  }
  const auto jpeg = folder / "tmp.jpg";
  ASSERT_TRUE(mIntelJPEGLibrary::SaveJpegFile(bitmap, jpeg, 98));

  RecordingNotifier n;
  rkvPDF pdf(n, {}, fixedTime);
  const auto file = folder / "Graphique_Mensuel_1234.pdf";
  prepare(pdf, file);
  pdf.PDFFormatPage(std::int32_t{0});
  pdf.PDFOrientation(0);
  pdf.PDFSetUnit(0);
  pdf.PDFBeginDoc();
  // On the landscape A4 page this is 842 - 11 = 831 points wide and 595 - 110 = 485 high.
  double w = pdf.PDFGetPageWidth() - 11, h = pdf.PDFGetPageHeight() - 110;
  pdf.PDFImage(jpeg.string(), 5, 80, w, h, "");
  pdf.PDFEndPage();
  ASSERT_TRUE(pdf.PDFEndDoc());
  EXPECT_TRUE(n.messages.empty());
  const std::string bytes = readFile(file);
  // The image's bottom edge is 595 - 80 - 485 = 30 points from the bottom of the page: the top
  // offset of 80 is measured down, PDF coordinates go up.
  EXPECT_NE(bytes.find("831.00 0 0 485.00 5.00 30.00 cm /ImgJPEG1 Do Q"), std::string::npos);
  EXPECT_NE(bytes.find("/Width 400\r\n/Height 240\r\n/ColorSpace /DeviceRGB\r\n"), std::string::npos);
  const CommandResult check = run("qpdf --check " + quoted(file));
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_EQ(check.output.find("WARNING"), std::string::npos) << check.output;
  ASSERT_EQ(run("pdfimages -j " + quoted(file) + " " + quoted(folder / "x")).status, 0);
  // The JPEG extracted from the PDF must equal the saved file byte for byte, so the writer
  // embedded it without decoding or re-encoding.
  EXPECT_EQ(readFile(folder / "x-000.jpg"), readFile(jpeg));
}

}  // namespace
}  // namespace tarn
