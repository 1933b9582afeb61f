/*
 * Wraps the shared save box with a rule that gives a chosen report name the ".pdf" suffix, and
 * opens a finished report, warning when no viewer takes it.
 */
#include "monthly/ReportFileBox.h"

#include <system_error>

namespace tarn {

namespace {

QString Text(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

bool EndsWithPdf(const QString& name) { return name.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive); }

}  // namespace

std::optional<std::filesystem::path> AskReportFile(FileDialogs& dialogs, Messages& messages,
                                                   const std::filesystem::path& proposal, const QString& title) {
  const SaveNameRule withPdf = [&messages](QString& chosen) -> std::optional<std::filesystem::path> {
    if (EndsWithPdf(chosen)) return std::filesystem::path(chosen.toStdString());
    // The box confirmed the name without the suffix; the file written is another one.
    const QString withSuffix = chosen + QStringLiteral(".pdf");
    const std::filesystem::path path(withSuffix.toStdString());
    std::error_code ec;
    // symlink_status looks at the name itself, so a link counts as existing even when it points
    // nowhere; a status that cannot be read counts as absent.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return path;
    if (messages.question(QStringLiteral("%1 existe déjà.\nVoulez-vous le remplacer ?").arg(withSuffix))) return path;
    // On "No" the suffixed name is written back into `chosen` and no path is returned.
    chosen = withSuffix;
    return std::nullopt;
  };
  return AskSaveFile(dialogs, messages, title, Text(proposal), QString::fromUtf8(kPdfFilter),
                     /*confirmOverwrite=*/true, withPdf);
}

void OpenFinishedReport(DocumentOpener& opener, Messages& messages, const std::filesystem::path& file) {
  // The callback may run after this function returns, so it holds its own copy of the path.
  opener.open(file, [&messages, file](bool opened) {
    if (opened) return;
    messages.show(MessageIcon::Warning, MessageButtons::Ok,
                  QStringLiteral("Le fichier %1 est écrit, mais aucun lecteur PDF n'a pu l'ouvrir.").arg(Text(file)),
                  QString());
  });
}

}  // namespace tarn
