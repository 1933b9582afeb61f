// A writer around AtomicFile: a picture saved under a name.
#include <QImage>

bool ProbeImageSave(const QImage& image, const QString& target) { return image.save(target, "JPG"); }
