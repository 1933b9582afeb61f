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

// The desktop's opener, xdg-open, given the file's absolute path as its one
// argument, and its answer read: it ends with 0 once a viewer has the file,
// with another code when none could open it (3: no viewer for the type).
// An xdg-open that is still running after a while has started a viewer that
// keeps it waiting: that counts as opened. Without xdg-open on the PATH,
// QDesktopServices::openUrl(QUrl::fromLocalFile(file)).
class QtDocumentOpener : public DocumentOpener {
 public:
  bool open(const std::filesystem::path& file) override;
};

}  // namespace tarn
