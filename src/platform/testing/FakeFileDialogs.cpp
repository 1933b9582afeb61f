/*
 * Each box method records its call, then answers through next() from the front of the queue. The
 * folder chooser records an empty filter and no overwrite check.
 */
#include "platform/testing/FakeFileDialogs.h"

namespace tarn {

std::optional<QString> FakeFileDialogs::next() {
  // An empty queue and a queued std::nullopt both answer as a cancel; any queued answer is used
  // once, so a test queues one answer per box it expects.
  if (answers.empty()) return std::nullopt;
  const bool chosen = answers.front().has_value();
  const QString path = chosen ? *answers.front() : QString();
  answers.pop_front();
  if (!chosen) return std::nullopt;
  return path;
}

std::optional<QString> FakeFileDialogs::openFile(const QString& title, const QString& startPath,
                                                 const QString& filter) {
  calls.push_back({Kind::Open, title, startPath, filter, false});
  return next();
}

std::optional<QString> FakeFileDialogs::saveFile(const QString& title, const QString& startPath,
                                                 const QString& filter, bool confirmOverwrite) {
  calls.push_back({Kind::Save, title, startPath, filter, confirmOverwrite});
  return next();
}

std::optional<QString> FakeFileDialogs::chooseFolder(const QString& title, const QString& startFolder) {
  calls.push_back({Kind::Folder, title, startFolder, QString(), false});
  return next();
}

}  // namespace tarn
