/*
 * Implements the bitmap class and the blit it relies on. BltSurface is the one pixel mover:
 * LoadPictureBlt copies a surface into the bitmap and PaintPicture copies the bitmap out, both
 * through hdc(), which describes the bottom-up 24-bit buffer as a PixelSurface. CreateDIB
 * allocates the buffer and stamps it with a fresh handle, and Create calls it after ClearUp.
 * Resample either blits an equal-size copy or interpolates bilinearly into a new bitmap. The
 * handle counter is the only state shared between instances.
 */
#include "pdf/DIBSection.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <new>
#include <random>
#include <vector>

namespace tarn {

namespace {

// Largest image, in bytes, a bitmap may hold: its size must fit the header's
// 32-bit fields and every product of the class's 32-bit arithmetic.
constexpr std::int64_t kMaxImageBytes = std::numeric_limits<std::int32_t>::max();

// Three bytes per pixel raised to a multiple of 4: width 5 gives 15, raised to 16; width 4 gives
// exactly 12.
std::int64_t StrideFor(std::int64_t width) { return (width * 3 + 3) & ~std::int64_t{3}; }

// Shared by all instances; atomic, so concurrent increments are not lost.
std::atomic<DibHandle> g_lastHandle{0};

DibHandle NextHandle() {
  DibHandle h = ++g_lastHandle;
  // When the counter wraps to 0, the second increment moves on to 1, so a new buffer does not get
  // 0.
  if (h == 0) h = ++g_lastHandle;  // 0 means "none", even after wrapping
  return h;
}

int BytesPerPixel(PixelFormat f) { return f == PixelFormat::Bgr24 ? 3 : 4; }

// Address of pixel (x, y) of a surface, y counted from the top of the image.
std::uint8_t* PixelAt(const PixelSurface& s, std::int64_t x, std::int64_t y) {
  // In a bottom-up surface, image row y lives in memory row height-1-y: with height 10, y = 0 is
  // memory row 9.
  std::int64_t row = s.bottomUp ? s.height - 1 - y : y;
  return s.bits + row * s.bytesPerLine + x * BytesPerPixel(s.format);
}

// One colour byte combined by a raster operation.
std::uint8_t Combine(std::int32_t rop, std::uint8_t src, std::uint8_t dst) {
  switch (rop) {
    case SRCCOPY: return src;
    case SRCPAINT: return static_cast<std::uint8_t>(src | dst);
    case SRCAND: return static_cast<std::uint8_t>(src & dst);
    case SRCINVERT: return static_cast<std::uint8_t>(src ^ dst);
    case NOTSRCCOPY: return static_cast<std::uint8_t>(~src);
    case DSTINVERT: return static_cast<std::uint8_t>(~dst);
    case BLACKNESS: return 0;
    case WHITENESS: return 255;
    default: return dst;
  }
}

bool KnownRop(std::int32_t rop) {
  switch (rop) {
    case SRCCOPY: case SRCPAINT: case SRCAND: case SRCINVERT:
    case NOTSRCCOPY: case DSTINVERT: case BLACKNESS: case WHITENESS:
      return true;
    default:
      return false;
  }
}

// Nearest whole number, halves to the even neighbour.
inline int Nearest(float v) { return static_cast<int>(std::nearbyint(v)); }
inline int Nearest(double v) { return static_cast<int>(std::nearbyint(v)); }

inline std::uint8_t ClampByte(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

}  // namespace

bool BltSurface(const PixelSurface& dest, std::int32_t xDest, std::int32_t yDest,
                std::int32_t width, std::int32_t height, const PixelSurface& src,
                std::int32_t xSrc, std::int32_t ySrc, std::int32_t rop) {
  if (!dest.valid() || !src.valid() || !KnownRop(rop)) return false;
  // Invalid input returns false before anything is written; an empty rectangle counts as done with
  // nothing changed.
  if (width <= 0 || height <= 0) return true;

  // Clip in 64 bits so that no coordinate sum can overflow.
  std::int64_t dx = xDest, dy = yDest, sx = xSrc, sy = ySrc, w = width, h = height;
  auto clipStart = [&](std::int64_t& a, std::int64_t& b, std::int64_t& len) {
    // Both starts move by however far the more negative one lies below 0: dest x -3 with source x
    // 1 moves both by 3, to 0 and 4, and the width shrinks by 3.
    std::int64_t shift = std::max<std::int64_t>({0, -a, -b});
    a += shift;
    b += shift;
    len -= shift;
  };
  clipStart(dx, sx, w);
  clipStart(dy, sy, h);
  // The length is then cut where either surface ends: width 100 at dest x 90 on a 120-wide dest
  // keeps 30.
  w = std::min({w, std::int64_t{dest.width} - dx, std::int64_t{src.width} - sx});
  h = std::min({h, std::int64_t{dest.height} - dy, std::int64_t{src.height} - sy});
  // A rectangle clipped to nothing, or lying wholly outside a surface, counts as done.
  if (w <= 0 || h <= 0) return true;

  // When both views share memory, read from a copy of the source rectangle.
  const int srcBpp = BytesPerPixel(src.format);
  PixelSurface from = src;
  std::vector<std::uint8_t> copy;
  // When both surfaces start at the same memory, the source rectangle is first copied row by row
  // into a tight top-down buffer, so writes to dest cannot change pixels still to be read; source
  // coordinates then restart at 0 in that copy.
  if (src.bits == dest.bits) {
    copy.resize(static_cast<std::size_t>(w * h * srcBpp));
    for (std::int64_t y = 0; y < h; ++y)
      std::memcpy(copy.data() + y * w * srcBpp, PixelAt(src, sx, sy + y),
                  static_cast<std::size_t>(w * srcBpp));
    from = PixelSurface{copy.data(), static_cast<std::int32_t>(w), static_cast<std::int32_t>(h),
                        static_cast<std::ptrdiff_t>(w * srcBpp), src.format, false};
    sx = 0;
    sy = 0;
  }

  const int dstBpp = BytesPerPixel(dest.format);
  for (std::int64_t y = 0; y < h; ++y) {
    const std::uint8_t* s = PixelAt(from, sx, sy + y);
    std::uint8_t* d = PixelAt(dest, dx, dy + y);
    // A plain copy between two 24-bit surfaces moves a whole row at once; every other case goes
    // pixel by pixel.
    if (rop == SRCCOPY && srcBpp == 3 && dstBpp == 3) {
      std::memcpy(d, s, static_cast<std::size_t>(w * 3));
      continue;
    }
    for (std::int64_t x = 0; x < w; ++x, s += srcBpp, d += dstBpp) {
      d[0] = Combine(rop, s[0], d[0]);
      d[1] = Combine(rop, s[1], d[1]);
      d[2] = Combine(rop, s[2], d[2]);
      // The fourth byte of a 32-bit destination is set to 0xFF whatever the operation.
      if (dstBpp == 4) d[3] = 0xFF;
    }
  }
  return true;
}

cDIBSection::cDIBSection(cDIBSection&& other) noexcept
    : header_(other.header_), bits_(std::move(other.bits_)), handle_(other.handle_) {
  // The moved-from unique_ptr is null after the move and its handle is set to 0 here, so it holds
  // no bitmap.
  other.handle_ = 0;
}

cDIBSection& cDIBSection::operator=(cDIBSection&& other) noexcept {
  if (this != &other) {
    header_ = other.header_;
    bits_ = std::move(other.bits_);
    handle_ = other.handle_;
    other.handle_ = 0;
  }
  return *this;
}

bool cDIBSection::CopyToClipboard(bool asDib, DibClipboard& clipboard) const {
  if (!clipboard.Available()) return false;
  if (asDib) {
    clipboard.ShowMessage(kDibClipboardMessage);
    return false;
  }
  if (!bits_) return false;  // nothing to copy
  return clipboard.PutBitmap(*this);
}

bool cDIBSection::CreateDIB(std::int32_t width, std::int32_t height, DibHandle& hDib) {
  // Everything is reset first, so after any failure the object holds no bitmap, reports size 0 and
  // hDib is 0.
  hDib = 0;
  header_ = BitmapInfoHeader{};
  bits_.reset();
  handle_ = 0;
  if (width < 1 || height < 1) return false;
  const std::int64_t stride = StrideFor(width);
  // Checked in 64 bits: width 100000 gives stride 300000, and any height above 7158 takes the
  // image past 2^31-1 bytes.
  if (stride > kMaxImageBytes || stride * height > kMaxImageBytes) return false;

  const auto size = static_cast<std::size_t>(stride * height);
  // nothrow new returns null instead of throwing; the () zero-fills the buffer.
  bits_.reset(new (std::nothrow) std::uint8_t[size]());
  if (!bits_) return false;

  header_.biWidth = width;
  header_.biHeight = height;
  header_.biSizeImage = static_cast<std::uint32_t>(size);
  handle_ = NextHandle();
  hDib = handle_;
  return true;
}

void cDIBSection::CreateFromPicture(const PixelSurface& picture) {
  if (!picture.valid()) return;
  if (!Create(picture.width, picture.height)) return;
  // -1 for width and height means the whole bitmap, which now has the picture's size.
  LoadPictureBlt(picture, 0, 0, -1, -1, SRCCOPY);
}

bool cDIBSection::Create(std::int32_t width, std::int32_t height) {
  ClearUp();
  DibHandle h = 0;
  return CreateDIB(width, height, h);
}

std::int32_t cDIBSection::BytesPerScanLine() const {
  return static_cast<std::int32_t>(StrideFor(header_.biWidth));
}

void cDIBSection::LoadPictureBlt(const PixelSurface& hdcSrc, std::int32_t xSrc, std::int32_t ySrc,
                                 std::int32_t width, std::int32_t height, std::int32_t rop) {
  // Negative sizes become the bitmap's own; BltSurface clips the rest, and its result is dropped.
  BltSurface(hdc(), 0, 0, width < 0 ? Width() : width, height < 0 ? Height() : height, hdcSrc,
             xSrc, ySrc, rop);
}

void cDIBSection::PaintPicture(const PixelSurface& hdcDest, std::int32_t xDest, std::int32_t yDest,
                               std::int32_t width, std::int32_t height, std::int32_t xSrc,
                               std::int32_t ySrc, std::int32_t rop) const {
  BltSurface(hdcDest, xDest, yDest, width < 0 ? Width() : width, height < 0 ? Height() : height,
             hdc(), xSrc, ySrc, rop);
}

PixelSurface cDIBSection::hdc() const {
  if (!bits_) return {};
  // Stored bottom-up, so (0, 0) in a blit is the first pixel of the last row in memory.
  return PixelSurface{bits_.get(), header_.biWidth, header_.biHeight, BytesPerScanLine(),
                      PixelFormat::Bgr24, true};
}

void cDIBSection::RandomiseBits(bool gray) {
  if (!bits_) return;
  // Seeded from the time of day, in microseconds since local midnight.
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  // Microseconds within the second are added to the local seconds since midnight times a million:
  // 10:00:05 plus 250 µs gives 36005000250.
  const auto micros =
      std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() % 1000000;
  const std::uint64_t seed =
      static_cast<std::uint64_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) * 1000000u +
      static_cast<std::uint64_t>(micros);
  std::mt19937_64 gen(seed);
  // Uniform in [0, 1): the top 53 bits of a draw.
  auto uniform = [&gen] { return static_cast<double>(gen() >> 11) * 0x1.0p-53; };

