#include "platform/QtFileDialogs.h"

#include <QFileDialog>
#include <QStringList>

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

namespace {

std::optional<QString> Run(QFileDialog& dialog) {
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

}  // namespace

std::optional<QString> QtFileDialogs::openFile(const QString& title, const QString& startPath,
                                               const QString& filter) {
  QFileDialog dialog(parent_.data(), title, startPath, QtFilterFromPairs(filter));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  return Run(dialog);
}

std::optional<QString> QtFileDialogs::saveFile(const QString& title, const QString& startPath,
                                               const QString& filter, bool confirmOverwrite) {
  QFileDialog dialog(parent_.data(), title, startPath, QtFilterFromPairs(filter));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !confirmOverwrite);
  return Run(dialog);
}

std::optional<QString> QtFileDialogs::chooseFolder(const QString& title, const QString& startFolder) {
  QFileDialog dialog(parent_.data(), title, startFolder);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  return Run(dialog);
}

}  // namespace tarn
