// Every writer of the program and every save box x every target the durable
// writer refuses (a FIFO, a device, a socket, a folder, another user's file or
// link in a shared folder, a folder without write permission, a read-only file of the user's own): the target is
// left exactly as it was (same kind, same inode, same bytes), nothing is left
// beside it, a download asks the board for nothing, and what the user is told
// names the file, says why and what to do, once (no retry loop on what a retry
// cannot mend). The rows that need another user's name or a
// folder without write permission run as the user nobody.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "common/SystemErrorText.h"
#include "common/AtomicFile.h"
#include "monthly/ReportFileBox.h"
#include "pdf/DIBSection.h"
#include "pdf/IntelJPEGLibrary.h"
#include "pdf/PdfTestSupport.h"
#include "platform/SaveBox.h"
#include "platform/testing/FakeFileDialogs.h"
#include "platform/testing/FakeMessages.h"
#include "records/EventDownload.h"
#include "records/HistoryDownload.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;
using test::BoardRig;

constexpr std::int16_t kAddress = 12;
const ClockTime kNow{2027, 1, 5, 9, 8, 7};
const DayEntry kDay{13, 5, 1, 27, 0};

enum class Place { Fifo, Device, Socket, Folder, OthersFileInSticky, OthersLinkInSticky, ReadOnlyFolder, OwnReadOnlyFile };

struct PlaceRow {
  Place place;
  const char* name;
  bool asNobody;
  const char* reason;
};
constexpr PlaceRow kPlaces[] = {
    {Place::Fifo, "a FIFO", false, "ce n'est pas un fichier ordinaire"},
    {Place::Device, "a device node", false, "ce n'est pas un fichier ordinaire"},
    {Place::Socket, "a socket", false, "ce n'est pas un fichier ordinaire"},
    {Place::Folder, "a folder", false, "c'est un dossier"},
    {Place::OthersFileInSticky, "another user's file in a shared folder", true, "op\u00E9ration non permise"},
    {Place::OthersLinkInSticky, "another user's link in a shared folder", true, "op\u00E9ration non permise"},
    {Place::ReadOnlyFolder, "a folder without write permission", true, "permission refus\u00E9e"},
    {Place::OwnReadOnlyFile, "a read-only file of the user's own (0444)", false, "le fichier est en lecture seule"},
};

// What a writer did with a refused target.
struct Told {
  std::vector<std::string> texts;  // the boxes, the details, the error raised
  std::size_t requests = 0;        // data requests that reached the board
};

struct Writer {
  const char* name;
  std::function<fs::path(const fs::path& folder)> target;
  std::function<Told(const fs::path& target)> write;
  // The text the user is told for that place; empty: the default, which
  // names the file and gives the reason.
  std::function<std::string(const fs::path& target, const PlaceRow& row)> expected;
};

std::string Refusal(const fs::path& target, const PlaceRow& row) { return CannotCreateText(target, row.reason); }

std::size_t DataRequests(const BoardRig& rig, char letter) {
  return static_cast<std::size_t>(std::count_if(rig.requests.begin(), rig.requests.end(), [&](const auto& f) {
    return f.function == static_cast<std::uint8_t>(letter);
  }));
}

