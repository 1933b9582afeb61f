#include "platform/SettingsStore.h"
#include "platform/Utf8Text.h"

#include "common/Numbers.h"
#include "common/PrivateFile.h"
#include "common/RegularFile.h"

#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <charconv>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>

namespace tarn {

namespace {

constexpr const char* kApplication = "TarnScope";
constexpr const char* kGroup = "Default";
// The mark of a file whose mode the program has narrowed, or made private.
constexpr const char* kPrivateMark = "TarnScope/PrivateFile";

QString Key(std::string_view key) {
  return FromUtf8(key);
}

// Where Qt keeps an application's per-user INI settings on Linux:
// $XDG_CONFIG_HOME (or ~/.config), the organisation's folder, the
// application's file.
std::filesystem::path UserSettingsFile() {
  const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return std::filesystem::path(base.toStdString()) / kApplication / (std::string(kApplication) + ".ini");
}

}  // namespace

SettingsStore::SettingsStore() {
  const char* env = std::getenv("TARN_SETTINGS");
  openFile(env != nullptr && *env != '\0' ? std::filesystem::path(env) : UserSettingsFile());
}

SettingsStore::SettingsStore(const std::filesystem::path& file) { openFile(file); }

SettingsStore::~SettingsStore() = default;

void SettingsStore::openFile(const std::filesystem::path& file) {
  file_ = file;
  // The folder of the password hashes is the user's alone, made before Qt
  // could make it with the umask's mode.
  if (!file.parent_path().empty()) CreatePrivateFolders(file.parent_path());
  const RegularFileOpen opened = OpenRegularFile(file);
  if (opened.result == RegularFileRead::Result::NotRegular) {
    // Qt would wait on a FIFO for ever: it is given a name under the refused
    // one, which no open can reach, and nothing is written.
    RegularFileRead refusal;
    refusal.result = RegularFileRead::Result::NotRegular;
    refused_ = refusal.reason();
    settings_ = std::make_unique<QSettings>(QString::fromStdString((file / "refused").string()), QSettings::IniFormat);
    settings_->beginGroup(kGroup);
    return;
  }
  settings_ = std::make_unique<QSettings>(QString::fromStdString(file.string()), QSettings::IniFormat);
  if (opened.result == RegularFileRead::Result::Ok) {
    // The previous version's file, open to others: narrowed once, on the
    // file that was looked at, then marked.
    if (!settings_->contains(kPrivateMark) && NarrowToOwner(opened.fd)) {
      // A file the user made read-only stays so, unmarked.
      struct stat st {};
      if (::fstat(opened.fd, &st) == 0 && (st.st_mode & S_IWUSR) != 0) mark();
    }
    ::close(opened.fd);
  }
  settings_->beginGroup(kGroup);
}

void SettingsStore::mark() {
  if (!settings_->isWritable()) return;
  settings_->setValue(kPrivateMark, QStringLiteral("1"));
  settings_->sync();
}

std::string SettingsStore::get(std::string_view key) const {
  const QVariant v = settings_->value(Key(key));
  // A hand-edited value with an unquoted comma reads back as a list.
  if (v.typeId() == QMetaType::QStringList) return v.toStringList().join(", ").toStdString();
  return v.toString().toStdString();
}

bool SettingsStore::set(std::string_view key, std::string_view text) {
  if (!refused_.empty()) return false;
  // The file holds the password hashes: a new one, and the folder made for
  // it, are its owner's alone. Qt's writer keeps the mode of an existing file.
  bool made = false;
  std::error_code ec;
  if (!file_.empty() && !std::filesystem::exists(std::filesystem::symlink_status(file_, ec))) {
    CreatePrivateFolders(file_.parent_path());
    CreatePrivateFile(file_, nullptr, &made);
  }
  if (made) {
    settings_->endGroup();
    settings_->setValue(kPrivateMark, QStringLiteral("1"));
    settings_->beginGroup(kGroup);
  }
  settings_->setValue(Key(key), FromUtf8(text));
  settings_->sync();
  return settings_->status() == QSettings::NoError;
}

bool SettingsStore::contains(std::string_view key) const { return settings_->contains(Key(key)); }

bool SettingsStore::writable() const { return refused_.empty() && settings_->isWritable(); }

int SettingsStore::getInt(std::string_view key, int fallback, int min, int max) const {
  int value = 0;
  if (!ParseWholeNumber(get(key), value) || value < min || value > max) return fallback;
  return value;
}

std::filesystem::path SettingsStore::fileName() const { return file_; }

}  // namespace tarn

namespace tarn {

std::string SettingsStore::readProblem() const {
  const std::filesystem::path file = fileName();
  if (!refused_.empty()) return "Lecture impossible : " + file.string() + " (" + refused_ + ")";
  std::error_code ec;
  const bool there = std::filesystem::exists(file, ec);
  const bool unreadable = there && (!std::filesystem::is_regular_file(file, ec) || ::access(file.c_str(), R_OK) != 0);
  if (unreadable || settings_->status() != QSettings::NoError) return "Lecture impossible : " + file.string();
  return {};
}

}  // namespace tarn
