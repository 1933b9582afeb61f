#include "pdf/JpegHeader.h"

namespace tarn {

namespace {

constexpr std::uint8_t kMarker = 0xFF;
constexpr std::uint8_t kSoi = 0xD8;
constexpr std::uint8_t kEoi = 0xD9;
constexpr std::uint8_t kSos = 0xDA;
constexpr std::uint8_t kApp0 = 0xE0;
constexpr std::uint8_t kTem = 0x01;

bool isFrameHeader(std::uint8_t m) {
  // SOF0..SOF3 and SOF5..SOF7; C4 is the Huffman table, C8 and above are not frames.
  return (m >= 0xC0 && m <= 0xC3) || (m >= 0xC5 && m <= 0xC7);
}

bool isStandalone(std::uint8_t m) { return m == kTem || (m >= 0xD0 && m <= 0xD7); }

}  // namespace

JpegHeader readJpegHeader(const std::vector<std::uint8_t>& b) {
  JpegHeader h;
  const std::size_t size = b.size();
  if (size < kMinJpegSize) {
    h.verdict = JpegHeader::Verdict::TooSmall;
    return h;
  }
  if (b[0] != kMarker || b[1] != kSoi || b[size - 2] != kMarker || b[size - 1] != kEoi) {
    h.verdict = JpegHeader::Verdict::BadMarker;
    return h;
  }
  auto word = [&](std::size_t at) { return static_cast<std::int32_t>(b[at] << 8 | b[at + 1]); };

  bool frame = false;
  std::size_t pos = 2;
  while (true) {
    if (pos + 1 >= size || b[pos] != kMarker) {
      h.verdict = JpegHeader::Verdict::BadMarker;
      return h;
    }
    // Fill bytes: any number of 0xFF before the marker code.
    while (pos + 1 < size && b[pos + 1] == kMarker) ++pos;
    if (pos + 1 >= size) {
      h.verdict = JpegHeader::Verdict::BadMarker;
      return h;
    }
    const std::uint8_t m = b[pos + 1];
    if (m == kSos || m == kEoi) break;
    if (isStandalone(m)) {
      pos += 2;
      continue;
    }
    // The segment: marker, two length bytes (which count themselves), the body.
    if (pos + 3 >= size) {
      h.verdict = JpegHeader::Verdict::BadMarker;
      return h;
    }
    const std::size_t len = static_cast<std::size_t>(word(pos + 2));
    if (len < 2 || pos + 2 + len > size) {
      h.verdict = JpegHeader::Verdict::BadMarker;
      return h;
    }
    const std::size_t body = pos + 4;
    const std::size_t end = pos + 2 + len;
    if (m == kApp0 && len >= 10 && b[body] == 'J' && b[body + 1] == 'F' && b[body + 2] == 'I' &&
        b[body + 3] == 'F' && b[body + 4] == 0) {
      const int units = b[pos + 11];
      if (units > 2) {
        h.verdict = JpegHeader::Verdict::BadResolution;
        h.units = units;
        return h;
      }
    }
    if (isFrameHeader(m)) {
      if (len < 8) {
        h.verdict = JpegHeader::Verdict::BadMarker;
        return h;
      }
      const int precision = b[pos + 4];
      h.height = word(pos + 5);
      h.width = word(pos + 7);
      const int components = b[pos + 9];
      frame = true;
      switch (components) {
        case 1: h.colourSpace = "DeviceGray"; break;
        case 3: h.colourSpace = "DeviceRGB"; break;
        case 4: h.colourSpace = "DeviceCMYK"; break;
        default: h.colourSpace.clear(); break;
      }
      h.bitsPerComponent = precision == 8 ? 8 : 0;
    }
    pos = end;
  }
  if (!frame || h.colourSpace.empty() || h.width <= 0 || h.height <= 0 || h.bitsPerComponent != 8) {
    h.verdict = JpegHeader::Verdict::NoFrame;
    return h;
  }
  h.verdict = JpegHeader::Verdict::Ok;
  return h;
}

bool jpegStreamComplete(std::string_view text) {
  const auto* b = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::size_t size = text.size();
  if (size < 4 || b[0] != kMarker || b[1] != kSoi) return false;
  std::size_t pos = 2;  // at a marker
  while (true) {
    if (pos >= size || b[pos] != kMarker) return false;
    while (pos < size && b[pos] == kMarker) ++pos;  // fill bytes before the code
    if (pos >= size) return false;
    const std::uint8_t m = b[pos++];
    if (m == kEoi) return true;
    if (m == 0x00 || m == kSoi) return false;  // a stuffed zero or a second SOI outside a scan
    if (isStandalone(m)) continue;
    if (pos + 2 > size) return false;
    const std::size_t len = static_cast<std::size_t>(b[pos] << 8 | b[pos + 1]);
    if (len < 2 || len > size - pos) return false;
    pos += len;
    if (m != kSos) continue;
    // The coded data: a 0xFF in it is followed by a stuffed zero or a restart
    // code; any other code is the next marker.
    while (true) {
      while (pos < size && b[pos] != kMarker) ++pos;
      if (pos >= size) return false;
      std::size_t code = pos + 1;
      while (code < size && b[code] == kMarker) ++code;
      if (code >= size) return false;
      if (b[code] == 0x00 || (b[code] >= 0xD0 && b[code] <= 0xD7)) {
        pos = code + 1;
        continue;
      }
      pos = code - 1;  // the 0xFF before the code
      break;
    }
  }
}

}  // namespace tarn
