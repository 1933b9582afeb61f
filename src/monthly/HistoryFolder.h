#pragma once
// The history folder of a month is checked before the month is read: a folder
// that cannot be listed, or whose files cannot be opened, would otherwise read
// as a month of missing days and give a blank report.

#include <filesystem>
#include <optional>

#include "monthly/MonthStats.h"

namespace tarn {

// Nothing when this process can list `folder` and open the files in it; else
// the failure to report, its description naming the folder and the system's
// reason (76 "Chemin d'accès introuvable" when there is no such folder, 75
// "Erreur d'accès au chemin/fichier" otherwise).
std::optional<MonthLoadError> CheckHistoryFolder(const std::filesystem::path& folder);

}  // namespace tarn
