// The check of the history folder before a month is read: a folder that
// cannot be listed or opened is refused, naming the folder and the system's
// reason. Permissions are tried as an unprivileged user (root reads anything).

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include "HistoryFixture.h"
#include "common/SystemErrorText.h"
#include "monthly/HistoryFolder.h"
#include "support/Ci.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;
using monthlytest::TempFolder;

// The check's answer as one line: "" when the folder is accepted, else the
// number, a blank and the description.
std::string Verdict(const fs::path& folder) {
  const auto error = CheckHistoryFolder(folder);
  return error ? std::to_string(error->number) + " " + error->description : std::string();
}

std::string Expected(int number, const char* what, const fs::path& folder, int reason) {
  return std::to_string(number) + " " + what + "\"" + folder.string() + "\" (" + SystemErrorText(reason) + ")";
}

TEST(HistoryFolderTest, AFolderThatIsNotThereOrIsAFileIsRefusedByName) {
  TempFolder dir;
  const fs::path file = dir / "logs";
  std::ofstream(file) << "not a folder\n";
  struct Case {
    fs::path folder;
    std::string verdict;
  } cases[] = {
      {dir.path(), ""},
      {dir.path().string() + "/", ""},
      {dir / "gone", Expected(76, "Chemin d'acc\u00E8s introuvable: ", dir / "gone", ENOENT)},
      {file, Expected(76, "Chemin d'acc\u00E8s introuvable: ", file, ENOTDIR)},
      {file.string() + "/", Expected(76, "Chemin d'acc\u00E8s introuvable: ", file.string() + "/", ENOTDIR)},
  };
  for (const Case& c : cases) EXPECT_EQ(Verdict(c.folder), c.verdict) << c.folder;
  const auto error = CheckHistoryFolder(file);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->file, file);
}

// Runs the check on each folder in a child process that has dropped to the
// user "nobody" when this one runs as root; the verdicts in order.
std::vector<std::string> VerdictsAsUnprivileged(const std::vector<fs::path>& folders) {
  if (::geteuid() != 0) {
    std::vector<std::string> out;
    for (const fs::path& f : folders) out.push_back(Verdict(f));
    return out;
  }
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) return {};
  int pipe[2];
  if (::pipe(pipe) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe[0]);
    if (::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) _exit(2);
    std::string text;
    for (const fs::path& f : folders) text += Verdict(f) + "\n";
    const ssize_t n = ::write(pipe[1], text.data(), text.size());
    _exit(n == static_cast<ssize_t>(text.size()) ? 0 : 3);
  }
  ::close(pipe[1]);
  std::string text;
  char buffer[512];
  for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  ::close(pipe[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  std::vector<std::string> out;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) out.push_back(line);
  return out;
}

TEST(HistoryFolderTest, AFolderWithoutReadOrSearchPermissionIsRefused) {
  // The way down to the folders stays open to everyone; only they are locked.
  monthlytest::OtherUsersFolder dir;
  const fs::path readable = dir / "readable";
  const fs::path locked = dir / "locked";      // ---: cannot be listed
  const fs::path listOnly = dir / "listonly";  // r--: listed, but no file in it opens
  for (const fs::path& f : {readable, locked, listOnly}) {
    fs::create_directory(f);
    std::ofstream(f / "1234_20120201.log") << "1234    01/02/2012\r\n";
  }
  fs::permissions(readable, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(locked, fs::perms::none);
  fs::permissions(listOnly, fs::perms::owner_read | fs::perms::others_read);

  const std::vector<std::string> verdicts = VerdictsAsUnprivileged({readable, locked, listOnly});
  for (const fs::path& f : {locked, listOnly}) fs::permissions(f, fs::perms::owner_all);
  if (verdicts.empty()) TARN_MISSING("no unprivileged user to run the check as");
  ASSERT_EQ(verdicts.size(), 3u);
  EXPECT_EQ(verdicts[0], "");
  EXPECT_EQ(verdicts[1], Expected(75, "Erreur d'acc\u00E8s au chemin/fichier: ", locked, EACCES));
  EXPECT_EQ(verdicts[2], Expected(75, "Erreur d'acc\u00E8s au chemin/fichier: ", listOnly, EACCES));
}

}  // namespace
}  // namespace tarn
