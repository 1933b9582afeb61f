/*
 * Tests conversions between cDIBSection and Qt: capturing a widget, converting a QImage both ways,
 * and copying to the clipboard through QtDibClipboard. StoredPixel reads the bitmap's bytes
 * directly, so the tests check its storage order as well as the colours. Rows are stored
 * bottom-up, 3 bytes per pixel in blue, green, red order.
 */
#include "platform/DibQt.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QWidget>

#include "platform/testing/FakeMessages.h"

namespace tarn {
namespace {

// Stored pixel (x, row) of the bitmap, row 0 at the bottom, as 0xRRGGBB.
QRgb StoredPixel(const cDIBSection& dib, int x, int row) {
  // Rows are stepped by BytesPerScanLine, not width × 3, so any row padding is skipped.
  const std::uint8_t* p = dib.DIBSectionBitsPtr() + row * dib.BytesPerScanLine() + x * 3;
  return qRgb(p[2], p[1], p[0]);
}

// A window painted red in its top half and blue in its bottom half.
class TwoColourWindow : public QWidget {
public:
  TwoColourWindow() { setFixedSize(40, 30); }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // Rows 0 to 14 are red and rows 15 to 29 are blue, so the top and bottom rows tell the
    // capture's row order.
    p.fillRect(0, 0, 40, 15, QColor(255, 0, 0));
    p.fillRect(0, 15, 40, 15, QColor(0, 0, 255));
  }
};

TEST(DibQt, WindowCaptureKeepsTopAndBottom) {
  TwoColourWindow window;
  cDIBSection dib;
  CreateFromWindow(dib, window);
  ASSERT_EQ(dib.Width(), 40);
  ASSERT_EQ(dib.Height(), 30);
  // In a bitmap of height 30, stored row 29 is the window's top row.
  EXPECT_EQ(StoredPixel(dib, 5, 29), qRgb(255, 0, 0)) << "the top row is stored last";
  EXPECT_EQ(StoredPixel(dib, 5, 0), qRgb(0, 0, 255)) << "the bottom row is stored first";
}

TEST(DibQt, PictureOfAnyFormatRoundTrips) {
  QImage picture(3, 2, QImage::Format_RGB888);
  const QRgb colours[2][3] = {{qRgb(1, 2, 3), qRgb(4, 5, 6), qRgb(7, 8, 9)},
                              {qRgb(10, 11, 12), qRgb(13, 14, 15), qRgb(200, 100, 50)}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) picture.setPixel(x, y, colours[y][x]);

  cDIBSection dib;
  CreateFromPicture(dib, picture);
  ASSERT_EQ(dib.Width(), 3);
  // Picture pixel (2, 1) lies on the bottom image row, which is stored first, as row 0.
  EXPECT_EQ(StoredPixel(dib, 2, 0), qRgb(200, 100, 50));

  const QImage back = ToImage(dib);
  ASSERT_EQ(back.size(), QSize(3, 2));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(back.pixel(x, y), colours[y][x]) << x << "," << y;

  cDIBSection none;
  // An empty picture gives a bitmap that converts back to a null image.
  CreateFromPicture(none, QImage());
  EXPECT_TRUE(ToImage(none).isNull());
}

TEST(DibQt, ClipboardHoldsAnImageOfTheBitmapsSize) {
  cDIBSection dib;
  // 37 pixels of 3 bytes make 111 bytes per row, not a multiple of four, so a wrong row step would
  // show.
  ASSERT_TRUE(dib.Create(37, 21));
  dib.RandomiseBits(false);
  FakeMessages messages;
  QtDibClipboard clipboard(messages);

  ASSERT_TRUE(dib.CopyToClipboard(false, clipboard));
  const QImage held = QGuiApplication::clipboard()->image();
  ASSERT_EQ(held.size(), QSize(37, 21));
  // The clipboard image runs top-down: its (0, 0) is stored row 20 and its (36, 20) is stored row
  // 0. The mask drops the alpha byte.
  EXPECT_EQ(held.pixel(0, 0) & 0xFFFFFF, StoredPixel(dib, 0, 20) & 0xFFFFFF);
  EXPECT_EQ(held.pixel(36, 20) & 0xFFFFFF, StoredPixel(dib, 36, 0) & 0xFFFFFF);
  EXPECT_TRUE(messages.boxes.empty());
}

TEST(DibQt, CopyAsDibOnlyExplainsAndLeavesTheClipboard) {
  cDIBSection dib;
  ASSERT_TRUE(dib.Create(8, 8));
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  FakeMessages messages;
  QtDibClipboard clipboard(messages);

  // Copying in DIB form puts nothing on the clipboard; it only shows the one box checked below.
  EXPECT_FALSE(dib.CopyToClipboard(true, clipboard));
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].icon, MessageIcon::None);
  EXPECT_EQ(messages.boxes[0].buttons, MessageButtons::Ok);
  EXPECT_EQ(messages.boxes[0].text,
            QStringLiteral("I don't know how to put a DIB on the clipboard! Copy as bitmap instead!!!"));
  EXPECT_TRUE(messages.boxes[0].title.isEmpty()) << "the application's title";
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
}

}  // namespace
}  // namespace tarn
