// A reader around RegularFile: a picture read by its name.
#include <QImage>

int ProbeImageFile(const QString& fileName) {
  QImage picture(fileName);
  return picture.width();
}
