#pragma once
// File open/save boxes and the folder chooser. Filters are given as the
// panel's windows write them: description|pattern pairs separated by '|'
// ("Evenement Files (*.evn)|*.evn"), patterns separated by ';'.
// Every call returns the chosen path, or nothing when the user cancels.

#include <QString>
#include <optional>

namespace tarn {

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;

  virtual std::optional<QString> openFile(const QString& title, const QString& startPath,
                                          const QString& filter) = 0;
  // An existing file is replaced without a question unless confirmOverwrite.
  virtual std::optional<QString> saveFile(const QString& title, const QString& startPath,
                                          const QString& filter, bool confirmOverwrite = false) = 0;
  virtual std::optional<QString> chooseFolder(const QString& title, const QString& startFolder) = 0;
};

// "Evenement Files (*.evn)|*.evn|All|*.*" -> "Evenement Files (*.evn);;All (*.*)"
QString QtFilterFromPairs(const QString& filter);

}  // namespace tarn
