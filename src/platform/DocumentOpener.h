#pragma once
// Opens a finished document (a PDF report) in the user's viewer, without a
// shell and without a command line, and without waiting for it.

#include <QObject>
#include <cstddef>
#include <filesystem>
#include <functional>

namespace tarn {

class DocumentOpener {
 public:
  // Called once with the opener's answer: true when a viewer has the file,
  // false when none could open it.
  using Answer = std::function<void(bool opened)>;

  virtual ~DocumentOpener() = default;
  // Asks for `file` to be opened and returns at once; `answered` comes when
  // the answer does, from the event loop. An opener that has not answered
  // yet has said neither: nothing is called until it does.
  virtual void open(const std::filesystem::path& file, Answer answered) = 0;
};

// The desktop's opener, xdg-open, given the file's absolute path as its one
// argument, started without waiting on the caller's thread: its end is its
// answer, 0 once a viewer has the file, another code (3: no viewer for the
// type), a crash or a failed start when none could open it. An xdg-open
// that keeps running (a viewer that holds it until it closes) has not
// answered: no report, neither a failure nor an opening, until it ends,
// however long that takes. Without xdg-open on the PATH,
// QDesktopServices::openUrl(QUrl::fromLocalFile(file)), answered at once.
// An answer that comes after the opener is gone is not reported; the
// launcher is never stopped by it (stopping it could close the viewer).
class QtDocumentOpener : public DocumentOpener {
 public:
  QtDocumentOpener();
  ~QtDocumentOpener() override;
  QtDocumentOpener(const QtDocumentOpener&) = delete;
  QtDocumentOpener& operator=(const QtDocumentOpener&) = delete;

  void open(const std::filesystem::path& file, Answer answered) override;
  // Launchers started that have not answered yet.
  std::size_t pending() const { return pending_; }

 private:
  // The context of every answer's connection: gone with the opener, so that
  // no answer reaches a caller that has gone too.
  QObject answers_;
  std::size_t pending_ = 0;
};

}  // namespace tarn
