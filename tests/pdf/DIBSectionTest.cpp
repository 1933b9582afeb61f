/*
 * Tests cDIBSection, a 24-bit BGR bitmap stored bottom-up, with rows padded to a multiple of four
 * bytes. Creation is checked, including its size limits and what a failed or cleared bitmap
 * leaves. The tests copy to and from top-down 32-bit PixelSurface pictures with clipping and
 * raster operations, and hand the bitmap to a DibClipboard. They also cover random fill, bilinear
 * Resample and moving. Helpers address pixels either by stored row, with row 0 first in memory, or
 * by image row counted from the top. They also check that filler bytes after each row's pixels
 * keep whatever value was put there.
 */
#include "pdf/DIBSection.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace tarn {
namespace {

// Channels in memory order; the defaulted comparison lets EXPECT_EQ compare whole pixels.
struct Bgr {
  std::uint8_t b, g, r;
  bool operator==(const Bgr&) const = default;
};

// Pixel (x, y) of the bitmap, y counted from the top of the image.
Bgr PixelTop(const cDIBSection& dib, int x, int y) {
  // Image row y maps to stored row Height - 1 - y; in a bitmap 2 high, y = 0 is stored row 1.
  const std::uint8_t* p =
      dib.DIBSectionBitsPtr() + (dib.Height() - 1 - y) * dib.BytesPerScanLine() + x * 3;
  return {p[0], p[1], p[2]};
}

// row is the stored row, without the top-down flip PixelTop applies.
void SetPixelStored(cDIBSection& dib, int x, int row, Bgr c) {
  std::uint8_t* p = dib.DIBSectionBitsPtr() + row * dib.BytesPerScanLine() + x * 3;
  p[0] = c.b;
  p[1] = c.g;
  p[2] = c.r;
}

// Sets every filler byte at the row ends to v.
void FillPadding(cDIBSection& dib, std::uint8_t v) {
  // The filler runs from byte Width * 3 to the end of the row; at width 5 that is the single byte
  // 15 of a 16-byte row.
  for (int row = 0; row < dib.Height(); ++row)
    for (int i = dib.Width() * 3; i < dib.BytesPerScanLine(); ++i)
      dib.DIBSectionBitsPtr()[row * dib.BytesPerScanLine() + i] = v;
}

// Reports whether every filler byte of every row still equals v.
bool PaddingIs(const cDIBSection& dib, std::uint8_t v) {
  for (int row = 0; row < dib.Height(); ++row)
    for (int i = dib.Width() * 3; i < dib.BytesPerScanLine(); ++i)
      if (dib.DIBSectionBitsPtr()[row * dib.BytesPerScanLine() + i] != v) return false;
  return true;
}

// A top-down 32-bit picture, as a QImage RGB32 holds it.
struct Picture32 {
  int width, height;
  std::vector<std::uint8_t> bytes;
  // Rows are exactly width * 4 bytes with no padding, and all bytes start at zero.
  Picture32(int w, int h) : width(w), height(h), bytes(static_cast<std::size_t>(w * h * 4), 0) {}
  PixelSurface surface() {
    // The stride passed on is the unpadded row length, width * 4.
    return {bytes.data(), width, height, width * 4, PixelFormat::Bgrx32, false};
  }
  void set(int x, int y, Bgr c) {
    std::uint8_t* p = &bytes[static_cast<std::size_t>((y * width + x) * 4)];
    p[0] = c.b;
    p[1] = c.g;
    p[2] = c.r;
    // Each written pixel gets 0xFF in its fourth byte; unwritten pixels keep 0 there.
    p[3] = 0xFF;
  }
  Bgr at(int x, int y) const {
    const std::uint8_t* p = &bytes[static_cast<std::size_t>((y * width + x) * 4)];
    return {p[0], p[1], p[2]};
  }
};

TEST(DIBSection, RowLengthIsThreeBytesPerPixelRoundedUpToFour) {
  // Each pair is a width and its row length: width * 3 rounded up to a multiple of four. For
  // example, 5 gives 15 and then 16, while 4 gives exactly 12.
  const std::array<std::pair<int, int>, 6> cases{{{1, 4}, {2, 8}, {3, 12}, {4, 12}, {5, 16}, {640, 1920}}};
  for (auto [width, bytes] : cases) {
    cDIBSection dib;
    ASSERT_TRUE(dib.Create(width, 2));
    EXPECT_EQ(dib.BytesPerScanLine(), bytes) << "width " << width;
    // The image size is the padded row length times the height of 2.
    EXPECT_EQ(dib.Header().biSizeImage, static_cast<std::uint32_t>(bytes * 2));
  }
}

TEST(DIBSection, CreateFillsTheHeaderAndClearUpKeepsTheSize) {
  cDIBSection dib;
  EXPECT_FALSE(dib.hdc().valid());
  EXPECT_EQ(dib.hDib(), 0u);
  EXPECT_EQ(dib.Width(), 0);

  ASSERT_TRUE(dib.Create(640, 480));
  const BitmapInfoHeader& h = dib.Header();
  EXPECT_EQ(h.biSize, 40u);
  EXPECT_EQ(h.biWidth, 640);
  EXPECT_EQ(h.biHeight, 480);
  EXPECT_EQ(h.biPlanes, 1);
  EXPECT_EQ(h.biBitCount, 24);
  EXPECT_EQ(h.biCompression, 0u);
  // 1920 bytes per row times 480 rows.
  EXPECT_EQ(h.biSizeImage, 921600u);
  EXPECT_NE(dib.DIBSectionBitsPtr(), nullptr);
  EXPECT_NE(dib.hDib(), 0u);
  EXPECT_TRUE(dib.hdc().valid());
  // The drawing surface shares its pixel buffer with the bitmap instead of holding a copy.
  EXPECT_EQ(dib.hdc().bits, dib.DIBSectionBitsPtr());

  const DibHandle first = dib.hDib();
  ASSERT_TRUE(dib.Create(10, 10));
  // Creating again releases the old bitmap and makes another, with a handle of its own.
  EXPECT_NE(dib.hDib(), first) << "a new bitmap gets a new handle";

  // ClearUp drops the pixels and handle but keeps Width and Height from the last Create.
  dib.ClearUp();
  EXPECT_FALSE(dib.hdc().valid());
  EXPECT_EQ(dib.hDib(), 0u);
  EXPECT_EQ(dib.DIBSectionBitsPtr(), nullptr);
  EXPECT_EQ(dib.Width(), 10);
  EXPECT_EQ(dib.Height(), 10);
  ASSERT_TRUE(dib.Create(3, 2)) << "a cleared bitmap can be made again";
}

TEST(DIBSection, SizesWithoutPixelsOrTooLargeAreRefusedAndLeaveNothing) {
  constexpr int kMax = std::numeric_limits<std::int32_t>::max();
  const std::array<std::pair<int, int>, 8> cases{{
      {0, 1}, {1, 0}, {-1, 5}, {5, -1},
      {kMax, 1},       // the row length overflows
      {1, kMax},       // 4 bytes × 2^31 rows
      {30000, 30000},  // 2.7 GB
      {715827882, 2},  // one row fits, two do not
  }};
  for (auto [w, h] : cases) {
    cDIBSection dib;
    // Each case starts from a valid bitmap, so a refused Create must also release what was there,
    // as checked below.
    ASSERT_TRUE(dib.Create(4, 4));
    // A nonzero start value shows that CreateDIB sets the handle to zero when it refuses.
    DibHandle handle = 123;
    EXPECT_FALSE(dib.CreateDIB(w, h, handle)) << w << " x " << h;
    EXPECT_EQ(handle, 0u);
    EXPECT_FALSE(dib.Create(w, h)) << w << " x " << h;
    EXPECT_FALSE(dib.hdc().valid());
    EXPECT_EQ(dib.hDib(), 0u);
    EXPECT_EQ(dib.DIBSectionBitsPtr(), nullptr);
  }
}

TEST(DIBSection, PictureCopyPutsTheTopRowLastInMemory) {
  Picture32 pic(3, 2);
  // Row 0 of this table is the picture's top row.
  const Bgr colours[2][3] = {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {{10, 11, 12}, {13, 14, 15}, {16, 17, 18}}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) pic.set(x, y, colours[y][x]);

  cDIBSection dib;
  dib.CreateFromPicture(pic.surface());
  ASSERT_EQ(dib.Width(), 3);
  ASSERT_EQ(dib.Height(), 2);
  // stored row 0 is the picture's bottom row
  const std::uint8_t* bottom = dib.DIBSectionBitsPtr();
  EXPECT_EQ((Bgr{bottom[0], bottom[1], bottom[2]}), (Bgr{10, 11, 12}));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(PixelTop(dib, x, y), colours[y][x]) << x << "," << y;
  EXPECT_TRUE(PaddingIs(dib, 0)) << "filler bytes are not written by a blit";

  cDIBSection none;
  // A default PixelSurface has no pixels, so no bitmap is made.
  none.CreateFromPicture(PixelSurface{});
  EXPECT_FALSE(none.hdc().valid());
}

TEST(DIBSection, BlitsAreClippedToBothSurfaces) {
  cDIBSection dib;
  ASSERT_TRUE(dib.Create(4, 3));
  // Image pixel (x, y) gets blue x and green y. In a bitmap 3 high, that pixel is stored in row 2
  // - y.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      SetPixelStored(dib, x, 2 - y, Bgr{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 200});

  // Painted partly off the target's left and bottom edges.
  Picture32 target(3, 3);
  // The -1 sizes take the whole source here. Placed at (-1, 1), target (x, y) receives source (x +
  // 1, y - 1). The source's column 0 and the target's row 0 therefore fall outside the copy.
  dib.PaintPicture(target.surface(), -1, 1, -1, -1, 0, 0, SRCCOPY);
  EXPECT_EQ(target.at(0, 0), (Bgr{0, 0, 0}));
  EXPECT_EQ(target.at(0, 1), (Bgr{1, 0, 200}));  // source (1, 0)
  EXPECT_EQ(target.at(2, 2), (Bgr{3, 1, 200}));  // source (3, 1)
  // Byte 3 is the fourth byte of target pixel (0, 0), which the copy does not reach.
  EXPECT_EQ(target.bytes[3], 0) << "untouched pixels keep their bytes";
  // Byte index (1 * 3 + 0) * 4 + 3 is the fourth byte of target pixel (0, 1).
  EXPECT_EQ(target.bytes[(1 * 3 + 0) * 4 + 3], 0xFF) << "written pixels are opaque";

  // A source rectangle that reaches past the source reads nothing outside it.
  Picture32 small(2, 2);
  small.set(0, 0, {9, 9, 9});
  small.set(1, 1, {7, 7, 7});
  // The copy starts at source (1, 1) of a 2 x 2 picture, so only that one pixel lands, at bitmap
  // (0, 0).
  dib.LoadPictureBlt(small.surface(), 1, 1, -1, -1, SRCCOPY);
  EXPECT_EQ(PixelTop(dib, 0, 0), (Bgr{7, 7, 7}));
  EXPECT_EQ(PixelTop(dib, 1, 0), (Bgr{1, 0, 200})) << "outside the copied part";
  EXPECT_EQ(PixelTop(dib, 0, 1), (Bgr{0, 1, 200}));

  // Coordinates far outside any surface, whose sums would overflow 32 bits.
  constexpr int kMax = std::numeric_limits<std::int32_t>::max();
  // Offsets and sizes at the int32 limit must be clipped to nothing without overflow; the call
  // still reports success.
  EXPECT_TRUE(BltSurface(target.surface(), kMax, kMax, kMax, kMax, dib.hdc(), kMax, kMax, SRCCOPY));
  // Here the origin is far to the left and the size reaches just back to zero, so again no pixel
  // is in range.
  EXPECT_TRUE(BltSurface(target.surface(), -kMax, -kMax, kMax, kMax, dib.hdc(), 0, 0, SRCCOPY));
  // A source without pixels makes the blit fail.
  EXPECT_FALSE(BltSurface(target.surface(), 0, 0, 1, 1, PixelSurface{}, 0, 0, SRCCOPY));
  EXPECT_FALSE(BltSurface(target.surface(), 0, 0, 1, 1, dib.hdc(), 0, 0, 0x12345)) << "unknown rop";
}

TEST(DIBSection, RasterOperationsCombineSourceAndDestination) {
  struct Case {
    std::int32_t rop;
    std::uint8_t expected;  // source 0x0F onto destination 0x3C
  };
  // Worked per byte: 0x0F | 0x3C = 0x3F, 0x0F & 0x3C = 0x0C, 0x0F ^ 0x3C = 0x33, ~0x0F = 0xF0,
  // ~0x3C = 0xC3.
  const Case cases[] = {{SRCCOPY, 0x0F},   {SRCPAINT, 0x3F},  {SRCAND, 0x0C},    {SRCINVERT, 0x33},
                        {NOTSRCCOPY, 0xF0}, {DSTINVERT, 0xC3}, {BLACKNESS, 0x00}, {WHITENESS, 0xFF}};
  for (const Case& c : cases) {
    cDIBSection src, dst;
    ASSERT_TRUE(src.Create(1, 1));
    ASSERT_TRUE(dst.Create(1, 1));
    SetPixelStored(src, 0, 0, {0x0F, 0x0F, 0x0F});
    SetPixelStored(dst, 0, 0, {0x3C, 0x3C, 0x3C});
    // The source bitmap's hdc serves as the picture to copy from.
    dst.LoadPictureBlt(src.hdc(), 0, 0, -1, -1, c.rop);
    EXPECT_EQ(PixelTop(dst, 0, 0), (Bgr{c.expected, c.expected, c.expected})) << std::hex << c.rop;
  }
}

TEST(DIBSection, BlitOntoItselfReadsTheSourceBeforeWriting) {
  cDIBSection dib;
  ASSERT_TRUE(dib.Create(4, 1));
  for (int x = 0; x < 4; ++x) SetPixelStored(dib, x, 0, {static_cast<std::uint8_t>(x + 1), 0, 0});
  // shift right by one pixel within the same bitmap
  BltSurface(dib.hdc(), 1, 0, 3, 1, dib.hdc(), 0, 0, SRCCOPY);
  EXPECT_EQ(PixelTop(dib, 1, 0).b, 1);
  EXPECT_EQ(PixelTop(dib, 2, 0).b, 2);
  EXPECT_EQ(PixelTop(dib, 3, 0).b, 3);
}

// Records what the bitmap asks of the clipboard and lets a test choose availability and the answer
// to PutBitmap.
class FakeClipboard : public DibClipboard {
public:
  bool available = true;
  bool accept = true;
  std::vector<std::string> messages;
  int puts = 0;
  int putWidth = 0;
  bool Available() override { return available; }
  void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
  bool PutBitmap(const cDIBSection& image) override {
    ++puts;
    putWidth = image.Width();
    return accept;
  }
};

TEST(DIBSection, ClipboardCopyAsBitmapOnlyAndReportsRefusal) {
  cDIBSection dib;
  ASSERT_TRUE(dib.Create(5, 3));

  FakeClipboard clip;
  // The true argument asks for a DIB copy. That copy is refused with a message and never reaches
  // PutBitmap.
  EXPECT_FALSE(dib.CopyToClipboard(true, clip));
  ASSERT_EQ(clip.messages.size(), 1u);
  EXPECT_EQ(clip.messages[0], "I don't know how to put a DIB on the clipboard! Copy as bitmap instead!!!");
  EXPECT_EQ(clip.puts, 0) << "a copy as DIB does not touch the clipboard";

  // The bitmap copy passes the bitmap itself, as the recorded width of 5 shows.
  EXPECT_TRUE(dib.CopyToClipboard(false, clip));
  EXPECT_EQ(clip.puts, 1);
  EXPECT_EQ(clip.putWidth, 5);

  clip.accept = false;
  // The clipboard's refusal is passed back as false.
  EXPECT_FALSE(dib.CopyToClipboard(false, clip));

  FakeClipboard none;
  none.available = false;
  // When the clipboard is unavailable, both kinds of copy fail before any message is shown.
  EXPECT_FALSE(dib.CopyToClipboard(false, none));
  EXPECT_FALSE(dib.CopyToClipboard(true, none));
  EXPECT_TRUE(none.messages.empty());

  cDIBSection empty;
  FakeClipboard clip2;
  // A bitmap that was never created is not offered to the clipboard.
  EXPECT_FALSE(empty.CopyToClipboard(false, clip2));
  EXPECT_EQ(clip2.puts, 0);
}

// Widths 1, 7, 300 and 5 leave filler bytes in each row, and the heights of 1 test single-row
// bitmaps.
const std::array<std::pair<int, int>, 6> kOddSizes{{{1, 1}, {1, 7}, {7, 1}, {1, 300}, {300, 1}, {5, 3}}};

TEST(DIBSection, RandomFillKeepsItsColourRulesAndTheFillerBytes) {
  for (auto [w, h] : kOddSizes) {
    for (bool gray : {false, true}) {
      cDIBSection dib;
      ASSERT_TRUE(dib.Create(w, h));
      // Filler is set to 0xAB beforehand, so any write past a row's pixels shows up.
      FillPadding(dib, 0xAB);
      // With gray, all three channels are equal; without it, blue stays 0 while green and red
      // vary.
      dib.RandomiseBits(gray);
      EXPECT_TRUE(PaddingIs(dib, 0xAB)) << w << "x" << h;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const Bgr p = PixelTop(dib, x, y);
          if (gray) {
            EXPECT_TRUE(p.b == p.g && p.g == p.r) << x << "," << y;
          } else {
            EXPECT_EQ(p.b, 0) << x << "," << y;
          }
        }
    }
  }
  // Over many pixels both ends of the range and varied values show up.
  cDIBSection big;
  ASSERT_TRUE(big.Create(200, 100));
  big.RandomiseBits(false);
  int low = 0, high = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) {
      const Bgr p = PixelTop(big, x, y);
      low += p.g < 64;
      high += p.r >= 192;
    }
  // Of 20000 pixels, about a quarter would fall in each end quarter if values spread evenly.
  // Requiring more than 4000 tolerates random spread but catches a narrow or constant fill.
  EXPECT_GT(low, 4000);
  EXPECT_GT(high, 4000);
}

