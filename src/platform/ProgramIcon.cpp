#include "platform/ProgramIcon.h"

#include <QDir>
#include <QSize>
#include <QString>
#include <QStringList>

// The resource lives in a static library: its registration is called
// explicitly so that the linker keeps it (in the global namespace, where Qt's
// macro declares the registration function).
static void InitIconResource() { Q_INIT_RESOURCE(tarnscope); }

namespace tarn {

QIcon BuiltInProgramIcon() {
  InitIconResource();
  QIcon icon;
  // tarnscope-<size>.png, one per size the build draws.
  const QDir folder(QStringLiteral(":/icons"));
  for (const QString& name : folder.entryList({QStringLiteral("tarnscope-*.png")})) {
    const int size = name.section(QLatin1Char('-'), 1).section(QLatin1Char('.'), 0, 0).toInt();
    if (size > 0) icon.addFile(folder.filePath(name), QSize(size, size));
  }
  return icon;
}

QIcon ProgramIcon() { return QIcon::fromTheme(QStringLiteral("tarnscope"), BuiltInProgramIcon()); }

}  // namespace tarn
