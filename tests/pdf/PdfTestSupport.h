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

#include "support/RecordingNotifier.h"
#include "support/TempDir.h"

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
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary);
  out << bytes;
}

struct CommandResult {
  int status = -1;
  std::string output;  // stdout and stderr together
};

inline CommandResult run(const std::string& command) {
  CommandResult r;
  std::FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  std::size_t n = 0;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
  r.status = ::pclose(p);
  return r;
}

inline std::string quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

// A writer set up like the reports: fonts from data/Fonts, points, the fixed clock.
inline void prepare(rkvPDF& pdf, const std::filesystem::path& file) {
  pdf.PDFLoadAfm(fontsFolder().string());
  pdf.PDFFileName(file.string());
}

}  // namespace tarn::pdftest
