#include "platform/DocumentOpener.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace tarn {

bool QtDocumentOpener::open(const std::filesystem::path& file) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file.string())));
}

}  // namespace tarn
