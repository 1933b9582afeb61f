#pragma once
// The one way the program asks for a file to write: the save box, then the
// durable writer's check of the name (CheckWriteTarget), before any work is
// done for the file. A name it refuses (a folder, a FIFO, a device, another
// user's name in a shared folder, a folder that may not be written) gets a box
// that says why, and the save box comes again on that name. Qt's own overwrite
// question, when asked for, comes first: a FIFO or a device is refused even
// after the user said yes to it.

#include <QString>
#include <filesystem>
#include <functional>
#include <optional>

#include "platform/FileDialogs.h"
#include "platform/Messages.h"

namespace tarn {

// Shows "Impossible de créer le fichier <path> : <reason> ; choisissez un
// autre nom ou un autre dossier" when `file` cannot
// be written as the durable writer writes it; true then, false (no box) when
// it can.
bool RefuseUnwritableTarget(Messages& messages, const std::filesystem::path& file);

// The file a chosen name stands for (a suffix added, say), or nothing to show
// the save box again on `chosen`, which the rule may change to the name the
// box comes again on.
using SaveNameRule = std::function<std::optional<std::filesystem::path>(QString& chosen)>;

// The save box until the user cancels (nothing) or names a file that can be
// written. `rule`, when given, turns the chosen name into the file written
// before that file is checked.
std::optional<std::filesystem::path> AskSaveFile(FileDialogs& dialogs, Messages& messages, const QString& title,
                                                 const QString& startPath, const QString& filter,
                                                 bool confirmOverwrite, const SaveNameRule& rule = {});

}  // namespace tarn
