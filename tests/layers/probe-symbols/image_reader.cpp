// A reader around RegularFile: a picture read through a reader on a name.
#include <QImage>
#include <QImageReader>

QImage ProbeImageReader(const QString& name) {
  QImageReader reader(name);
  return reader.read();
}
