// The program's files go through one writer and one reader: every file it
// writes through AtomicFile (whose target check refuses a FIFO, a device or
// another user's name), every file it reads through RegularFile (a regular
// file only, a non-blocking open, a size cap), every save box through
// AskSaveFile (the box, then the writer's check). This test reads the sources
// and fails on an open of a file, or a save box, anywhere else; a table of
// lines shows what the patterns catch and what they let pass.

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "support/SourceRules.h"

namespace tarn {
namespace {

using testing::SourceRule;

// Words without which no line can match: most lines are passed over at once.
bool MayMatch(const std::string& code) {
  static const char* const kWords[] = {"fstream", "fopen", "O_",     "creat",    "Writer", "QFile",
                                       "save",    "open",  "QImage", "load",     "copy_",  "rename",
                                       "resize_", "truncate", "setOutputFileName", "QSaveFile"};
  for (const char* w : kWords)
    if (code.find(w) != std::string::npos) return true;
  return false;
}

// A rule that refuses the lines whose code matches the pattern.
std::function<bool(const std::string&)> Matching(const char* pattern) {
  return [re = std::regex(pattern)](const std::string& code) { return MayMatch(code) && std::regex_search(code, re); };
}

const std::vector<SourceRule>& Rules() {
  static const std::vector<SourceRule> rules = {
      {"a file opened for writing outside AtomicFile",
       Matching(R"(\bofstream\b|\bfstream\b|\bfopen\s*\(|\bfreopen\s*\(|\bQSaveFile\b|\bO_WRONLY\b|\bO_RDWR\b|)"
                R"(\bO_CREAT\b|\bcreat\s*\(|\bQImageWriter\b|\bQPdfWriter\b|)"
                R"(\bQFile\b(?!Info|Dialog|IconProvider|::encodeName|::decodeName|Device)|)"
                R"(\.save\s*\(\s*(QString|QStringLiteral|\w*([Pp]ath|[Ff]ile|[Nn]ame)))"),
       // PrivateFile makes the settings file and the controller database
       // empty and private (0600) before their own libraries write them.
       // PortLock writes the port's lock whole and links it into place;
       // SerialPort opens the serial device itself, after its lock.
       {"src/common/AtomicFile.cpp", "src/common/PrivateFile.cpp", "src/platform/PortLock.cpp",
        "src/platform/SerialPort.cpp"}},
      {"a file opened for reading outside RegularFile",
       Matching(R"(\bifstream\b|(^|[^\w])::open\s*\(|\bQImageReader\s+\w+\s*\(\s*(?!&)|\bQImageReader\s*\(\s*QString|)"
                R"(\bQImage\s*\(\s*QString|\bQImage\s+\w+\s*\(\s*QString|\.load\s*\(\s*QString|)"
                R"(\bQFile\b(?!Info|Dialog|IconProvider|::encodeName|::decodeName|Device))"),
       // TtyDrivers reads the kernel's table of tty drivers, a file of /proc
       // that RegularFile refuses as made while it is read.
       // PortLock reads the file in the lock's place without following a
       // link nor blocking, bounded, and refuses what is no regular file.
       {"src/common/RegularFile.cpp", "src/common/AtomicFile.cpp", "src/common/PrivateFile.cpp",
        "src/platform/TtyDrivers.cpp", "src/platform/PortLock.cpp", "src/platform/SerialPort.cpp"}},
      {"a save box outside AskSaveFile", Matching(R"((\.|->)saveFile\s*\()"), {"src/platform/SaveBox.cpp"}},
      {"a file replaced, copied or renamed outside AtomicFile",
       Matching(R"(\bcopy_file\b|\brename\s*\(|\bresize_file\b|\btruncate\s*\()"), {"src/common/AtomicFile.cpp"}},
      // A print job's PDF goes to a fresh folder of the job's own, never to a
      // name the user gives.
      {"a document printed into a file outside the print job",
       Matching(R"(\bsetOutputFileName\s*\()"),
       {"src/platform/PrinterService.cpp", "src/platform/testing/FakePrinterService.cpp"}},
  };
  return rules;
}

TEST(FilePaths, ThePatternsCatchEveryOpenAndLetTheMechanismsPass) {
  testing::ExpectSamples(Rules(), {
      {0, "  std::ofstream out(path, std::ios::binary);", true},
      {0, "#include <fstream>", true},
      {0, "  FILE* f = fopen(name.c_str(), \"w\");", true},
      {0, "  const int fd = ::open(p, O_WRONLY | O_CREAT, 0644);", true},
      {0, "  QFile file(name);", true},
      {0, "  QSaveFile out(name);", true},
      {0, "  image.save(QStringLiteral(\"/tmp/x.png\"));", true},
      {0, "  picture.save(fileName, \"JPG\");", true},
      {0, "  QPdfWriter writer(name);", true},
      {0, "  painter.save();", false},
      {0, "  const QFileInfo info(name);", false},
      {0, "  QFile::encodeName(path).constData();", false},
      {0, "  AtomicFile file(path);  // std::ofstream would not check the target", false},
      {1, "  std::ifstream in(file, std::ios::binary);", true},
      {1, "  const int fd = ::open(path.c_str(), O_RDONLY);", true},
      {1, "  QImageReader reader(QString::fromStdString(name));", true},
      {1, "  QImageReader reader(name);", true},
      {1, "  QImage picture(QString::fromStdString(name));", true},
      {1, "  pixmap.load(QString::fromStdString(name));", true},
      {1, "  QFile file(name);", true},
      {1, "  QImageReader reader(&buffer);", false},
      {1, "  const RegularFileRead read = ReadRegularFile(path, kMax);", false},
      {1, "  buffer.open(QIODevice::ReadOnly);", false},
      {1, "  if (!db.open(databaseFile)) return;", false},
      {1, "bool PortCatalog::open(SerialPort& port, int n) const {", false},
      {2, "  const auto file = dialogs_.saveFile(QString(), QString(), filter, true);", true},
      {2, "  chosen = dialogs->saveFile(title, start, filter);", true},
      {2, "  const auto file = AskSaveFile(dialogs_, messages_, title, start, filter, true);", false},
      {2, "std::optional<QString> QtFileDialogs::saveFile(const QString& title,", false},
      {3, "  std::filesystem::copy_file(from, to, ec);", true},
      {3, "  if (::rename(temp_.c_str(), target_.c_str()) != 0) {", true},
      {3, "  const std::string renamed = text;", false},
      {4, "  printer->setOutputFileName(QString::fromStdString(chosen));", true},
      // A // inside a string is no comment; a name inside a string is no code.
      {0, "  Log(\"see http://example\"); std::ofstream out(path);", true},
      {0, "  Log(\"std::ofstream would not check the target\");", false},
  });
}

TEST(FilePaths, NoFileIsOpenedOrAskedForAroundTheOneWriterAndTheOneReader) {
  testing::ExpectNoPathAround(Rules(), {"src"});
}

}  // namespace
}  // namespace tarn
