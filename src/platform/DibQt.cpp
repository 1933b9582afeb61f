#include "platform/DibQt.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPixmap>
#include <QWidget>
#include <QtEndian>

#include "platform/Messages.h"
#include "platform/Utf8Text.h"

namespace tarn {

// RGB32 keeps each pixel as the 32-bit value 0xAARRGGBB: blue first in memory on
// a little-endian machine, which is what PixelFormat::Bgrx32 describes.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the 32-bit pixel layout assumes little-endian");

namespace {

bool IsBgrx32(QImage::Format f) {
  return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 ||
         f == QImage::Format_ARGB32_Premultiplied;
}

// A surface that is only read from: the pixels are not written through it.
PixelSurface ReadSurface(const QImage& image) {
  return PixelSurface{const_cast<std::uint8_t*>(image.constBits()), image.width(), image.height(),
                      static_cast<std::ptrdiff_t>(image.bytesPerLine()), PixelFormat::Bgrx32, false};
}

}  // namespace

PixelSurface SurfaceOf(QImage& image) {
  if (image.isNull()) return {};
  if (!IsBgrx32(image.format())) image.convertTo(QImage::Format_RGB32);
  std::uint8_t* bits = image.bits();  // detaches
  return PixelSurface{bits, image.width(), image.height(),
                      static_cast<std::ptrdiff_t>(image.bytesPerLine()), PixelFormat::Bgrx32, false};
}

void CreateFromPicture(cDIBSection& dib, const QImage& picture) {
  if (picture.isNull()) return;
  if (IsBgrx32(picture.format())) {
    dib.CreateFromPicture(ReadSurface(picture));
    return;
  }
  const QImage converted = picture.convertToFormat(QImage::Format_RGB32);
  dib.CreateFromPicture(ReadSurface(converted));
}

void CreateFromWindow(cDIBSection& dib, QWidget& window) {
  CreateFromPicture(dib, window.grab().toImage());
}

QImage ToImage(const cDIBSection& dib) {
  if (!dib.hdc().valid()) return {};
  QImage image(dib.Width(), dib.Height(), QImage::Format_RGB32);
  if (image.isNull()) return {};
  dib.PaintPicture(SurfaceOf(image), 0, 0, -1, -1, 0, 0, SRCCOPY);
  return image;
}

bool QtDibClipboard::Available() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr &&
         QGuiApplication::clipboard() != nullptr;
}

void QtDibClipboard::ShowMessage(std::string_view text) {
  messages_.plain(FromUtf8(text));
}

bool QtDibClipboard::PutBitmap(const cDIBSection& image) {
  const QImage bitmap = ToImage(image);
  if (bitmap.isNull()) return false;
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->setImage(bitmap);
  // The clipboard gives no answer of its own: it accepted the bitmap when it
  // now offers an image.
  const QMimeData* data = clipboard->mimeData();
  return data != nullptr && data->hasImage();
}

}  // namespace tarn
