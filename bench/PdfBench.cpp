// The PDF writer against libharu on the same 100-page document of text cells and
// lines (pages per second, file sizes, the ratio), both written as the same
// durable file (temporary, fsync, rename, fsync of the folder), and the monthly
// report's page: one table of 31 rows of 16 cells.

#include "pdf/rkvPDF.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>

#ifdef TARN_HAVE_HPDF
#include <hpdf.h>

#include <cstdlib>
#include <string_view>

#include "common/AtomicFile.h"
#endif

namespace {

// Each 100-page document has 40 rows of 5 cells a page, so 200 cells a page and 20,000 in all. The
// grid is 500 points wide from x = 40, and its rows are 17 points high from y = 60, so the last
// row ends at 60 + 40 × 17 = 740.
constexpr int kPages = 100;
constexpr int kRows = 40;     // rows of cells per page
constexpr int kColumns = 5;   // cells per row
constexpr double kLeft = 40;  // points
constexpr double kTop = 60;
constexpr double kCellW = 100;
constexpr double kCellH = 17;

// Messages go to stderr, and askRetry always answers false, so nothing waits for an answer during
// a timed run.
struct Quiet : tarn::PdfNotifier {
  void showMessage(const tarn::PdfMessage& m) override { std::cerr << m.title << ": " << m.text << "\n"; }
  bool askRetry(const tarn::PdfMessage&) override { return false; }
};

std::filesystem::path fontsFolder() { return std::filesystem::path(TARN_SOURCE_DIR) / "data" / "Fonts"; }
// Both writers use a fixed name in the system temporary folder, and each benchmark removes its
// file after its loop.
std::filesystem::path outFile(const char* name) { return std::filesystem::temp_directory_path() / name; }

// For page 3, row 7 and column 2 this gives "P3 l7 c2 12.5 °C", with the degree sign in UTF-8 (C2
// B0). writeHaru builds the same text with the single Windows-1252 byte B0, to match its
// WinAnsiEncoding font.
std::string cellText(int page, int row, int column) {
  return "P" + std::to_string(page) + " l" + std::to_string(row) + " c" + std::to_string(column) + " 12.5 \xC2\xB0" "C";
}

// Written by each 100-page benchmark after its loop under the keys "rkvPDF" and "libharu", and
// read by RatioReporter::Finalize.
std::map<std::string, double> g_fileSize;

void writeRkv(const std::filesystem::path& file) {
  Quiet quiet;
  // The clock lambda returns a fixed date, so every iteration writes the same creation stamp.
  tarn::rkvPDF pdf(quiet, {}, [] { return tarn::PdfDateTime{2024, 3, 7, 9, 5, 2}; });
  pdf.PDFLoadAfm(fontsFolder().string());
  pdf.PDFFileName(file.string());
  pdf.PDFSetUnit(0);
  pdf.PDFBeginDoc();
  for (int page = 1; page <= kPages; ++page) {
    // The first page comes from PDFBeginDoc, and later pages are opened with PDFNewPage; each page
    // is closed by PDFEndPage.
    if (page > 1) pdf.PDFNewPage();
    pdf.PDFSetFont(0, 10, 0);
    pdf.PDFSetAlignement(0);
    for (int row = 0; row < kRows; ++row) {
      for (int column = 0; column < kColumns; ++column) {
        pdf.PDFSetBorder(1);
        pdf.PDFCell(cellText(page, row, column), kLeft + column * kCellW, kTop + row * kCellH, kCellW, kCellH, "");
      }
      // The rule lies 1 point below the bottom edge of the row: for row 0 that is 60 + 17 + 1 =
      // 78, and it runs 5 × 100 = 500 points wide.
      pdf.PDFDrawLineHor(kLeft, kTop + (row + 1) * kCellH + 1, kColumns * kCellW);
    }
    pdf.PDFEndPage();
  }
  // Aborting here keeps a failed document from being timed as a finished one.
  if (!pdf.PDFEndDoc()) std::abort();
}

void BM_rkvPDF_100Pages(benchmark::State& state) {
  const auto file = outFile("tarn-bench-rkvpdf.pdf");
  for (auto _ : state) writeRkv(file);
  // With kIsIterationInvariantRate the 100 is multiplied by the iteration count and divided by the
  // elapsed time, which gives pages per second.
  state.counters["pages_per_s"] = benchmark::Counter(kPages, benchmark::Counter::kIsIterationInvariantRate);
  // The size is that of the last iteration's file, read before the file is removed.
  g_fileSize["rkvPDF"] = static_cast<double>(std::filesystem::file_size(file));
  state.counters["file_bytes"] = g_fileSize["rkvPDF"];
  std::filesystem::remove(file);
}
BENCHMARK(BM_rkvPDF_100Pages)->Unit(benchmark::kMillisecond);

#ifdef TARN_HAVE_HPDF
// Any libharu error ends the process, so writeHaru checks no return statuses of its own.
void onHpdfError(HPDF_STATUS error, HPDF_STATUS detail, void*) {
  std::cerr << "libharu error " << error << " " << detail << "\n";
  std::abort();
}

void writeHaru(const std::filesystem::path& file) {
  HPDF_Doc pdf = HPDF_New(onHpdfError, nullptr);
  HPDF_SetCompressionMode(pdf, HPDF_COMP_NONE);  // as rkvPDF: streams written as they are
  // The standard Helvetica font with WinAnsiEncoding, so the B0 byte in the cell text is drawn as
  // the degree sign.
  HPDF_Font font = HPDF_GetFont(pdf, "Helvetica", "WinAnsiEncoding");
  for (int page = 1; page <= kPages; ++page) {
    HPDF_Page p = HPDF_AddPage(pdf);
    HPDF_Page_SetSize(p, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
    // libharu measures y upward from the bottom, so top-based positions are subtracted from the
    // page height. On A4 (842 points high), row 0 has y = 842 − 60 = 782, and its rectangle starts
    // at 782 − 17 = 765.
    const double height = HPDF_Page_GetHeight(p);
    HPDF_Page_SetLineWidth(p, 0.567);
    for (int row = 0; row < kRows; ++row) {
      const double y = height - (kTop + row * kCellH);
      for (int column = 0; column < kColumns; ++column) {
        const double x = kLeft + column * kCellW;
        HPDF_Page_Rectangle(p, static_cast<HPDF_REAL>(x), static_cast<HPDF_REAL>(y - kCellH),
                            static_cast<HPDF_REAL>(kCellW), static_cast<HPDF_REAL>(kCellH));
        HPDF_Page_Stroke(p);
        // the same Windows-1252 text, centred like the cells
        const std::string text = "P" + std::to_string(page) + " l" + std::to_string(row) + " c" +
                                 std::to_string(column) + " 12.5 \xB0" "C";
        HPDF_Page_SetFontAndSize(p, font, 10);
        // The text is centred by hand: x + (100 − tw) / 2. The baseline sits 3 points below the
        // vertical middle of the cell.
        const double tw = HPDF_Page_TextWidth(p, text.c_str());
        HPDF_Page_BeginText(p);
        HPDF_Page_TextOut(p, static_cast<HPDF_REAL>(x + (kCellW - tw) / 2), static_cast<HPDF_REAL>(y - kCellH / 2 - 3),
                          text.c_str());
        HPDF_Page_EndText(p);
      }
      // This is the same rule as in writeRkv, mirrored into libharu's upward y axis.
      const double ly = height - (kTop + (row + 1) * kCellH + 1);
      HPDF_Page_MoveTo(p, static_cast<HPDF_REAL>(kLeft), static_cast<HPDF_REAL>(ly));
      HPDF_Page_LineTo(p, static_cast<HPDF_REAL>(kLeft + kColumns * kCellW), static_cast<HPDF_REAL>(ly));
      HPDF_Page_Stroke(p);
    }
  }
  // The same durable file as rkvPDF writes: a temporary beside the target,
  // fsync, rename, fsync of the folder; so the ratio measures the writers.
  HPDF_SaveToStream(pdf);
  // ResetStream rewinds the saved document, so the reads below start at its first byte.
  HPDF_ResetStream(pdf);
  tarn::AtomicFile out(file);
  if (!out.open()) std::abort();
  // Each ReadFromStream call copies up to 64 KiB and stores the number of bytes it copied in size.
  std::string chunk(64 * 1024, '\0');
  for (;;) {
    HPDF_UINT32 size = static_cast<HPDF_UINT32>(chunk.size());
    const HPDF_STATUS status = HPDF_ReadFromStream(pdf, reinterpret_cast<HPDF_BYTE*>(chunk.data()), &size);
    // The bytes are written before the status is checked, because the final read that reports the
    // end can still deliver bytes.
    if (size > 0 && !out.write(std::string_view(chunk.data(), size))) std::abort();
    if (status != HPDF_OK) break;  // HPDF_STREAM_EOF once all is read
  }
  if (!out.commit()) std::abort();
  // The document is freed only after commit, once every byte has been read out of its stream.
  HPDF_Free(pdf);
}

void BM_libharu_100Pages(benchmark::State& state) {
  const auto file = outFile("tarn-bench-libharu.pdf");
  for (auto _ : state) writeHaru(file);
  state.counters["pages_per_s"] = benchmark::Counter(kPages, benchmark::Counter::kIsIterationInvariantRate);
  g_fileSize["libharu"] = static_cast<double>(std::filesystem::file_size(file));
  state.counters["file_bytes"] = g_fileSize["libharu"];
  std::filesystem::remove(file);
}
BENCHMARK(BM_libharu_100Pages)->Unit(benchmark::kMillisecond);
#endif

// The monthly statistics page: a title, one header row and 31 day rows of 16
// cells, landscape A4 in points.
void BM_rkvPDF_MonthlyTable(benchmark::State& state) {
  const auto file = outFile("tarn-bench-month.pdf");
  for (auto _ : state) {
    Quiet quiet;
    // The monthly page is built anew in every iteration, with the same fixed date as the 100-page
    // document.
    tarn::rkvPDF pdf(quiet, {}, [] { return tarn::PdfDateTime{2024, 3, 7, 9, 5, 2}; });
    pdf.PDFTitle("Velmor_Mensuel_1234_2024_3");
    pdf.PDFFileName(file.string());
    pdf.PDFLoadAfm(fontsFolder().string());
    pdf.PDFSetLayoutMode(3);
    pdf.PDFFormatPage(std::int32_t{0});
    pdf.PDFOrientation(0);
    pdf.PDFSetUnit(0);
    pdf.PDFBeginDoc();
    pdf.PDFSetFont(0, 15, 2);
    pdf.PDFSetTextColor(std::int32_t{0xFF0000});
    pdf.PDFSetAlignement(0);
    // The title cell is 831 points wide, starting 5 points in, across the landscape page.
    pdf.PDFCell("Relev\xC3\xA9 mensuel Tarn Control 1234 - mars 2024", 5, 10, 831, 20, "");
    pdf.PDFSetTextColor(std::int32_t{0});
    // Row 0 is the header, and rows 1 to 31 are the days. The header uses size 10 with style 2,
    // and the day rows use size 5 with style 0.
    for (int row = 0; row <= 31; ++row) {
      pdf.PDFSetFont(0, row == 0 ? 10 : 5, row == 0 ? 2 : 0);
      for (int column = 0; column < 16; ++column) {
        pdf.PDFSetBorder(1);
        // A cell gets colour 255 when row + column is a multiple of 7, for example row 3 and
        // column 4; every other cell gets 0.
        pdf.PDFSetTextColor(std::int32_t{(row + column) % 7 == 0 ? 255 : 0});
        const std::string text = row == 0 ? (column == 0 ? "Jour" : "Min S" + std::to_string(column))
                                          : (column == 0 ? std::to_string(row) : std::to_string(40 + (row * column) % 37) + ".5");
        // The 16 columns are 52 points wide and end at 5 + 16 × 52 = 837. Row 31 starts at 40 + 31
        // × 16 = 536.
        pdf.PDFCell(text, 5 + column * 52, 40 + row * 16, 52, 16, "");
      }
    }
    pdf.PDFEndPage();
    if (!pdf.PDFEndDoc()) std::abort();
  }
  std::filesystem::remove(file);
}
BENCHMARK(BM_rkvPDF_MonthlyTable)->Unit(benchmark::kMillisecond);

// Prints the comparison once both 100-page runs are in.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      // Aggregate runs (mean, median and so on) and runs with zero iterations are skipped, which
      // also avoids a division by zero.
      if (r.run_type != Run::RT_Iteration || r.iterations == 0) continue;
      // CPU time (the process's, the kernel's file writes included): steadier than
      // the wall clock on a shared machine.
      const double seconds = r.cpu_accumulated_time / static_cast<double>(r.iterations);
      // The rate is 100 divided by the CPU seconds per iteration: 0.05 s gives 2,000 pages/s. It
      // is stored for every benchmark, but only the two 100-page entries are read.
      rate_[r.benchmark_name()] = kPages / seconds;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto rkv = rate_.find("BM_rkvPDF_100Pages");
    const auto haru = rate_.find("BM_libharu_100Pages");
    // Nothing is printed when the rkvPDF run is missing, for example when a filter left it out.
    if (rkv == rate_.end()) return;
    std::printf("\npages per CPU second and file sizes of the 100-page document\n");
    std::printf("rkvPDF:  %.0f pages/s, %.0f bytes\n", rkv->second, g_fileSize["rkvPDF"]);
    if (haru == rate_.end()) {
      std::printf("libharu: not built (libhpdf-dev is missing)\n");
      return;
    }
    std::printf("libharu: %.0f pages/s, %.0f bytes\n", haru->second, g_fileSize["libharu"]);
    std::printf("rkvPDF / libharu pages per second: %.2f\n", rkv->second / haru->second);
  }

 private:
  // The rate in pages per CPU second, keyed by benchmark name.
  std::map<std::string, double> rate_;
};

}  // namespace

// The benchmarks run through RatioReporter, so the comparison is printed after the console output.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
