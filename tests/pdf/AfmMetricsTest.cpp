/*
 * Tests reading AFM font metrics into a width table indexed by character code. Glyph names are
 * mapped through the Windows-1252 code page to fill that table. Malformed text either throws
 * PdfError or is read without harm to the widths of well-formed entries. File names count as AFM
 * only when they end in ".afm", in any case. parseAfm works on text already in memory, with a name
 * for its messages, while readAfmFile reads a path and must reflect the file as it is at each
 * call.
 */
#include "pdf/AfmMetrics.h"

#include "PdfTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/TempDir.h"

namespace tarn {
namespace {

using pdftest::fontsFolder;

TEST(AfmMetrics, WidthsFollowTheWindows1252GlyphNames) {
  // fontsFolder comes from PdfTestSupport and holds the standard Helvetica metric files used here.
  const FontMetrics m = readAfmFile(fontsFolder() / "Helvetica.afm");
  EXPECT_EQ(m.widths[' '], 278);
  EXPECT_EQ(m.widths['0'], 556);
  EXPECT_EQ(m.widths['-'], 333);
  EXPECT_EQ(m.widths[0xE9], 556);   // é measured as eacute, not as the StandardEncoding code 233
  EXPECT_EQ(m.widths[0xC9], 667);   // É
  EXPECT_EQ(m.widths['\''], 191);   // quotesingle, where StandardEncoding has quoteright
  EXPECT_EQ(m.widths[0x92], 222);   // ’ quoteright
  EXPECT_EQ(m.widths[0x80], 556);   // Euro
  EXPECT_EQ(m.widths[0xB0], 400);   // degree
  EXPECT_EQ(m.widths[0x81], 0);     // undefined in the code page
  EXPECT_EQ(m.widths['\n'], 0);
  // A second font checks that widths come from the file read, not from a table shared between
  // fonts.
  const FontMetrics bold = readAfmFile(fontsFolder() / "Helvetica-Bold.afm");
  EXPECT_EQ(bold.widths['A'], 722);
}

TEST(AfmMetrics, MalformedFilesAreRefusedOrReadWithinBounds) {
  // The header declares three entries, yet the cases below pass with other counts. The declared
  // count therefore does not decide what is read; StartCharMetrics and EndCharMetrics do.
  const std::string head = "StartFontMetrics 4.1\nFontName X\nStartCharMetrics 3\n";
  struct Case {
    const char* what;
    std::string text;
    bool refused;
    int spaceWidth;
  };
  // Each refused case must throw PdfError; each other case must still yield the given width for
  // the space. For example, in "codes out of range" the entries 999 and -5 are dropped and the
  // space reads 300.
  const Case cases[] = {
      {"empty lines and CR LF", head + "\r\n\nC 32 ; WX 250 ; N space ;\r\n\r\nEndCharMetrics\r\n", false, 250},
      {"codes out of range", head + "C 999 ; WX 1 ; N foo ;\nC -5 ; WX 2 ;\nC 32 ; WX 300 ; N space ;\nEndCharMetrics\n",
       false, 300},
      {"broken fields", head + "C ; WX ; N ;\n;;;\nWX abc\nC 32 ; WX 310 ; N space ;\nEndCharMetrics\n", false, 310},
      {"a first unencoded glyph does not end the list",
       head + "C -1 ; WX 500 ; N eacute ;\nC 32 ; WX 320 ; N space ;\nEndCharMetrics\n", false, 320},
      {"no names: the codes", head + "C 32 ; WX 330 ;\nEndCharMetrics\n", false, 330},
      {"no EndCharMetrics", head + "C 32 ; WX 278 ; N space ;\n", true, 0},
      {"no StartCharMetrics", "StartFontMetrics 4.1\nC 32 ; WX 278 ; N space ;\nEndCharMetrics\n", true, 0},
      {"empty file", "", true, 0},
  };
  for (const auto& c : cases) {
    // Tags any failure with the case's name, since all cases share the same two checks.
    SCOPED_TRACE(c.what);
    if (c.refused) {
      EXPECT_THROW(parseAfm(c.text, "X.afm"), PdfError);
    } else {
      // The name passed to parseAfm only labels errors; the widths depend on the text alone.
      EXPECT_EQ(parseAfm(c.text, "X.afm").widths[' '], c.spaceWidth);
    }
  }
}

TEST(AfmMetrics, OnlyFileNamesEndingInAfmAnyCase) {
  EXPECT_TRUE(isAfmFileName("X.AFM"));
  EXPECT_TRUE(isAfmFileName("Helvetica.afm"));
  EXPECT_TRUE(isAfmFileName("a.Afm"));
  EXPECT_FALSE(isAfmFileName("MustRead.html"));
  EXPECT_FALSE(isAfmFileName("notes.afm.txt"));  // ".afm" inside the name is not the extension
  EXPECT_FALSE(isAfmFileName("afm"));
}

TEST(AfmMetrics, MissingFileIsAClearError) {
  try {
    readAfmFile(fontsFolder() / "Nothing.afm");
    FAIL() << "no error";
  } catch (const PdfError& e) {
    // The error text must name the missing file so the reader knows which font is absent.
    EXPECT_NE(std::string(e.what()).find("Nothing.afm"), std::string::npos);
  }
}

// The widths follow the file: a rewrite in place (same size), a file put in
// its place, and a file taken away are all seen.
TEST(AfmMetrics, WidthsFollowTheFile) {
  namespace fs = std::filesystem;
  const ::tarn::testing::TempDir temp("tarn-afm-cache");
  const fs::path& folder = temp.path();
  const fs::path file = folder / "X.afm";
  // The temporary ofstream is flushed and closed at the end of the full expression, so the file is
  // complete before the next read.
  auto write = [](const fs::path& to, int width) {
    std::ofstream(to, std::ios::binary) << "StartFontMetrics 4.1\nStartCharMetrics 1\nC 32 ; WX " << width
                                        << " ; N space ;\nEndCharMetrics\n";
  };
  write(file, 250);
  EXPECT_EQ(readAfmFile(file).widths[' '], 250);
  // A second read of the unchanged file must give the same width as the first.
  EXPECT_EQ(readAfmFile(file).widths[' '], 250);
  const auto stamp = fs::last_write_time(file);
  // 260 has as many digits as 250, so the file keeps its size and only its content and time
  // differ.
  write(file, 260);
  fs::last_write_time(file, stamp + std::chrono::seconds(2));  // whatever the clock's grain
  EXPECT_EQ(readAfmFile(file).widths[' '], 260);
  write(folder / "new.afm", 270);
  // The renamed file is a different file at the same name, and its time is set to the very value
  // of the in-place rewrite. A change can therefore not be told from the time alone.
  fs::rename(folder / "new.afm", file);
  fs::last_write_time(file, stamp + std::chrono::seconds(2));
  EXPECT_EQ(readAfmFile(file).widths[' '], 270);
  fs::remove(file);
  // Once the file is gone, the read throws rather than returning the widths seen before.
  EXPECT_THROW(readAfmFile(file), PdfError);
}

}  // namespace
}  // namespace tarn