std::vector<Writer> Writers() {
  std::vector<Writer> w;
  w.push_back({"the durable writer", [](const fs::path& f) { return f / "a.log"; },
               [](const fs::path& target) {
                 AtomicFile file(target);
                 Told t;
                 if (!file.open()) t.texts.push_back(file.error());
                 return t;
               },
               [](const fs::path& target, const PlaceRow& row) {
                 return "Impossible de cr\u00E9er le fichier " + target.string() + " (" + row.reason +
                        ") ; choisissez un autre nom ou un autre dossier";
               }});
  w.push_back({"the event download", [](const fs::path& f) { return f / "board.evn"; },
               [](const fs::path& target) {
                 Shared s;
                 sim::BoardConfig config;
                 config.number = kAddress;
                 BoardRig rig(s, config);
                 EventDownload run(s, rig.asker());
                 Told t;
                 run.onFailure = [&](const std::string& text) { t.texts.push_back(text); };
                 EXPECT_EQ(run.run(target, kNow), EventDownload::End::FileFailed);
                 if (!t.texts.empty()) {
                   EXPECT_NE(run.details().find("  " + t.texts.front() + "\r\n"), std::string::npos) << run.details();
                 }
                 t.requests = DataRequests(rig, 'E');
                 return t;
               },
               {}});
  w.push_back({"the history download",
               [](const fs::path& f) { return HistoryFileName(f, kAddress, 2027, kDay.Month, kDay.Day); },
               [](const fs::path& target) {
                 Shared s;
                 sim::BoardConfig config;
                 config.number = kAddress;
                 config.historyEnd = {2027, 1, 5};
                 BoardRig rig(s, config);
                 s.DayTable.fill(EmptyDayEntry());
                 s.DayTable[0] = kDay;
                 HistoryDownload run(s, rig.asker());
                 Told t;
                 run.onFailure = [&](const std::string& text) { t.texts.push_back(text); };
                 EXPECT_EQ(run.run(0, 0, 1, target.parent_path(), true, kNow), HistoryDownload::End::FileFailed);
                 if (!t.texts.empty()) {
                   EXPECT_NE(run.details().find("  " + t.texts.front() + "\r\n"), std::string::npos) << run.details();
                 }
                 t.requests = DataRequests(rig, 'L');
                 return t;
               },
               {}});
  w.push_back({"the one-day loader", [](const fs::path& f) { return f / "day.log"; },
               [](const fs::path& target) {
                 Shared s;
                 sim::BoardConfig config;
                 config.number = kAddress;
                 BoardRig rig(s, config);
                 s.LogStartSample = 720;
                 s.LogHeaderText = "13/05/2027";
                 OneDayLoader run(s, rig.asker());
                 Told t;
                 run.onFailure = [&](const std::string& text) { t.texts.push_back(text); };
                 EXPECT_EQ(run.run(target), OneDayLoader::End::FileFailed);
                 t.requests = DataRequests(rig, 'L');
                 return t;
               },
               {}});
  w.push_back({"the PDF writer (report, chart)", [](const fs::path& f) { return f / "report.pdf"; },
               [](const fs::path& target) {
                 testing::RecordingNotifier n;
                 n.retryAnswers = 3;  // a retry loop would show itself
                 {
                   rkvPDF pdf(n, {}, pdftest::fixedTime);
                   // Fonts the user nobody may read, whatever the checkout's place.
                   static const fs::path fonts =
                       testing::CopyForOtherUsers(pdftest::fontsFolder(), testing::ProgramOtherUsersTempDir());
                   pdftest::prepare(pdf, target, fonts);
                   pdf.PDFBeginDoc();
                   pdf.PDFEndPage();
                   EXPECT_FALSE(pdf.PDFEndDoc());
                 }
                 Told t;
                 for (const PdfMessage& m : n.messages) t.texts.push_back(m.text);
                 EXPECT_EQ(n.messages.size(), 1u);  // one box, no "close the file" question
                 return t;
               },
               [](const fs::path& target, const PlaceRow& row) -> std::string {
                 return "Fichier PDF non g\u00E9n\u00E9r\u00E9.\r\n" + Refusal(target, row) + ".";
               }});
  w.push_back({"the JPEG export", [](const fs::path& f) { return f / "chart.jpg"; },
               [](const fs::path& target) {
                 cDIBSection dib;
                 EXPECT_TRUE(dib.Create(8, 8));
                 Told t;
                 try {
                   mIntelJPEGLibrary::SaveJpegFile(dib, target, 98);
                   ADD_FAILURE() << "written";
                 } catch (const fs::filesystem_error& e) {
                   EXPECT_EQ(e.path1(), target);
                   t.texts.push_back(CannotCreateText(e.path1(), SystemErrorText(e.code())));
                 } catch (const JpegSaveError& e) {
                   t.texts.push_back(e.Description());  // refused too late: a failed rename
                 }
                 return t;
               },
               {}});
  w.push_back({"the report and chart save box", [](const fs::path& f) { return f / "report.pdf"; },
               [](const fs::path& target) {
                 FakeFileDialogs dialogs;
                 FakeMessages messages;
                 dialogs.answers = {QString::fromStdString(target.string()), std::nullopt};
                 EXPECT_EQ(AskReportFile(dialogs, messages, target.parent_path() / "proposal.pdf"), std::nullopt);
                 // The box comes again on the refused name.
                 EXPECT_EQ(dialogs.calls.size(), 2u);
                 if (dialogs.calls.size() == 2) {
                   EXPECT_EQ(dialogs.calls[1].start.toStdString(), target.string());
                 }
                 Told t;
                 for (const auto& b : messages.boxes) t.texts.push_back(b.text.toStdString());
                 return t;
               },
               {}});
  w.push_back({"the event file's save box", [](const fs::path& f) { return f / "board.evn"; },
               [](const fs::path& target) {
                 FakeFileDialogs dialogs;
                 FakeMessages messages;
                 dialogs.answers = {QString::fromStdString(target.string()), std::nullopt};
                 EXPECT_EQ(AskSaveFile(dialogs, messages, QString(), QString(),
                                       QStringLiteral("Evenement Files (*.evn)|*.evn"), true),
                           std::nullopt);
                 EXPECT_EQ(dialogs.calls.size(), 2u);
                 Told t;
                 for (const auto& b : messages.boxes) t.texts.push_back(b.text.toStdString());
                 return t;
               },
               {}});
  return w;
}

