#include "platform/SettingsStore.h"
#include "platform/Utf8Text.h"

#include "common/Numbers.h"
#include "common/PrivateFile.h"

#include <QSettings>
#include <QStringList>
#include <charconv>
#include <system_error>
#include <unistd.h>
#include <cstdlib>

namespace tarn {

namespace {

constexpr const char* kApplication = "TarnScope";
constexpr const char* kGroup = "Default";

QString Key(std::string_view key) {
  return FromUtf8(key);
}

std::unique_ptr<QSettings> OpenFile(const std::filesystem::path& file) {
  auto s = std::make_unique<QSettings>(QString::fromStdString(file.string()), QSettings::IniFormat);
  s->beginGroup(kGroup);
  return s;
}

}  // namespace

SettingsStore::SettingsStore() {
  const char* env = std::getenv("TARN_SETTINGS");
  if (env != nullptr && *env != '\0') {
    settings_ = OpenFile(env);
  } else {
    settings_ = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, kApplication,
                                            kApplication);
    settings_->beginGroup(kGroup);
  }
}

SettingsStore::SettingsStore(const std::filesystem::path& file) : settings_(OpenFile(file)) {}

SettingsStore::~SettingsStore() = default;

std::string SettingsStore::get(std::string_view key) const {
  const QVariant v = settings_->value(Key(key));
  // A hand-edited value with an unquoted comma reads back as a list.
  if (v.typeId() == QMetaType::QStringList) return v.toStringList().join(", ").toStdString();
  return v.toString().toStdString();
}

bool SettingsStore::set(std::string_view key, std::string_view text) {
  // The file holds the password hashes: a new one, and the folder made for
  // it, are its owner's alone. Qt's writer keeps the mode of an existing file.
  const std::filesystem::path file = fileName();
  std::error_code ec;
  if (!file.empty() && !std::filesystem::exists(std::filesystem::symlink_status(file, ec))) {
    CreatePrivateFolders(file.parent_path());
    CreatePrivateFile(file);
  }
  settings_->setValue(Key(key), FromUtf8(text));
  settings_->sync();
  return settings_->status() == QSettings::NoError;
}

bool SettingsStore::contains(std::string_view key) const { return settings_->contains(Key(key)); }

bool SettingsStore::writable() const { return settings_->isWritable(); }

int SettingsStore::getInt(std::string_view key, int fallback, int min, int max) const {
  int value = 0;
  if (!ParseWholeNumber(get(key), value) || value < min || value > max) return fallback;
  return value;
}

std::filesystem::path SettingsStore::fileName() const {
  return settings_->fileName().toStdString();
}

}  // namespace tarn

namespace tarn {

std::string SettingsStore::readProblem() const {
  const std::filesystem::path file = fileName();
  std::error_code ec;
  const bool there = std::filesystem::exists(file, ec);
  const bool unreadable = there && (!std::filesystem::is_regular_file(file, ec) || ::access(file.c_str(), R_OK) != 0);
  if (unreadable || settings_->status() != QSettings::NoError) return "Lecture impossible : " + file.string();
  return {};
}

}  // namespace tarn
