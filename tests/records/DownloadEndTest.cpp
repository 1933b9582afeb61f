// What a download leaves behind, for the history download and the event
// download alike: {how it ends} x {what stood at the file's place} -> which
// file is left (compared byte for byte), the box and the details. Both run
// through the real poll machine against the board model in the test's own
// process; the rows that need a refused open run as the user nobody.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <functional>
#include <optional>

#include "TestFiles.h"
#include "records/EventDownload.h"
#include "records/HistoryDownload.h"
#include "support/Unprivileged.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;
using test::BoardRig;
using test::CrLfLines;
using test::ReadBytes;

constexpr std::int16_t kAddress = 12;
const ClockTime kNow{2027, 1, 5, 9, 8, 7};
const DayEntry kDayA{13, 5, 1, 27, 0};  // the day under test: samples 9360..10079
const DayEntry kDayB{12, 4, 1, 27, 0};  // the day after it in the run
constexpr int kCutAt = 5;               // the page or event during whose wait the end comes

enum class Kind { History, Events };
enum class How { UserStop, FailedRequest, LostPort, Signal };
enum class Older {
  None, Shorter, Equal, Longer, Unreadable, FolderInPlace, ReadOnlyFolder,
  FifoInPlace, DeviceInPlace, OthersFileInSticky, OthersLinkInSticky,
};
enum class Left { New, Older };
enum class Note { None, Lines, Unreadable };

const char* Name(Kind k) { return k == Kind::History ? "history" : "events"; }
const char* Name(How h) {
  switch (h) {
    case How::UserStop: return "user stop";
    case How::FailedRequest: return "failed request";
    case How::LostPort: return "lost port";
    case How::Signal: return "signal";
  }
  return "?";
}
const char* Name(Older o) {
  switch (o) {
    case Older::None: return "none";
    case Older::Shorter: return "shorter";
    case Older::Equal: return "equal";
    case Older::Longer: return "longer";
    case Older::Unreadable: return "unreadable";
    case Older::FolderInPlace: return "folder in its place";
    case Older::ReadOnlyFolder: return "read-only folder";
    case Older::FifoInPlace: return "FIFO in its place";
    case Older::DeviceInPlace: return "device in its place";
    case Older::OthersFileInSticky: return "another user's file in a shared folder";
    case Older::OthersLinkInSticky: return "another user's link in a shared folder";
  }
  return "?";
}

// The rule, as the user sees it: only his own stop replaces an older file
// that holds as many lines or more, or that cannot be counted.
struct Row {
  Older older;
  How how;
  Left left;
  Note note;
};
constexpr Row kRows[] = {
    {Older::None, How::UserStop, Left::New, Note::None},
    {Older::None, How::FailedRequest, Left::New, Note::None},
    {Older::None, How::LostPort, Left::New, Note::None},
    {Older::None, How::Signal, Left::New, Note::None},
    {Older::Shorter, How::UserStop, Left::New, Note::None},
    {Older::Shorter, How::FailedRequest, Left::New, Note::None},
    {Older::Shorter, How::LostPort, Left::New, Note::None},
    {Older::Shorter, How::Signal, Left::New, Note::None},
    {Older::Equal, How::UserStop, Left::New, Note::None},
    {Older::Equal, How::FailedRequest, Left::Older, Note::Lines},
    {Older::Equal, How::LostPort, Left::Older, Note::Lines},
    {Older::Equal, How::Signal, Left::Older, Note::Lines},
    {Older::Longer, How::UserStop, Left::New, Note::None},
    {Older::Longer, How::FailedRequest, Left::Older, Note::Lines},
    {Older::Longer, How::LostPort, Left::Older, Note::Lines},
    {Older::Longer, How::Signal, Left::Older, Note::Lines},
    {Older::Unreadable, How::UserStop, Left::New, Note::None},
    {Older::Unreadable, How::FailedRequest, Left::Older, Note::Unreadable},
    {Older::Unreadable, How::LostPort, Left::Older, Note::Unreadable},
    {Older::Unreadable, How::Signal, Left::Older, Note::Unreadable},
    // Checked before the first request: the end never comes.
    {Older::FolderInPlace, How::UserStop, Left::Older, Note::None},
    {Older::FolderInPlace, How::FailedRequest, Left::Older, Note::None},
    {Older::FolderInPlace, How::LostPort, Left::Older, Note::None},
    {Older::FolderInPlace, How::Signal, Left::Older, Note::None},
    {Older::ReadOnlyFolder, How::UserStop, Left::Older, Note::None},
    {Older::ReadOnlyFolder, How::FailedRequest, Left::Older, Note::None},
    {Older::ReadOnlyFolder, How::LostPort, Left::Older, Note::None},
    {Older::ReadOnlyFolder, How::Signal, Left::Older, Note::None},
    {Older::FifoInPlace, How::FailedRequest, Left::Older, Note::None},
    {Older::FifoInPlace, How::UserStop, Left::Older, Note::None},
    {Older::DeviceInPlace, How::FailedRequest, Left::Older, Note::None},
    {Older::DeviceInPlace, How::UserStop, Left::Older, Note::None},
    {Older::OthersFileInSticky, How::FailedRequest, Left::Older, Note::None},
    {Older::OthersFileInSticky, How::UserStop, Left::Older, Note::None},
    {Older::OthersLinkInSticky, How::FailedRequest, Left::Older, Note::None},
    {Older::OthersLinkInSticky, How::UserStop, Left::Older, Note::None},
};

