#pragma once
// The save box of the monthly PDF reports and the opening of a finished report.

#include <QString>
#include <filesystem>
#include <optional>

#include "platform/DocumentOpener.h"
#include "platform/FileDialogs.h"
#include "platform/Messages.h"
#include "platform/SaveBox.h"

namespace tarn {

inline constexpr const char* kPdfFilter = "Fichiers PDF (*.pdf)|*.pdf";
inline constexpr const char* kReportSaveTitle = "Enregistrer sous";

// Shows the save box on `proposal` with the PDF filter; the box itself asks
// before an existing file is replaced. A chosen name that does not end in
// ".pdf" (any case) gets ".pdf"; when that longer name already exists the user
// is asked whether to replace it, and on "No" the box comes again on it. A
// name the durable writer refuses gets a box that says why and the box again
// (AskSaveFile), before the report is built. Nothing when the user cancels.
std::optional<std::filesystem::path> AskReportFile(FileDialogs& dialogs, Messages& messages,
                                                   const std::filesystem::path& proposal,
                                                   const QString& title = QString::fromUtf8(kReportSaveTitle));

// Asks for the finished report to be opened once and returns at once. When
// the answer comes that no viewer could open it, a box says so and names the
// file; `messages` must outlive `opener` (an answer after the opener has gone
// is not reported).
void OpenFinishedReport(DocumentOpener& opener, Messages& messages, const std::filesystem::path& file);

}  // namespace tarn
