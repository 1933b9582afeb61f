// A writer around AtomicFile: a picture written through a writer on a name.
#include <QImage>
#include <QImageWriter>

bool ProbeImageWriter(const QImage& image, const QString& name) {
  QImageWriter writer(name);
  return writer.write(image);
}
