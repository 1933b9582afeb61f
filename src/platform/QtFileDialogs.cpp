#include "platform/QtFileDialogs.h"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeDatabase>
#include <QStringList>

#include "platform/RunModal.h"

namespace tarn {

QString QtFilterFromPairs(const QString& filter) {
  if (!filter.contains(QLatin1Char('|'))) return filter;  // already in Qt's form
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList out;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
    // Qt reads the patterns from the last parentheses of the description, so
    // the pattern half replaces any the description already shows.
    QString description = parts[i].trimmed();
    if (description.endsWith(QLatin1Char(')'))) {
      const qsizetype open = description.lastIndexOf(QLatin1Char('('));
      if (open >= 0) description = description.left(open).trimmed();
    }
    out << QStringLiteral("%1 (%2)").arg(description, patterns);
  }
  return out.join(QStringLiteral(";;"));
}

// Qt's own provider names a file's type from its first bytes when its name
// does not settle it, and does so on the user interface thread for every file
// the box lists: /proc/kmsg, a file of a hung network share or a FIFO opened by
// a less careful reader never answer, and the panel would freeze. Here the
// type and the icon come from the name and the file's kind (stat) alone.
QIcon NameOnlyIconProvider::icon(const QFileInfo& info) const {
  if (info.isRoot()) return QFileIconProvider::icon(Drive);
  if (info.isDir()) return QFileIconProvider::icon(Folder);
  return QFileIconProvider::icon(File);
}

QString NameOnlyIconProvider::type(const QFileInfo& info) const {
  if (info.isRoot()) return QGuiApplication::translate("QAbstractFileIconProvider", "Drive");
  if (info.isDir()) return QGuiApplication::translate("QAbstractFileIconProvider", "Folder", "All other platforms");
  // By the name (and, for a FIFO, a device or a socket, by stat): never by the contents.
  const QMimeType mime = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension);
  return mime.comment().isEmpty() ? mime.name() : mime.comment();
}

namespace {

// The box is made on no folder of the caller's; the provider comes first, and
// only then the start folder and file: Qt names the start file's type as soon
// as it is selected, on this thread.
void Prepare(QFileDialog& dialog, NameOnlyIconProvider& provider, const QString& startPath) {
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setIconProvider(&provider);
  if (startPath.isEmpty()) return;
  const QFileInfo start(startPath);
  if (start.isDir()) {
    dialog.setDirectory(startPath);
    return;
  }
  // A file (that may not exist yet): its folder, and its name in "Nom de fichier".
  dialog.setDirectory(start.absolutePath());
  if (!start.fileName().isEmpty()) dialog.selectFile(start.absoluteFilePath());
}

std::optional<QString> Run(QFileDialog& dialog) {
  if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

}  // namespace

std::optional<QString> QtFileDialogs::openFile(const QString& title, const QString& startPath,
                                               const QString& filter) {
  NameOnlyIconProvider provider;  // outlives the box
  QFileDialog dialog(parent_.data(), title, QString(), QtFilterFromPairs(filter));
  Prepare(dialog, provider, startPath);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  return Run(dialog);
}

std::optional<QString> QtFileDialogs::saveFile(const QString& title, const QString& startPath,
                                               const QString& filter, bool confirmOverwrite) {
  NameOnlyIconProvider provider;
  QFileDialog dialog(parent_.data(), title, QString(), QtFilterFromPairs(filter));
  Prepare(dialog, provider, startPath);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !confirmOverwrite);
  return Run(dialog);
}

std::optional<QString> QtFileDialogs::chooseFolder(const QString& title, const QString& startFolder) {
  NameOnlyIconProvider provider;
  QFileDialog dialog(parent_.data(), title);
  Prepare(dialog, provider, startFolder);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  return Run(dialog);
}

}  // namespace tarn