  const std::int64_t stride = BytesPerScanLine();
  const std::int32_t w = Width(), h = Height();
  std::uint8_t* base = bits_.get();
  if (!gray) {
    // Column by column, each pixel taking a green draw and then a red draw, so for a given seed
    // the draw order fixes where each value lands.
    for (std::int32_t x = 0; x < w; ++x) {
      for (std::int32_t y = 0; y < h; ++y) {
        std::uint8_t* p = base + y * stride + x * 3;
        p[0] = 0;
        p[1] = ClampByte(Nearest(uniform() * 255.0));
        p[2] = ClampByte(Nearest(uniform() * 255.0));
      }
    }
  } else {
    for (std::int32_t y = 0; y < h; ++y) {
      std::uint8_t* p = base + y * stride;
      for (std::int32_t x = 0; x < w; ++x, p += 3) {
        const std::uint8_t v = ClampByte(Nearest(uniform() * 255.0));
        p[0] = p[1] = p[2] = v;
      }
    }
  }
}

void cDIBSection::ClearUp() {
  // The header is left as it is, so Width and Height still report the released size while hdc()
  // turns empty.
  bits_.reset();
  handle_ = 0;
}

std::unique_ptr<cDIBSection> cDIBSection::Resample(std::int32_t newHeight,
                                                   std::int32_t newWidth) const {
  if (!bits_) return nullptr;
  auto target = std::make_unique<cDIBSection>();
  if (!target->Create(newWidth, newHeight)) return nullptr;
  // An equal size needs no interpolation: a plain blit copies the pixels exactly.
  if (newWidth == Width() && newHeight == Height())
    target->LoadPictureBlt(hdc(), 0, 0, -1, -1, SRCCOPY);
  else
    ResampleDib(*target);
  return target;
}

void cDIBSection::ResampleDib(cDIBSection& target) const {
  const std::int32_t sw = Width(), sh = Height();
  const std::int32_t tw = target.Width(), th = target.Height();
  const std::int64_t sStride = BytesPerScanLine(), tStride = target.BytesPerScanLine();
  const std::uint8_t* src = bits_.get();
  std::uint8_t* dst = target.bits_.get();

  // Maps a target index to a source position that stays inside the source: 10 source columns onto
  // 5 gives 9/5 = 1.8, and x = 4 samples at 7.2.
  const float sx = static_cast<float>(sw - 1) / static_cast<float>(tw);
  const float sy = static_cast<float>(sh - 1) / static_cast<float>(th);
  for (std::int32_t y = 0; y < th; ++y) {
    const float fy0 = sy * static_cast<float>(y);
    const auto iy = static_cast<std::int64_t>(std::floor(fy0));
    const float fy = fy0 - static_cast<float>(iy);
    // The lower neighbour row; a source one row high has none, so its only row
    // stands in (rounding can never take iy itself past the last row either).
    const std::int64_t iy0 = std::min<std::int64_t>(iy, sh - 1);
    const std::int64_t iy1 = std::min<std::int64_t>(iy + 1, sh - 1);
    const std::uint8_t* row0 = src + iy0 * sStride;
    const std::uint8_t* row1 = src + iy1 * sStride;
    std::uint8_t* out = dst + y * tStride;
    for (std::int32_t x = 0; x < tw; ++x, out += 3) {
      const float fx0 = sx * static_cast<float>(x);
      const auto ix = static_cast<std::int64_t>(std::floor(fx0));
      const float fx = fx0 - static_cast<float>(ix);
      const std::int64_t ix0 = std::min<std::int64_t>(ix, sw - 1) * 3;
      // The right neighbour is clamped to the last column, so the rightmost samples blend a pixel
      // with itself.
      const std::int64_t ix1 = std::min<std::int64_t>(ix + 1, sw - 1) * 3;
      for (int c = 0; c < 3; ++c) {
        // The vertical blend comes first, rounded for each column, and then the horizontal blend
        // of the two rounded values: fy 0.5 between 10 and 20 gives a left of 15.
        const int left = Nearest((1.0f - fy) * row0[ix0 + c] + fy * row1[ix0 + c]);
        const int right = Nearest((1.0f - fy) * row0[ix1 + c] + fy * row1[ix1 + c]);
        out[c] = ClampByte(Nearest((1.0f - fx) * static_cast<float>(left) +
                                   fx * static_cast<float>(right)));
      }
    }
  }
}

}  // namespace tarn
