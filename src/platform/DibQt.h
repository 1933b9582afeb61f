#pragma once
// The Qt side of the bitmap class cDIBSection: a QImage as a blit surface, the
// bitmap filled from a picture or a window, painted into a picture, and put on
// the clipboard.

#include <QImage>

#include "pdf/DIBSection.h"

class QWidget;

namespace tarn {

class Messages;

// The pixels of image as a blit surface. Images that are not 32-bit RGB are
// converted to QImage::Format_RGB32 first; the image is detached, so writing
// through the surface changes this image only.
PixelSurface SurfaceOf(QImage& image);

// Makes dib the size of the picture and copies the picture into it.
void CreateFromPicture(cDIBSection& dib, const QImage& picture);

// Makes dib the size of the window and copies what the window shows into it
// (QWidget::grab(), in device pixels).
void CreateFromWindow(cDIBSection& dib, QWidget& window);

// The bitmap as a new QImage (RGB32); a null image while the bitmap is empty.
QImage ToImage(const cDIBSection& dib);

// The system clipboard for cDIBSection::CopyToClipboard. Messages come through
// messages (a box with no icon, an OK button and the application's title).
class QtDibClipboard final : public DibClipboard {
public:
  explicit QtDibClipboard(Messages& messages) : messages_(messages) {}
  bool Available() override;
  void ShowMessage(std::string_view text) override;
  bool PutBitmap(const cDIBSection& image) override;

private:
  Messages& messages_;
};

}  // namespace tarn
