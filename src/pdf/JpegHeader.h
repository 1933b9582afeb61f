#pragma once
// The facts the PDF writer needs of a JPEG file (size, colour space), read from
// its markers. The file itself is embedded unchanged.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarn {

struct JpegHeader {
  enum class Verdict {
    Ok,
    TooSmall,        // under 250 bytes (or unreadable)
    BadMarker,       // no SOI at the start, no EOI at the end, a broken segment chain
    BadResolution,   // JFIF density units not 0, 1 or 2 (see `units`)
    NoFrame,         // no frame header before the scan, or a frame the writer cannot use
  };
  Verdict verdict = Verdict::TooSmall;
  std::int32_t width = 0;    // pixels
  std::int32_t height = 0;   // pixels
  std::string colourSpace;   // "DeviceGray", "DeviceRGB" or "DeviceCMYK"
  int bitsPerComponent = 8;
  int units = 0;             // the refused JFIF density units byte
};

// Smallest file taken as a JPEG, bytes.
inline constexpr std::size_t kMinJpegSize = 250;

// Walks the markers from SOI up to the first start of scan; every read stays
// inside `bytes`.
JpegHeader readJpegHeader(const std::vector<std::uint8_t>& bytes);

// True when `bytes` hold a whole JPEG stream: SOI, segments that each end
// inside the bytes, the coded data of every scan, then EOI (bytes after the
// EOI do not count). A file cut anywhere before its EOI is not whole, though
// a decoder would still show the part it could read.
bool jpegStreamComplete(std::string_view bytes);

}  // namespace tarn
