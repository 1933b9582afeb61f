/*
 * Builds the texts, proposed file name, remembered folder and single page of the monthly chart's
 * PDF. MonthChartPdfTexts and ChartPdfProposal take the month name from MonthName. ChartPdfFolder
 * chooses where the file is proposed, and ChartPdfFolderSetting turns the chosen file back into
 * the folder to store. WriteMonthChartPdf sets up the writer, draws three heading cells, then
 * places the JPEG in the rectangle ChartImageRect derives.
 */
#include "monthly/MonthChartPdf.h"

#include "common/HistoryFile.h"  // kMonthNames
#include "common/Numbers.h"
#include "monthly/MonthChart.h"
#include "monthly/MonthSettings.h"
#include "pdf/rkvPDF.h"

namespace tarn {

namespace {

// A month outside 1..12 gives an empty name, so the title, heading and proposed file name then
// carry no month.
std::string MonthName(int month) {
  if (month < 1 || month > 12) return {};
  return kMonthNames[static_cast<std::size_t>(month - 1)];
}

}  // namespace

MonthChartPdfText MonthChartPdfTexts(int month, const std::string& year, const std::string& hotel) {
  const std::string name = MonthName(month);
  MonthChartPdfText text;
  text.title = "PDF Graphique_Mensuel " + name;
  text.heading1 = "HOTEL:" + hotel;
  text.heading2 = "Statistique du mois de " + name + " " + year;
  text.heading3 = "Température de production ";
  return text;
}

std::filesystem::path ChartPdfFolder(const std::string& folderGraph,
                                     const std::filesystem::path& home) {
  const std::string trimmed = TrimBlanks(folderGraph);
  // A setting of blanks only counts as empty and falls back to the home folder.
  if (trimmed.empty()) return home;
  return std::filesystem::path(folderGraph);
}

std::filesystem::path ChartPdfProposal(const std::filesystem::path& folder,
                                       std::int32_t controllerNumber, int month,
                                       const std::string& hotel) {
  const std::string name = "Graphique_Mensuel_" + std::to_string(controllerNumber) + "_" +
                           MonthName(month) + "_" + FileNamePart(hotel) + ".pdf";
  return folder / name;
}

std::string ChartPdfFolderSetting(const std::filesystem::path& current) {
  const std::filesystem::path folder = current.parent_path();
  // A bare file name has no parent, so nothing is stored for it.
  if (folder.empty()) return {};
  std::string text = TrimBlanks(folder.string());
  if (text.empty()) return {};
  // The slash is added once, so "/home/u/pdf" is stored as "/home/u/pdf/".
  if (text.back() != '/') text += '/';
  return text;
}

PdfRect ChartImageRect(double pageWidth, double pageHeight) {
  // For a page of 842 by 595 points this gives an 831 by 485 picture at (5, 80), starting below
  // the last heading at 65.
  return {5, 80, pageWidth - 11, pageHeight - 110};
}

bool WriteMonthChartPdf(PdfNotifier& notifier, const std::filesystem::path& programFolder,
                        const MonthChartPdfText& text, const std::filesystem::path& jpegFile,
                        const std::filesystem::path& pdfFile) {
  rkvPDF pdf(notifier, programFolder);
  pdf.PDFTitle(text.title);
  pdf.PDFFileName(pdfFile.string());
  pdf.PDFLoadAfm((programFolder / "Fonts").string());
  pdf.PDFSetLayoutMode(3);                // no page layout
  pdf.PDFFormatPage(std::int32_t{0});     // A4
  pdf.PDFOrientation(0);                  // landscape
  pdf.PDFSetUnit(0);                      // points
  pdf.PDFView(true);
  pdf.PDFBeginDoc();
  pdf.PDFSetFont(0, 15, 2);               // Helvetica bold
  pdf.PDFSetTextColor(std::int32_t{0xFF0000});  // blue
  pdf.PDFSetAlignement(0);                // centred
  pdf.PDFSetBorder(0);
  pdf.PDFSetFill(false);
  // Headings sit at 5, 30 and 65 points down, all above the picture's top at 80.
  pdf.PDFCell(text.heading1, 30, 5, pdf.PDFGetPageWidth() - 1, 10, "");
  pdf.PDFCell(text.heading2, 30, 30, pdf.PDFGetPageWidth() - 1, 10, "");
  pdf.PDFSetAlignement(1);                // left
  pdf.PDFCell(text.heading3, 5, 65, pdf.PDFGetPageWidth() - 1, 10, "");
  // A picture the writer refuses (it says why) leaves no page without its chart.
  if (pdf.PDFImageWidth(jpegFile.string()) <= 0) return false;
  const PdfRect r = ChartImageRect(pdf.PDFGetPageWidth(), pdf.PDFGetPageHeight());
  double w = r.w;
  double h = r.h;
  pdf.PDFImage(jpegFile.string(), r.x, r.y, w, h, "");
  pdf.PDFEndPage();
  // The document's result decides the return once the picture's page is closed.
  return pdf.PDFEndDoc();
}

}  // namespace tarn
