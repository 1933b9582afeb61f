#pragma once
// FileDialogs shown with QFileDialog, modal over a parent window. Qt's own
// dialog is used on every desktop, so it behaves the same everywhere.

#include <QPointer>
#include <QWidget>

#include "platform/FileDialogs.h"

namespace tarn {

class QtFileDialogs : public FileDialogs {
 public:
  explicit QtFileDialogs(QWidget* parent = nullptr) : parent_(parent) {}
  std::optional<QString> openFile(const QString& title, const QString& startPath,
                                  const QString& filter) override;
  std::optional<QString> saveFile(const QString& title, const QString& startPath, const QString& filter,
                                  bool confirmOverwrite = false) override;
  std::optional<QString> chooseFolder(const QString& title, const QString& startFolder) override;

 private:
  QPointer<QWidget> parent_;
};

}  // namespace tarn
