#pragma once
// FileDialogs shown with QFileDialog, modal over a parent window. Qt's own
// dialog is used on every desktop, so it behaves the same everywhere.

#include <QFileIconProvider>
#include <QPointer>
#include <QWidget>

#include "platform/FileDialogs.h"

namespace tarn {

// The icons and type names of every listed file from its name and its kind
// (folder, file, FIFO, device) alone: no listed file is ever opened, so no
// folder a user can type (/proc/, a FIFO's) freezes the panel. Every box of
// QtFileDialogs uses it.
class NameOnlyIconProvider : public QFileIconProvider {
 public:
  using QFileIconProvider::icon;
  QIcon icon(const QFileInfo& info) const override;
  QString type(const QFileInfo& info) const override;
};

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