TEST(DIBSection, ResampleOfTheSameSizeIsAnIdenticalCopy) {
  cDIBSection dib;
  ASSERT_TRUE(dib.Create(64, 48));
  dib.RandomiseBits(false);
  // Resample takes the height first, so 48, 64 is the same size as the source.
  auto copy = dib.Resample(48, 64);
  ASSERT_TRUE(copy);
  // The copy owns a new buffer rather than sharing the source's pixels.
  EXPECT_NE(copy->DIBSectionBitsPtr(), dib.DIBSectionBitsPtr());
  EXPECT_EQ(std::memcmp(copy->DIBSectionBitsPtr(), dib.DIBSectionBitsPtr(), dib.Header().biSizeImage), 0);
}

TEST(DIBSection, ResampleInterpolatesBilinearly) {
  cDIBSection dib;
  ASSERT_TRUE(dib.Create(640, 480));
  for (int row = 0; row < 480; ++row)
    for (int x = 0; x < 640; ++x)
      SetPixelStored(dib, x, row, {static_cast<std::uint8_t>((x * 100) % 256), static_cast<std::uint8_t>(row % 256), 50});

  auto half = dib.Resample(240, 320);  // height first
  ASSERT_TRUE(half);
  EXPECT_EQ(half->Width(), 320);
  EXPECT_EQ(half->Height(), 240);
  // target (1, 0): source columns 1 and 2 with fx = 0.996875, 100 and 200
  const std::uint8_t* p = half->DIBSectionBitsPtr() + 3;
  // 100 + 0.996875 * 100 = 199.7, and the check expects 200, so the result is rounded, not cut.
  EXPECT_EQ(p[0], 200);
  // Target row 0 samples source row 0, whose green is 0.
  EXPECT_EQ(p[1], 0);
  EXPECT_EQ(p[2], 50);
  // stored row 1: sy = 479/240, source rows 1 and 2 with fy = 0.9958333
  const std::uint8_t* q = half->DIBSectionBitsPtr() + half->BytesPerScanLine();
  // 1 + 0.9958333 * 1 = 1.996, which rounds to 2.
  EXPECT_EQ(q[1], 2);
}

