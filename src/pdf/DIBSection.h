#pragma once
// cDIBSection: one 24-bit bitmap whose pixel memory the program addresses directly.
// It carries the capture of the monthly chart from the window to the JPEG save.
//
// The pixels live in a plain buffer of the instance's own, laid out as a Windows
// device-independent bitmap: rows stored bottom-up (row 0 in memory is the bottom
// row of the image), each pixel blue, green, red, each row padded with up to three
// filler bytes to a multiple of four bytes. Blits address the image the way a
// device context does: (0, 0) is the top-left pixel, y grows downwards.
//
// Qt-free. The Qt side (filling from a QImage or a window, painting into a QImage,
// the clipboard) is in platform/DibQt.h.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace tarn {

// Raster operations of a blit (the GDI codes). The class itself only ever uses
// SRCCOPY.
inline constexpr std::int32_t SRCCOPY = 0xCC0020;
inline constexpr std::int32_t SRCPAINT = 0xEE0086;    // source OR destination
inline constexpr std::int32_t SRCAND = 0x8800C6;      // source AND destination
inline constexpr std::int32_t SRCINVERT = 0x660046;   // source XOR destination
inline constexpr std::int32_t NOTSRCCOPY = 0x330008;  // inverted source
inline constexpr std::int32_t DSTINVERT = 0x550009;   // inverted destination
inline constexpr std::int32_t BLACKNESS = 0x000042;
inline constexpr std::int32_t WHITENESS = 0xFF0062;

// Memory layout of a pixel surface.
enum class PixelFormat : std::uint8_t {
  Bgr24,   // blue, green, red: the bitmap's own pixels
  Bgrx32,  // blue, green, red, unused (0xFF when written): a QImage RGB32/ARGB32 on little-endian
};

// A view of 24- or 32-bit pixel memory that blits read from or write to: what a
// device context is to the blits of the bitmap. Owns nothing.
struct PixelSurface {
  std::uint8_t* bits = nullptr;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::ptrdiff_t bytesPerLine = 0;
  PixelFormat format = PixelFormat::Bgr24;
  bool bottomUp = false;  // first row in memory is the bottom row of the image

  bool valid() const { return bits != nullptr && width > 0 && height > 0; }
};

// Copies a width × height rectangle from src at (xSrc, ySrc) to dest at
// (xDest, yDest), combining the pixels with rop. The rectangle is clipped to both
// surfaces; nothing outside either is read or written. Overlapping source and
// destination memory is handled. False when nothing could be done (an invalid
// surface, an unknown raster operation).
bool BltSurface(const PixelSurface& dest, std::int32_t xDest, std::int32_t yDest,
                std::int32_t width, std::int32_t height, const PixelSurface& src,
                std::int32_t xSrc, std::int32_t ySrc, std::int32_t rop);

// The bitmap header, as the GDI structure BITMAPINFOHEADER holds it.
struct BitmapInfoHeader {
  std::uint32_t biSize = 40;
  std::int32_t biWidth = 0;
  std::int32_t biHeight = 0;  // positive: rows stored bottom-up
  std::uint16_t biPlanes = 1;
  std::uint16_t biBitCount = 24;
  std::uint32_t biCompression = 0;  // BI_RGB
  std::uint32_t biSizeImage = 0;    // BytesPerScanLine × height
  std::int32_t biXPelsPerMeter = 0;
  std::int32_t biYPelsPerMeter = 0;
  std::uint32_t biClrUsed = 0;
  std::uint32_t biClrImportant = 0;
};

// Handle of one pixel buffer; 0 = none. Every buffer made gets a new number.
using DibHandle = std::uint32_t;

class cDIBSection;

