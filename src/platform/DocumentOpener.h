#pragma once
// Opens a finished document (a PDF report) in the user's viewer, without a
// shell and without a command line.

#include <filesystem>

namespace tarn {

class DocumentOpener {
 public:
  virtual ~DocumentOpener() = default;
  // False when no viewer could be started for the file.
  virtual bool open(const std::filesystem::path& file) = 0;
};

// QDesktopServices::openUrl(QUrl::fromLocalFile(file)).
class QtDocumentOpener : public DocumentOpener {
 public:
  bool open(const std::filesystem::path& file) override;
};

}  // namespace tarn
