// The reasons the boxes and the details give for a failed system call: the
// common ones in French from the program's own table, whatever the locale.

#include "common/SystemErrorText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "support/LocaleGuard.h"

namespace tarn {
namespace {

constexpr struct {
  int errorNumber;
  const char* text;
} kCommon[] = {
    {ENOENT, "aucun fichier ou dossier de ce nom"},
    {EACCES, "permission refus\u00E9e"},
    {EROFS, "syst\u00E8me de fichiers en lecture seule"},
    {ENOSPC, "plus de place sur le disque"},
    {EISDIR, "c'est un dossier"},
    {ENOTDIR, "ce n'est pas un dossier"},
    {EEXIST, "le fichier existe d\u00E9j\u00E0"},
    {EMLINK, "trop de liens"},
    {ENAMETOOLONG, "nom de fichier trop long"},
    {EIO, "erreur d'entr\u00E9e/sortie"},
};

TEST(SystemErrorText, CommonReasonsAreFrenchUnderEveryLocale) {
  for (const char* name : {"C", "fr_FR.UTF-8"}) {
    ::tarn::testing::LocaleGuard locale(name);
    TARN_REQUIRE_LOCALE(locale);
    for (const auto& c : kCommon) {
      EXPECT_EQ(SystemErrorText(c.errorNumber), c.text) << name << " errno " << c.errorNumber;
      EXPECT_EQ(SystemErrorText(std::error_code(c.errorNumber, std::generic_category())), c.text) << name;
      EXPECT_EQ(SystemErrorText(std::error_code(c.errorNumber, std::system_category())), c.text) << name;
    }
    // A failure the system gave no cause for reads as an input/output error.
    EXPECT_EQ(SystemErrorText(0), "erreur d'entr\u00E9e/sortie") << name;
  }
}

TEST(SystemErrorText, RareReasonsAreTheSystemsOwnAndNoCodeIsNoReason) {
  EXPECT_EQ(SystemErrorText(EDOM), std::strerror(EDOM));
  EXPECT_EQ(SystemErrorText(std::error_code()), "");
  // What std::filesystem reports comes through its errno.
  std::error_code ec;
  EXPECT_EQ(std::filesystem::file_size("/nonexistent-folder-of-no-one/x", ec), static_cast<std::uintmax_t>(-1));
  EXPECT_EQ(SystemErrorText(ec), "aucun fichier ou dossier de ce nom");
}

}  // namespace
}  // namespace tarn
