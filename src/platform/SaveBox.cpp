/*
 * Shows the save box again and again until the user cancels or names a file that can be written.
 * Each refused name gets a box that says why, and the save box then reopens on that name.
 */
#include "platform/SaveBox.h"

#include <string>
#include <system_error>

#include "common/AtomicFile.h"
#include "common/SystemErrorText.h"

namespace tarn {

bool RefuseUnwritableTarget(Messages& messages, const std::filesystem::path& file) {
  const std::error_code refused = CheckWriteTarget(file);
  if (!refused) return false;
  messages.critical(QString::fromStdString(CannotCreateText(file, SystemErrorText(refused))));
  return true;
}

std::optional<std::filesystem::path> AskSaveFile(FileDialogs& dialogs, Messages& messages, const QString& title,
                                                 const QString& startPath, const QString& filter,
                                                 bool confirmOverwrite, const SaveNameRule& rule) {
  QString start = startPath;
  while (true) {
    const std::optional<QString> chosen = dialogs.saveFile(title, start, filter, confirmOverwrite);
    // An empty name counts as a cancel, like no name at all.
    if (!chosen || chosen->isEmpty()) return std::nullopt;
    start = *chosen;
    std::optional<std::filesystem::path> file = std::filesystem::path(chosen->toStdString());
    // The rule gets `start` and may rewrite it, so when it returns nothing the box reopens on the
    // name it left there.
    if (rule) file = rule(start);
    if (!file) continue;
    if (RefuseUnwritableTarget(messages, *file)) {
      // The box reopens on the file the rule made (with its suffix added, say), not on the typed
      // name.
      start = QString::fromStdString(file->string());
      continue;
    }
    return file;
  }
}

}  // namespace tarn
