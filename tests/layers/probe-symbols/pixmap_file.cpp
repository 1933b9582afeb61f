// A reader around RegularFile: a pixmap loaded from a name.
#include <QPixmap>

bool ProbePixmapFile(QPixmap& pixmap, const QString& fileName) { return pixmap.load(fileName); }