// Where CopyToClipboard puts the image: the Qt clipboard in the program
// (platform/DibQt.h), a fake in tests.
class DibClipboard {
public:
  virtual ~DibClipboard() = default;
  // False when no clipboard can be reached at all.
  virtual bool Available() = 0;
  // Shows a message with an OK button, no icon and the application's title.
  virtual void ShowMessage(std::string_view text) = 0;
  // Makes a screen bitmap of the image's size, paints the image into it and hands
  // it to the clipboard. True when the clipboard accepted it.
  virtual bool PutBitmap(const cDIBSection& image) = 0;
};

// Shown when a copy as DIB is asked for.
inline constexpr std::string_view kDibClipboardMessage =
    "I don't know how to put a DIB on the clipboard! Copy as bitmap instead!!!";

class cDIBSection {
public:
  cDIBSection() = default;
  ~cDIBSection() { ClearUp(); }
  cDIBSection(const cDIBSection&) = delete;
  cDIBSection& operator=(const cDIBSection&) = delete;
  cDIBSection(cDIBSection&& other) noexcept;
  cDIBSection& operator=(cDIBSection&& other) noexcept;

  // Copies the image to the clipboard as a screen bitmap. asDib true only shows
  // kDibClipboardMessage. True when the clipboard accepted the bitmap.
  bool CopyToClipboard(bool asDib, DibClipboard& clipboard) const;

  // Fills the header for width × height and makes a new pixel buffer (all bytes
  // 0), replacing any previous one; its handle is returned in hDib. False, with
  // hDib 0, for a size of less than one pixel either way, one whose image size
  // would not fit in 31 bits, or when the memory cannot be had.
  bool CreateDIB(std::int32_t width, std::int32_t height, DibHandle& hDib);

  // Makes the bitmap the size of the picture and copies the picture into it.
  // Nothing happens when the bitmap cannot be made.
  void CreateFromPicture(const PixelSurface& picture);

  // Releases any previous bitmap and makes a new width × height one. True on success.
  bool Create(std::int32_t width, std::int32_t height);

  // Bytes of one stored row: 3 × width raised to the next multiple of 4.
  std::int32_t BytesPerScanLine() const;
  std::int32_t Width() const { return header_.biWidth; }
  std::int32_t Height() const { return header_.biHeight; }
  const BitmapInfoHeader& Header() const { return header_; }

  // Blit from hdcSrc at (xSrc, ySrc) into the bitmap at (0, 0); a negative width
  // or height means the bitmap's own.
  void LoadPictureBlt(const PixelSurface& hdcSrc, std::int32_t xSrc, std::int32_t ySrc,
                      std::int32_t width, std::int32_t height, std::int32_t rop);

  // Blit from the bitmap at (xSrc, ySrc) to hdcDest at (xDest, yDest); a negative
  // width or height means the bitmap's own.
  void PaintPicture(const PixelSurface& hdcDest, std::int32_t xDest, std::int32_t yDest,
                    std::int32_t width, std::int32_t height, std::int32_t xSrc,
                    std::int32_t ySrc, std::int32_t rop) const;

  // The bitmap's own pixels as a surface for blits; an empty surface while there
  // is no bitmap.
  PixelSurface hdc() const;
  DibHandle hDib() const { return handle_; }
  // First pixel byte (the bottom row); null while there is no bitmap.
  std::uint8_t* DIBSectionBitsPtr() { return bits_.get(); }
  const std::uint8_t* DIBSectionBitsPtr() const { return bits_.get(); }

  // Fills the pixels with random values: gray false gives blue 0 and random green
  // and red, gray true a random gray per pixel. Filler bytes are left alone.
  void RandomiseBits(bool gray);

  // Releases the pixel buffer. Width and height keep their values.
  void ClearUp();

  // A new bitmap holding this image at newWidth × newHeight (note: height first),
  // bilinearly resampled; null when it cannot be made.
  std::unique_ptr<cDIBSection> Resample(std::int32_t newHeight, std::int32_t newWidth) const;

private:
  void ResampleDib(cDIBSection& target) const;

  BitmapInfoHeader header_;
  std::unique_ptr<std::uint8_t[]> bits_;
  DibHandle handle_ = 0;
};

}  // namespace tarn
