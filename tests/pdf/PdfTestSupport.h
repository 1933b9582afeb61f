#pragma once
// Helpers of the PDF writer tests: a notifier that records, a fixed clock, a
// temporary folder, file reading and running the PDF tools.

#include "pdf/rkvPDF.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/Command.h"
#include "support/RecordingNotifier.h"
#include "support/TempDir.h"
#include "support/FileBytes.h"

namespace tarn::pdftest {

using testing::RecordingNotifier;

inline PdfDateTime fixedTime() { return PdfDateTime{2024, 3, 7, 9, 5, 2}; }

inline std::filesystem::path fontsFolder() { return std::filesystem::path(TARN_SOURCE_DIR) / "data" / "Fonts"; }
inline std::filesystem::path fixture(const std::string& name) {
  return std::filesystem::path(TARN_FIXTURES_DIR) / "pdf" / name;
}

class TempFolder : public testing::TempDir {
 public:
  TempFolder() : TempDir("tarn-pdf") {}
};

inline std::string readFile(const std::filesystem::path& file) {
  return ::tarn::testing::FileBytes(file);
}

inline void writeFile(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary);
  out << bytes;
}

// A PDF tool's run: its output and errors together.
using testing::CommandResult;
inline CommandResult run(const std::string& command) { return testing::RunCommand(command); }
inline std::string quoted(const std::filesystem::path& p) { return testing::Quoted(p); }

// A writer set up like the reports: fonts from data/Fonts, points, the fixed clock.
// `fonts`: the font metrics' folder, the checkout's own unless told.
inline void prepare(rkvPDF& pdf, const std::filesystem::path& file,
                    const std::filesystem::path& fonts = fontsFolder()) {
  pdf.PDFLoadAfm(fonts.string());
  pdf.PDFFileName(file.string());
}

}  // namespace tarn::pdftest