TEST(DIBSection, ResampleStaysInsideThinSourcesUpAndDown) {
  // Sources one pixel wide or high, resampled up and down: the uniform colour must
  // come through unchanged (a read outside the source would bring in other bytes,
  // and the sanitizer build reports it).
  const std::array<std::pair<int, int>, 10> targets{{{1, 1}, {1, 9}, {9, 1}, {3, 17}, {17, 3},
                                                     {40, 40}, {2, 600}, {600, 2}, {1, 300}, {300, 1}}};
  for (auto [sw, sh] : kOddSizes) {
    cDIBSection src;
    ASSERT_TRUE(src.Create(sw, sh));
    for (int row = 0; row < sh; ++row)
      for (int x = 0; x < sw; ++x) SetPixelStored(src, x, row, {10, 120, 240});
    // Filler bytes of 0xEE would change the colour if the interpolation read past a row's pixels.
    FillPadding(src, 0xEE);
    for (auto [tw, th] : targets) {
      // Height first, then width, as in every Resample call here.
      auto out = src.Resample(th, tw);
      ASSERT_TRUE(out) << sw << "x" << sh << " -> " << tw << "x" << th;
      ASSERT_EQ(out->Width(), tw);
      ASSERT_EQ(out->Height(), th);
      for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x)
          ASSERT_EQ(PixelTop(*out, x, y), (Bgr{10, 120, 240}))
              << sw << "x" << sh << " -> " << tw << "x" << th << " at " << x << "," << y;
    }
  }

  // A one-pixel-wide gradient keeps interpolating along the other axis.
  cDIBSection column;
  ASSERT_TRUE(column.Create(1, 3));
  SetPixelStored(column, 0, 0, {0, 0, 0});
  SetPixelStored(column, 0, 1, {100, 100, 100});
  SetPixelStored(column, 0, 2, {200, 200, 200});
  auto tall = column.Resample(4, 2);  // sy = 2/4: rows 0, 0.5, 1, 1.5
  ASSERT_TRUE(tall);
  const int expected[4] = {0, 50, 100, 150};
  for (int row = 0; row < 4; ++row) {
    const std::uint8_t* p = tall->DIBSectionBitsPtr() + row * tall->BytesPerScanLine();
    EXPECT_EQ(p[0], expected[row]) << "row " << row;
    // Byte 3 is the second pixel of the row; with a one-pixel-wide source, both columns must equal
    // the same value.
    EXPECT_EQ(p[3], expected[row]) << "row " << row << ", second column";
  }
}

TEST(DIBSection, ResampleRefusesWhatCannotBeMade) {
  cDIBSection dib;
  ASSERT_TRUE(dib.Create(4, 4));
  // A zero or negative size yields no bitmap.
  EXPECT_FALSE(dib.Resample(0, 4));
  EXPECT_FALSE(dib.Resample(4, -1));
  EXPECT_FALSE(dib.Resample(30000, 30000)) << "too large, refused before any memory is taken";
  cDIBSection empty;
  EXPECT_FALSE(empty.Resample(2, 2)) << "nothing to resample";
}

TEST(DIBSection, MovingHandsOverThePixels) {
  cDIBSection a;
  ASSERT_TRUE(a.Create(2, 2));
  const std::uint8_t* bits = a.DIBSectionBitsPtr();
  // Moving transfers the pixel buffer itself rather than copying it.
  cDIBSection b = std::move(a);
  EXPECT_EQ(b.DIBSectionBitsPtr(), bits);
  EXPECT_EQ(b.Width(), 2);
  // The moved-from bitmap is left without a handle.
  EXPECT_EQ(a.hDib(), 0u);  // NOLINT(bugprone-use-after-move): the moved-from state is defined
}

}  // namespace
}  // namespace tarn
