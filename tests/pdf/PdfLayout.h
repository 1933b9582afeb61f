#pragma once
// Checks of the file layout that hold for every document the writer makes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace tarn::pdftest {

// The header, the cross-reference table (20-byte entries, each at its object's
// header line), startxref at "xref" and the end of the file.
inline void expectSoundLayout(const std::string& pdf) {
  ASSERT_GE(pdf.size(), 30u);
  EXPECT_EQ(pdf.substr(0, 10), "%PDF-1.3\r\n");
  EXPECT_EQ(pdf.substr(10, 9), "1 0 obj\r\n");
  ASSERT_TRUE(pdf.ends_with("\r\n\r\n%%EOF\r\n")) << pdf.substr(pdf.size() - 20);
  const auto sx = pdf.rfind("startxref\r\n");
  ASSERT_NE(sx, std::string::npos);
  const long long xref = std::atoll(pdf.c_str() + sx + 11);
  ASSERT_GT(xref, 0);
  ASSERT_EQ(pdf.compare(static_cast<std::size_t>(xref), 6, "xref\r\n"), 0);
  std::size_t pos = static_cast<std::size_t>(xref) + 6;
  ASSERT_EQ(pdf.compare(pos, 2, "0 "), 0);
  const int count = std::atoi(pdf.c_str() + pos + 2);
  pos = pdf.find("\r\n", pos) + 2;
  ASSERT_EQ(pdf.substr(pos, 20), "0000000000 65535 f\r\n");
  for (int n = 1; n < count; ++n) {
    const std::string entry = pdf.substr(pos + 20 * static_cast<std::size_t>(n), 20);
    ASSERT_EQ(entry.size(), 20u);
    EXPECT_EQ(entry.substr(10), " 00000 n\r\n") << "entry " << n;
    const long long offset = std::atoll(entry.substr(0, 10).c_str());
    const std::string header = std::to_string(n) + " 0 obj\r\n";
    EXPECT_EQ(pdf.compare(static_cast<std::size_t>(offset), header.size(), header), 0)
        << "object " << n << " at " << offset;
    EXPECT_TRUE(offset == 10 || pdf.compare(static_cast<std::size_t>(offset) - 2, 2, "\r\n") == 0);
  }
  EXPECT_EQ(pdf.compare(pos + 20 * static_cast<std::size_t>(count), 9, "trailer\r\n"), 0);
}

}  // namespace tarn::pdftest