// The rows refused before the first request, and the reason they are refused for.
bool Refused(Older o) {
  return o == Older::FolderInPlace || o == Older::ReadOnlyFolder || o == Older::FifoInPlace ||
         o == Older::DeviceInPlace || o == Older::OthersFileInSticky || o == Older::OthersLinkInSticky;
}
const char* RefusalReason(Older o) {
  switch (o) {
    case Older::FolderInPlace: return "c'est un dossier";
    case Older::FifoInPlace:
    case Older::DeviceInPlace: return "ce n'est pas un fichier ordinaire";
    case Older::OthersFileInSticky:
    case Older::OthersLinkInSticky: return "op\u00E9ration non permise";
    default: return "permission refus\u00E9e";
  }
}

std::string OlderLines(std::size_t n) {
  std::string s;
  for (std::size_t k = 0; k < n; ++k) s += "older line " + std::to_string(k) + "\r\n";
  return s;
}

// What one download under test did.
struct RunReport {
  std::string end;  // the run's end, by name
  std::vector<std::string> boxes;
  std::string details;
};

class DownloadLeaves : public ::testing::TestWithParam<Kind> {
 protected:
  void SetUp() override {
    // The rows run as nobody reach the folder: it lies in a folder that user can enter.
    folder = testing::ProgramOtherUsersTempDir() / (std::string("records-end-") + Name(GetParam()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    config.number = kAddress;
    config.historyEnd = {2027, 1, 5};
  }
  void TearDown() override {
    ::chmod(folder.c_str(), 0755);
    fs::remove_all(folder);
  }

  fs::path target() const {
    return GetParam() == Kind::History ? HistoryFileName(folder, kAddress, 2027, kDayA.Month, kDayA.Day)
                                       : folder / "board.evn";
  }
  // Lines of the file cut at kCutAt: the history keeps the page during whose
  // wait the user stopped; the event download never writes the event waited for.
  std::size_t partialLines(How how) const {
    if (GetParam() == Kind::Events) return 1 + kCutAt;
    return 1 + 10 * (kCutAt + (how == How::UserStop ? 1 : 0));
  }
  // The whole file an uninterrupted download writes.
  std::string completeFile() {
    if (GetParam() == Kind::History) return test::ModelLogFile(sim::Board(config, [] { return std::int64_t{0}; }),
                                                               kAddress, 5, 1, 2027, 13, 2);
    Shared fresh;
    BoardRig rig(fresh, config);
    EventDownload run(fresh, rig.asker());
    const fs::path whole = folder / "whole.evn";
    EXPECT_EQ(run.run(whole, kNow), EventDownload::End::Done);
    std::string bytes = ReadBytes(whole);
    fs::remove(whole);
    return bytes;
  }

  // Runs the download under test, ended `how` during the wait for page or
  // event kCutAt of the day under test.
  RunReport download(How how) {
    Shared s;
    BoardRig rig(s, config);
    bool fired = false;
    std::function<void()> stop, systemEnd;
    auto waitingForTheCut = [&] {
      if (GetParam() == Kind::History)
        return s.LogPageRequest == kPending && s.LogSampleIndex == kDayA.Slot * 720 + 10 * kCutAt;
      return s.EventRequest == kPending && s.EventIndex == kCutAt;
    };
    rig.everyTick = [&] {
      if (fired || !waitingForTheCut()) return;
      fired = true;
      switch (how) {
        case How::UserStop: stop(); break;
        case How::FailedRequest: rig.drop = [](const sim::RequestFrame&) { return true; }; break;
        case How::LostPort: rig.machine.portLost("port perdu"); break;
        case How::Signal: systemEnd(); break;  // what the window does when its wait ends with the program
      }
    };
    RunReport out;
    auto box = [&out](const std::string& t) { out.boxes.push_back(t); };
    if (GetParam() == Kind::History) {
      s.DayTable.fill(EmptyDayEntry());
      s.DayTable[0] = kDayA;
      s.DayTable[1] = kDayB;
      HistoryDownload run(s, rig.asker());
      stop = [&] { run.requestStop(); };
      systemEnd = [&] { run.requestSystemEnd(); };
      run.onFailure = box;
      const auto end = run.run(0, 1, 2, folder, true, kNow);
      out.end = std::to_string(static_cast<int>(end));
      out.details = run.details();
    } else {
      EventDownload run(s, rig.asker());
      stop = [&] { run.requestStop(); };
      systemEnd = [&] { run.requestSystemEnd(); };
      run.onFailure = box;
      const auto end = run.run(target(), kNow);
      out.end = std::to_string(static_cast<int>(end));
      out.details = run.details();
    }
    requests = rig.requests;
    return out;
  }

  // The run's end each download reports for `how`, and its words.
  std::string expectedEnd(How how, bool refused) const {
    if (GetParam() == Kind::History) {
      using E = HistoryDownload::End;
      const E e = refused ? E::FileFailed
                  : how == How::UserStop ? E::Stopped
                  : how == How::Signal   ? E::SystemEnd
                                         : E::CommFailed;
      return std::to_string(static_cast<int>(e));
    }
    using E = EventDownload::End;
    const E e = refused ? E::FileFailed
                : how == How::UserStop ? E::Stopped
                : how == How::Signal   ? E::SystemEnd
                                       : E::CommFailed;
    return std::to_string(static_cast<int>(e));
  }
  std::string endWords(How how) const {
    const bool history = GetParam() == Kind::History;
    switch (how) {
      case How::UserStop: return history ? "  ok \r\nannul\u00E9 !\r\n" : "  annul\u00E9 !\r\n";
      case How::Signal: return "  interrompu : fin du programme\r\n";
      case How::FailedRequest:
      case How::LostPort: break;
    }
    return history ? "  \u00E9chec communication\r\n" : "  \u00E9chec communication (\u00E9v\u00E8nement 005)\r\n";
  }
  std::string failureBox(How how) const {
    if (how == How::UserStop || how == How::Signal) return {};
    return GetParam() == Kind::History ? "Echec communication : " + target().string()
                                       : "Echec communication (\u00E9v\u00E8nement 005)";
  }

  fs::path folder;
  sim::BoardConfig config;
  std::vector<sim::RequestFrame> requests;
};

TEST_P(DownloadLeaves, OnlyTheUsersStopReplacesAFileThatIsAsLongOrCannotBeCounted) {
  const std::string complete = completeFile();
  const char letter = GetParam() == Kind::History ? 'L' : 'E';
  for (const Row& row : kRows) {
    SCOPED_TRACE(std::string(Name(GetParam())) + ", " + Name(row.how) + ", older file: " + Name(row.older));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path path = target();
    const std::size_t cut = partialLines(row.how);

    std::string older;
    bool asNobody = false;
    switch (row.older) {
      case Older::None: break;
      case Older::Shorter: older = OlderLines(cut - 1); break;
      case Older::Equal: older = OlderLines(cut); break;
      case Older::Longer: older = OlderLines(cut + 1); break;
      case Older::Unreadable:
        // Another user's complete file in a folder this user may write in.
        older = OlderLines(721);
        asNobody = true;
        break;
      case Older::ReadOnlyFolder:
        older = OlderLines(cut - 1);
        asNobody = true;
        break;
      case Older::FolderInPlace: fs::create_directory(path); break;
      case Older::FifoInPlace: ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); break;
      case Older::DeviceInPlace:  // the same device as /dev/null, in the test's own folder
        ASSERT_EQ(::mknod(path.c_str(), S_IFCHR | 0644, makedev(1, 3)), 0) << std::strerror(errno);
        break;
      case Older::OthersFileInSticky:
        // Root's file in root's folder with the sticky bit (as /tmp), tried as nobody.
        older = OlderLines(cut - 1);
        asNobody = true;
        break;
      case Older::OthersLinkInSticky:
        fs::create_symlink("elsewhere", path);
        asNobody = true;
        break;
    }
    if (!older.empty()) test::WriteBytes(path, older);
    if (row.older == Older::OthersFileInSticky || row.older == Older::OthersLinkInSticky) {
      ::chmod(path.c_str(), 0666);
      ::chmod(folder.c_str(), 01777);
    }
    struct stat placeBefore {};
    ::lstat(path.c_str(), &placeBefore);
    if (row.older == Older::Unreadable) {
      ::chmod(path.c_str(), 0);
      ::chmod(folder.c_str(), 0777);
    }
    if (row.older == Older::ReadOnlyFolder) ::chmod(folder.c_str(), 0555);

    RunReport out;
    {
      std::optional<testing::AsUnprivilegedUser> nobody;  // root again at the end of the block
      if (asNobody) {
        nobody.emplace();
        ASSERT_TRUE(nobody->ok()) << nobody->error();
      }
      out = download(row.how);
    }
    ::chmod(folder.c_str(), 0755);
    if (fs::exists(path) && !fs::is_directory(path)) ::chmod(path.c_str(), 0644);

    const bool refused = Refused(row.older);
    EXPECT_EQ(out.end, expectedEnd(row.how, refused));
    // The file left at the place.
    struct stat placeAfter {};
    ::lstat(path.c_str(), &placeAfter);
    if (row.older == Older::FolderInPlace) {
      EXPECT_TRUE(fs::is_directory(path));
      EXPECT_TRUE(fs::is_empty(path));
    } else if (row.older == Older::FifoInPlace || row.older == Older::DeviceInPlace ||
               row.older == Older::OthersLinkInSticky) {
      // The same FIFO, device or link: never read, opened or replaced.
      EXPECT_EQ(placeAfter.st_mode, placeBefore.st_mode);
      EXPECT_EQ(placeAfter.st_ino, placeBefore.st_ino);
      if (row.older == Older::OthersLinkInSticky) {
        EXPECT_EQ(fs::read_symlink(path), "elsewhere");
      }
    } else if (row.left == Left::Older) {
      EXPECT_EQ(ReadBytes(path), older);
    } else {
      const std::string now = ReadBytes(path);
      EXPECT_EQ(CrLfLines(now).size(), cut);
      EXPECT_EQ(now, complete.substr(0, now.size()));
    }

    // What the box and the details say.
    const std::string pathLine = path.string() + "\r\n";
    const std::size_t at = out.details.find(pathLine);
    ASSERT_NE(at, std::string::npos) << out.details;
    const std::string after = out.details.substr(at + pathLine.size());
    if (refused) {
      const std::string why = "Impossible de cr\u00E9er le fichier " + path.string() + " : " + RefusalReason(row.older) +
                              " ; choisissez un autre nom ou un autre dossier";
      EXPECT_EQ(out.boxes, std::vector<std::string>{why});  // once, though the next day fails alike
      EXPECT_EQ(after.substr(0, why.size() + 4), "  " + why + "\r\n");
      // Not one request of that day (of that file) reached the board.
      for (const auto& f : requests) {
        if (f.function != static_cast<std::uint8_t>(letter)) continue;
        if (GetParam() == Kind::Events) ADD_FAILURE() << "event " << test::RequestValue(f) << " asked for";
        else EXPECT_FALSE(test::RequestValue(f) >= 13 * 720 && test::RequestValue(f) < 14 * 720);
      }
    } else {
      std::string note;
      if (row.note == Note::Lines) note = "  fichier existant conserv\u00E9 (" + std::to_string(CrLfLines(older).size()) + " lignes)\r\n";
      if (row.note == Note::Unreadable)
        note = "  fichier existant conserv\u00E9 (lignes non compt\u00E9es : permission refus\u00E9e)\r\n";
      std::string words = endWords(row.how);
      // The history's note stands under the day's line, before a stop's "annulé !".
      EXPECT_EQ(after, words.substr(0, words.find("\r\n") + 2) + note + words.substr(words.find("\r\n") + 2));
      std::vector<std::string> boxes;
      if (const std::string b = failureBox(row.how); !b.empty())
        boxes.push_back(GetParam() == Kind::Events && !note.empty() ? b + "\n" + note.substr(2, note.size() - 4) : b);
      EXPECT_EQ(out.boxes, boxes);
    }
    // No temporary left; the history goes on with the next day only past a refused one.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected;
    if (row.older != Older::None || row.left == Left::New) expected.push_back(path.filename().string());
    // Past a refused day the history goes on: the next day is written where the folder lets it.
    if (GetParam() == Kind::History && refused && row.older != Older::ReadOnlyFolder) {
      expected.push_back("0012_20270104.log");
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
  }
}

INSTANTIATE_TEST_SUITE_P(BothDownloads, DownloadLeaves, ::testing::Values(Kind::History, Kind::Events),
                         [](const auto& info) { return std::string(info.param == Kind::History ? "History" : "Events"); });

// A download whose first request is not answered, with no file of that name
// before it, got nothing: every one of the three ends alike, with no file
// (not even a header alone), nothing beside it, and a note that says why.
TEST(DownloadThatGotNothing, WritesNoFileAndSaysWhyWhicheverItIs) {
  constexpr const char* kNothing = "aucun fichier \u00E9crit : rien re\u00E7u";
  struct Outcome {
    std::vector<std::string> boxes;
    std::string details;  // empty for the one-day loader, which has none
  };
  const struct {
    const char* name;
    std::function<Outcome(Shared&, BoardRig&, const fs::path& folder, fs::path& target)> run;
    std::function<Outcome(const fs::path& target)> expected;
  } downloads[] = {
      {"events",
       [](Shared& s, BoardRig& rig, const fs::path& folder, fs::path& target) {
         target = folder / "board.evn";
         EventDownload run(s, rig.asker());
         Outcome o;
         run.onFailure = [&](const std::string& t) { o.boxes.push_back(t); };
         EXPECT_EQ(run.run(target, kNow), EventDownload::End::CommFailed);
         o.details = run.details();
         return o;
       },
       [&](const fs::path& target) {
         return Outcome{{std::string("Echec communication (\u00E9v\u00E8nement 000)\n") + kNothing},
                        target.string() + "\r\n  \u00E9chec communication (\u00E9v\u00E8nement 000)\r\n  " +
                            kNothing + "\r\n"};
       }},
      {"history",
       [](Shared& s, BoardRig& rig, const fs::path& folder, fs::path& target) {
         target = HistoryFileName(folder, kAddress, 2027, kDayA.Month, kDayA.Day);
         s.DayTable.fill(EmptyDayEntry());
         s.DayTable[0] = kDayA;
         HistoryDownload run(s, rig.asker());
         Outcome o;
         run.onFailure = [&](const std::string& t) { o.boxes.push_back(t); };
         EXPECT_EQ(run.run(0, 0, 1, folder, true, kNow), HistoryDownload::End::CommFailed);
         o.details = run.details().substr(run.details().find(target.string()));
         return o;
       },
       [&](const fs::path& target) {
         return Outcome{{"Echec communication : " + target.string()},
                        target.string() + "\r\n  \u00E9chec communication\r\n  " + kNothing + "\r\n"};
       }},
      {"one-day loader",
       [](Shared& s, BoardRig& rig, const fs::path& folder, fs::path& target) {
         target = folder / "day.log";
         s.LogStartSample = 720;
         s.LogHeaderText = "13/05/2027";
         OneDayLoader run(s, rig.asker());
         Outcome o;
         run.onFailure = [&](const std::string& t) { o.boxes.push_back(t); };
         EXPECT_EQ(run.run(target), OneDayLoader::End::CommFailed);
         return o;
       },
       [&](const fs::path& target) {
         return Outcome{{"Echec communication : " + target.string() + "\n" + kNothing}, {}};
       }},
  };
  for (const auto& d : downloads) {
    SCOPED_TRACE(d.name);
    const fs::path folder = test::FreshFolder(std::string("nothing-") + d.name);
    Shared s;
    sim::BoardConfig config;
    config.number = kAddress;
    config.historyEnd = {2027, 1, 5};
    BoardRig rig(s, config);
    rig.drop = [](const sim::RequestFrame&) { return true; };  // not one request is answered
    fs::path target;
    const Outcome got = d.run(s, rig, folder, target);
    const Outcome want = d.expected(target);
    EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
    EXPECT_TRUE(fs::is_empty(folder));  // no temporary either
    EXPECT_EQ(got.boxes, want.boxes);
    EXPECT_EQ(got.details, want.details);
  }
}

}  // namespace
}  // namespace tarn
