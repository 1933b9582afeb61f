/*
 * Tests two JPEG readers: readJpegHeader, which returns a verdict with the width, height, colour
 * space, bit depth and JFIF units, and jpegStreamComplete, which says whether a byte string holds
 * a whole stream from SOI to its EOI. The three fixture files give real inputs, and build, sof and
 * app0 assemble small files byte by byte so that each rule can be broken on its own. The size rule
 * is judged before the segment structure: a file shorter than 250 bytes is TooSmall even when its
 * segment lengths no longer fit.
 */
#include "pdf/JpegHeader.h"

#include "PdfTestSupport.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

using Bytes = std::vector<std::uint8_t>;
using V = JpegHeader::Verdict;

// Loads a fixture from the pdf fixtures folder as raw bytes, with no text conversion.
Bytes load(const std::string& name) {
  const std::string s = pdftest::readFile(pdftest::fixture(name));
  return Bytes(s.begin(), s.end());
}

// A hand-made JPEG: SOI, the given segments, padding inside a comment so the
// file reaches the minimum size, SOS and EOI.
Bytes build(const Bytes& segments, bool withScan = true) {
  Bytes b = {0xFF, 0xD8};
  b.insert(b.end(), segments.begin(), segments.end());
  // The COM length counts its own two length bytes, so the whole segment is 2 + 256 = 258 bytes;
  // this alone lifts build({}) to 274 bytes, above the 250-byte minimum.
  Bytes comment = {0xFF, 0xFE, 0x01, 0x00};  // COM, 256 bytes after the marker
  comment.resize(4 + 254, 'x');
  b.insert(b.end(), comment.begin(), comment.end());
  if (withScan) {
    // The scan header is followed by two bytes of coded data, so the EOI is not glued to the SOS
    // segment.
    const Bytes sos = {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00, 0x12, 0x34};
    b.insert(b.end(), sos.begin(), sos.end());
  }
  b.push_back(0xFF);
  b.push_back(0xD9);
  return b;
}

// The length byte is 8 + 3 per component, for example 17 for sof(3), which makes the whole segment
// 19 bytes; a different marker byte turns the same body into another segment type.
Bytes sof(std::uint8_t components, std::uint8_t marker = 0xC0) {
  // 48 lines of 64 samples
  Bytes s = {0xFF, marker, 0x00, static_cast<std::uint8_t>(8 + 3 * components), 0x08, 0x00, 0x30, 0x00, 0x40,
             components};
  // Each component gets the id c + 1, sampling factors 0x11 and table 0.
  for (int c = 0; c < components; ++c) s.insert(s.end(), {static_cast<std::uint8_t>(c + 1), 0x11, 0x00});
  return s;
}

// The length 0x10 is 16: two length bytes, five identifier bytes and nine bytes of version, units,
// densities and thumbnail size.
Bytes app0(const char* id, std::uint8_t units) {
  Bytes s = {0xFF, 0xE0, 0x00, 0x10};
  // Five bytes are copied, so a four-letter id such as "JFIF" brings its terminating zero with it
  // and must be at least four characters long.
  for (int i = 0; i < 5; ++i) s.push_back(static_cast<std::uint8_t>(id[i]));
  s.insert(s.end(), {0x01, 0x01, units, 0x00, 0x48, 0x00, 0x48, 0x00, 0x00});
  return s;
}

