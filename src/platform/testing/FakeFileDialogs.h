#pragma once
// FileDialogs for tests: records every box and answers from a queue; an empty
// queue answers as a cancel.

#include <deque>
#include <optional>
#include <vector>

#include "platform/FileDialogs.h"

namespace tarn {

class FakeFileDialogs : public FileDialogs {
 public:
  enum class Kind { Open, Save, Folder };
  struct Call {
    Kind kind;
    QString title;
    QString start;
    QString filter;            // empty for the folder chooser
    bool confirmOverwrite = false;
  };

  std::deque<std::optional<QString>> answers;  // std::nullopt = the user cancels
  std::vector<Call> calls;

  std::optional<QString> openFile(const QString& title, const QString& startPath,
                                  const QString& filter) override;
  std::optional<QString> saveFile(const QString& title, const QString& startPath, const QString& filter,
                                  bool confirmOverwrite = false) override;
  std::optional<QString> chooseFolder(const QString& title, const QString& startFolder) override;

 private:
  std::optional<QString> next();
};

}  // namespace tarn
