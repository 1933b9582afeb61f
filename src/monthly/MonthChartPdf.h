#pragma once
// The monthly chart's one-page PDF: the proposed file name, the remembered
// folder, the headings and the page written around the chart's JPEG picture.
// Qt-free.

#include <cstdint>
#include <filesystem>
#include <string>

namespace tarn {

class PdfNotifier;

struct MonthChartPdfText {
  std::string title;     // "PDF Graphique_Mensuel " + month name
  std::string heading1;  // "HOTEL:" + hotel name
  std::string heading2;  // "Statistique du mois de " + month name + " " + year
  std::string heading3;  // "Température de production "
};

// The texts of the chart of `month` (1..12) and `year` for that hotel.
MonthChartPdfText MonthChartPdfTexts(int month, const std::string& year, const std::string& hotel);

// The folder the PDF is proposed in: the setting FolderGraph, or the home
// folder when it is empty (blanks only).
std::filesystem::path ChartPdfFolder(const std::string& folderGraph,
                                     const std::filesystem::path& home);

// folder / ("Graphique_Mensuel_" + number + "_" + month name + "_" + hotel + ".pdf").
// "/" and control characters of the hotel name become "_", so the typed name
// can only name a file in that folder.
std::filesystem::path ChartPdfProposal(const std::filesystem::path& folder,
                                       std::int32_t controllerNumber, int month,
                                       const std::string& hotel);

// What is stored as FolderGraph for the file `current`: its folder with a
// final "/"; empty when it has none (nothing is stored then).
std::string ChartPdfFolderSetting(const std::filesystem::path& current);

// Where the picture lies on a page of width w and height h (points).
struct PdfRect {
  double x = 0, y = 0, w = 0, h = 0;
};
PdfRect ChartImageRect(double pageWidth, double pageHeight);

// Writes the landscape A4 page (three headings in Helvetica bold 15, blue, and
// the picture) to pdfFile. True when the file is complete and in place; false
// after a failure the writer has reported through notifier (a picture it
// refuses, a file it cannot make or write): no file is left then, and an older
// file of that name is untouched. Failures the writer raises (PdfError) pass to
// the caller, with the same guarantee.
bool WriteMonthChartPdf(PdfNotifier& notifier, const std::filesystem::path& programFolder,
                        const MonthChartPdfText& text, const std::filesystem::path& jpegFile,
                        const std::filesystem::path& pdfFile);

}  // namespace tarn