TEST(JpegHeader, ReadsSizeAndColourSpaceOfRealFiles) {
  struct Case {
    const char* file;
    int width, height;
    const char* space;
  };
  const Case cases[] = {{"rgb64x48.jpg", 64, 48, "DeviceRGB"},
                        {"gray80x60.jpg", 80, 60, "DeviceGray"},
                        {"cmyk32x24.jpg", 32, 24, "DeviceCMYK"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const JpegHeader h = readJpegHeader(load(c.file));
    // ASSERT rather than EXPECT: the field values mean nothing unless the verdict is Ok.
    ASSERT_EQ(h.verdict, V::Ok);
    EXPECT_EQ(h.width, c.width);
    EXPECT_EQ(h.height, c.height);
    EXPECT_EQ(h.colourSpace, c.space);
    EXPECT_EQ(h.bitsPerComponent, 8);
  }
}

TEST(JpegHeader, MalformedFilesAreRefused) {
  const Bytes good = build(sof(3));
  ASSERT_EQ(readJpegHeader(good).verdict, V::Ok);

  Bytes truncated = load("rgb64x48.jpg");
  // Halving the real file drops its EOI, the first way to cut it.
  truncated.resize(truncated.size() / 2);
  Bytes truncatedWithEoi = truncated;  // cut inside a segment, the end marker put back
  truncatedWithEoi.resize(40);
  // Keeping 40 bytes, then padding to 260 and adding the EOI gives 262 bytes, enough to pass the
  // size rule, so the verdict must come from the broken segment structure.
  truncatedWithEoi.resize(260, 0x00);
  truncatedWithEoi.push_back(0xFF);
  truncatedWithEoi.push_back(0xD9);
  // The length 0x7FFF is 32767, far beyond the roughly 280 bytes of the file.
  Bytes lengthPastEnd = build({0xFF, 0xE1, 0x7F, 0xFF, 0x00});  // APP1 claiming 32 KiB
  // A frame length of 5 leaves less than the 8 bytes that sof gives even with zero components.
  Bytes shortFrame = build({0xFF, 0xC0, 0x00, 0x05, 0x08, 0x00, 0x30});
  Bytes trailing = good;
  trailing.push_back(0x00);
  Bytes tiny(249, 0);
  // 249 bytes with SOI and EOI in place; A250ByteFileIsRead shows that one more byte is accepted.
  tiny[0] = 0xFF, tiny[1] = 0xD8, tiny[247] = 0xFF, tiny[248] = 0xD9;
  Bytes fill = build([] {
    Bytes s = {0xFF, 0xFF, 0xFF};  // fill bytes before the frame marker
    const Bytes f = sof(1);
    // Skipping the 0xFF of the frame marker leaves three 0xFF bytes before C0, the last acting as
    // the marker prefix.
    s.insert(s.end(), f.begin() + 1, f.end());
    return s;
  }());
  const Bytes frameAfterScan = [] {
    Bytes b = build({}, true);
    // Drops the EOI so that the frame can be put after the scan's coded data.
    b.resize(b.size() - 2);
    const Bytes f = sof(3);  // inside the compressed data: not a header any more
    b.insert(b.end(), f.begin(), f.end());
    b.push_back(0xFF);
    b.push_back(0xD9);
    return b;
  }();

  struct Case {
    const char* what;
    Bytes bytes;
    V verdict;
  };
  const Case cases[] = {
      {"truncated (no end marker)", truncated, V::BadMarker},
      {"truncated inside a segment", truncatedWithEoi, V::BadMarker},
      {"segment length past the end", lengthPastEnd, V::BadMarker},
      {"frame header too short", shortFrame, V::BadMarker},
      {"a byte after the end marker", trailing, V::BadMarker},
      {"no frame header", build({}), V::NoFrame},
      {"no frame header before the scan", frameAfterScan, V::NoFrame},
      {"two components", build(sof(2)), V::NoFrame},
      {"progressive frame is a frame", build(sof(3, 0xC2)), V::Ok},
      {"DHT is not a frame", build(sof(3, 0xC4)), V::NoFrame},
      {"249 bytes", tiny, V::TooSmall},
      {"empty", Bytes{}, V::TooSmall},
      {"fill bytes before a marker", fill, V::Ok},
      {"JFIF units 3", build([] { Bytes s = app0("JFIF", 3); const Bytes f = sof(3); s.insert(s.end(), f.begin(), f.end()); return s; }()), V::BadResolution},
      {"units byte of another APP0 is not looked at", build([] { Bytes s = app0("JFXX", 7); const Bytes f = sof(3); s.insert(s.end(), f.begin(), f.end()); return s; }()), V::Ok},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(readJpegHeader(c.bytes).verdict, c.verdict);
  }
  // Reads the units field by its index in cases, so reordering the table breaks this check; units
  // is filled even when the verdict is BadResolution.
  EXPECT_EQ(readJpegHeader(cases[13].bytes).units, 3);
}

// The view aliases b's storage, so b must outlive every use of the result.
std::string_view text(const Bytes& b) { return {reinterpret_cast<const char*>(b.data()), b.size()}; }

TEST(JpegStreamComplete, RealFilesAreWholeAndEveryCutOfThemIsNot) {
  for (const char* file : {"rgb64x48.jpg", "gray80x60.jpg", "cmyk32x24.jpg"}) {
    SCOPED_TRACE(file);
    Bytes b = load(file);
    EXPECT_TRUE(jpegStreamComplete(text(b)));
    // Every prefix, from empty up to one byte short, must be refused, including cuts that end just
    // after an 0xFF.
    for (std::size_t n = 0; n < b.size(); ++n) {
      ASSERT_FALSE(jpegStreamComplete(text(b).substr(0, n))) << "cut at " << n << " of " << b.size();
    }
    // The trailing bytes hold an 0xFF, which must not be taken for the start of a marker.
    b.insert(b.end(), {0x00, 0x00, 'x', 0xFF});  // bytes after the EOI do not count
    EXPECT_TRUE(jpegStreamComplete(text(b)));
  }
}

TEST(JpegStreamComplete, CodedDataMarkersAndEmbeddedEnds) {
  const Bytes sos = {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00};
  // Builds SOI, the given segments, a one-component scan header and the coded data, with the EOI
  // only when asked.
  auto stream = [&](const Bytes& head, const Bytes& data, bool withEnd) {
    Bytes b = {0xFF, 0xD8};
    b.insert(b.end(), head.begin(), head.end());
    b.insert(b.end(), sos.begin(), sos.end());
    b.insert(b.end(), data.begin(), data.end());
    if (withEnd) b.insert(b.end(), {0xFF, 0xD9});
    return b;
  };
  // A stuffed zero, a restart code and fill bytes are coded data, not its end.
  const Bytes data = {0x12, 0xFF, 0x00, 0x34, 0xFF, 0xD0, 0x56, 0xFF, 0xFF, 0xD7, 0x78};
  // An APP1 whose body holds a thumbnail's own FF D9.
  const Bytes app1 = {0xFF, 0xE1, 0x00, 0x06, 0xFF, 0xD9, 0xFF, 0xD9};
  // A second scan after a table, as a progressive file has.
  const Bytes table = {0xFF, 0xC4, 0x00, 0x03, 0x00};
  // The coded data, a table segment and a second scan header, so the stream must go back to
  // parsing segments after its first scan.
  Bytes twoScans = data;
  twoScans.insert(twoScans.end(), table.begin(), table.end());
  twoScans.insert(twoScans.end(), sos.begin(), sos.end());
  twoScans.push_back(0x9A);

  const struct {
    const char* what;
    Bytes bytes;
    bool whole;
  } cases[] = {
      {"stuffed zero, restart and fill", stream({}, data, true), true},
      {"cut in the coded data", stream({}, data, false), false},
      {"cut after a stuffing 0xFF", stream({}, {0x12, 0xFF}, false), false},
      {"an EOI inside a segment is not the end", stream(app1, data, false), false},
      {"the same with its own EOI", stream(app1, data, true), true},
      {"two scans", stream(table, twoScans, true), true},
      {"two scans, cut in the second", stream(table, twoScans, false), false},
      {"segment longer than the file", {0xFF, 0xD8, 0xFF, 0xE0, 0x01, 0x00, 0x00, 0xFF, 0xD9}, false},
      {"no SOI", {0xFF, 0xD9, 0xFF, 0xD9}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(jpegStreamComplete(text(c.bytes)), c.whole) << c.what;
}

TEST(JpegHeader, A250ByteFileIsRead) {
  Bytes b = {0xFF, 0xD8};
  const Bytes f = sof(3);
  b.insert(b.end(), f.begin(), f.end());
  // Starting from SOI plus sof(3), 21 bytes, this leaves 250 - 21 - 12 = 217 bytes for the whole
  // comment segment.
  const std::size_t comment = 250 - b.size() - 12;  // SOS and EOI follow
  // The length byte is 215: the segment's 217 bytes less its two marker bytes.
  b.insert(b.end(), {0xFF, 0xFE, 0x00, static_cast<std::uint8_t>(comment - 2)});
  // Four comment bytes are already in place, so 213 more complete the 217.
  b.resize(b.size() + comment - 4, 'x');
  b.insert(b.end(), {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00, 0xFF, 0xD9});
  ASSERT_EQ(b.size(), 250u);
  EXPECT_EQ(readJpegHeader(b).verdict, V::Ok);
  // Removes two comment bytes: the file drops to 248 bytes while the comment still claims its old
  // length.
  b.erase(b.begin() + 30);
  b.erase(b.begin() + 30);
  // TooSmall, not BadMarker: the size is judged before the now inconsistent segment.
  EXPECT_EQ(readJpegHeader(b).verdict, V::TooSmall);
}

}  // namespace
}  // namespace tarn