// What stands at a path, to tell that it was left alone.
struct Snapshot {
  bool exists = false;
  mode_t mode = 0;
  ino_t inode = 0;
  uid_t owner = 0;
  std::string target;  // a link's
  std::string bytes;   // a regular file's
  bool operator==(const Snapshot&) const = default;
};
Snapshot Take(const fs::path& p) {
  Snapshot s;
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0) return s;
  s.exists = true;
  s.mode = st.st_mode;
  s.inode = st.st_ino;
  s.owner = st.st_uid;
  if (S_ISLNK(st.st_mode)) s.target = fs::read_symlink(p).string();
  if (S_ISREG(st.st_mode)) s.bytes = test::ReadBytes(p);
  return s;
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(WriteTarget, EveryWriterAndSaveBoxLeavesARefusedTargetAsItWasAndSaysWhy) {
  for (const Writer& writer : Writers()) {
    for (const PlaceRow& row : kPlaces) {
      SCOPED_TRACE(std::string(writer.name) + " over " + row.name);
      testing::OtherUsersTempDir dir("tarn-target");
      const fs::path folder = dir / "place";
      fs::create_directory(folder);
      const fs::path target = writer.target(folder);
      switch (row.place) {
        case Place::Fifo: ASSERT_EQ(::mkfifo(target.c_str(), 0644), 0); break;
        case Place::Device:
          // The same device as /dev/null, made in the test's own folder.
          ASSERT_EQ(::mknod(target.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << std::strerror(errno);
          break;
        case Place::Socket: {
          const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
          ASSERT_GE(fd, 0);
          sockaddr_un address{};
          address.sun_family = AF_UNIX;
          ASSERT_LT(target.string().size(), sizeof address.sun_path);
          std::strncpy(address.sun_path, target.c_str(), sizeof address.sun_path - 1);
          const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
          ::close(fd);  // the socket's name stays in the folder
          ASSERT_EQ(bound, 0) << std::strerror(errno);
          break;
        }
        case Place::Folder:
          fs::create_directory(target);
          test::WriteBytes(target / "inside.txt", "kept");
          break;
        case Place::OthersFileInSticky:
          // Root's file, writable by all, in a folder of root's with the sticky bit (as /tmp).
          test::WriteBytes(target, "root's own\r\n");
          ::chmod(target.c_str(), 0666);
          ::chmod(folder.c_str(), 01777);
          break;
        case Place::OthersLinkInSticky:
          fs::create_symlink("elsewhere", target);
          ::chmod(folder.c_str(), 01777);
          break;
        case Place::ReadOnlyFolder:
          test::WriteBytes(target, "older\r\n");
          ::chmod(folder.c_str(), 0555);
          break;
        case Place::OwnReadOnlyFile:
          test::WriteBytes(target, "older\r\n");
          ::chmod(target.c_str(), 0444);
          break;
      }
      const Snapshot before = Take(target);
      const std::vector<std::string> namesBefore = Names(folder);

      Told told;
      {
        std::optional<testing::AsUnprivilegedUser> nobody;  // root again at the end of the block
        if (row.asNobody) {
          nobody.emplace();
          ASSERT_TRUE(nobody->ok()) << nobody->error();
        }
        told = writer.write(target);
      }
      ::chmod(folder.c_str(), 0755);

      EXPECT_EQ(Take(target), before);
      if (row.place == Place::Folder) {
        EXPECT_EQ(test::ReadBytes(target / "inside.txt"), "kept");
      }
      EXPECT_EQ(Names(folder), namesBefore);  // no temporary left beside it
      EXPECT_EQ(told.requests, 0u);
      const std::string expected = writer.expected ? writer.expected(target, row) : Refusal(target, row);
      EXPECT_EQ(told.texts.empty() ? std::string("(nothing said)") : told.texts.front(), expected);
    }
  }
}

}  // namespace
}  // namespace tarn
