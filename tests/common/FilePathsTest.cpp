// The program's files go through one writer and one reader: every file it
// writes through AtomicFile (whose target check refuses a FIFO, a device or
// another user's name), every file it reads through RegularFile (a regular
// file only, a non-blocking open, a size cap), every save box through
// AskSaveFile (the box, then the writer's check). This test reads the sources
// and fails on an open of a file, or a save box, anywhere else; a table of
// lines shows what the patterns catch and what they let pass.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace tarn {
namespace {

namespace fs = std::filesystem;

struct Rule {
  const char* name;
  std::regex pattern;
  std::vector<std::string> allowed;  // files under src/ that are the mechanism itself
};

const std::vector<Rule>& Rules() {
  static const std::vector<Rule> rules = {
      {"a file opened for writing outside AtomicFile",
       std::regex(R"(\bofstream\b|\bfstream\b|\bfopen\s*\(|\bfreopen\s*\(|\bQSaveFile\b|\bO_WRONLY\b|\bO_RDWR\b|)"
                  R"(\bO_CREAT\b|\bcreat\s*\(|\bQImageWriter\b|\bQPdfWriter\b|)"
                  R"(\bQFile\b(?!Info|Dialog|IconProvider|::encodeName|::decodeName|Device)|)"
                  R"(\.save\s*\(\s*(QString|QStringLiteral|\w*([Pp]ath|[Ff]ile|[Nn]ame)))"),
       // PrivateFile makes the settings file and the controller database
       // empty and private (0600) before their own libraries write them.
       {"src/common/AtomicFile.cpp", "src/common/PrivateFile.cpp"}},
      {"a file opened for reading outside RegularFile",
       std::regex(R"(\bifstream\b|(^|[^\w])::open\s*\(|\bQImageReader\s+\w+\s*\(\s*(?!&)|\bQImageReader\s*\(\s*QString|)"
                  R"(\bQImage\s*\(\s*QString|\bQImage\s+\w+\s*\(\s*QString|\.load\s*\(\s*QString|)"
                  R"(\bQFile\b(?!Info|Dialog|IconProvider|::encodeName|::decodeName|Device))"),
       // TtyDrivers reads the kernel's table of tty drivers, a file of /proc
       // that RegularFile refuses as made while it is read.
       {"src/common/RegularFile.cpp", "src/common/AtomicFile.cpp", "src/common/PrivateFile.cpp",
        "src/platform/TtyDrivers.cpp"}},
      {"a save box outside AskSaveFile", std::regex(R"((\.|->)saveFile\s*\()"), {"src/platform/SaveBox.cpp"}},
      {"a file replaced, copied or renamed outside AtomicFile",
       std::regex(R"(\bcopy_file\b|\brename\s*\(|\bresize_file\b|\btruncate\s*\()"), {"src/common/AtomicFile.cpp"}},
      // A print job's PDF goes to a fresh folder of the job's own, never to a
      // name the user gives.
      {"a document printed into a file outside the print job",
       std::regex(R"(\bsetOutputFileName\s*\()"),
       {"src/platform/PrinterService.cpp", "src/platform/testing/FakePrinterService.cpp"}},
  };
  return rules;
}

// The line without its // comment (a comment may name what it warns against).
std::string Code(const std::string& line) {
  const std::size_t at = line.find("//");
  return at == std::string::npos ? line : line.substr(0, at);
}

// Words without which no line can match: most lines are passed over at once.
bool MayMatch(const std::string& code) {
  static const char* const kWords[] = {"fstream", "fopen", "O_",     "creat",    "Writer", "QFile",
                                       "save",    "open",  "QImage", "load",     "copy_",  "rename",
                                       "resize_", "truncate", "setOutputFileName", "QSaveFile"};
  for (const char* w : kWords)
    if (code.find(w) != std::string::npos) return true;
  return false;
}

bool Caught(const Rule& rule, const std::string& line) {
  const std::string code = Code(line);
  return MayMatch(code) && std::regex_search(code, rule.pattern);
}

TEST(FilePaths, ThePatternsCatchEveryOpenAndLetTheMechanismsPass) {
  // {rule, line, caught}
  const struct {
    int rule;
    const char* line;
    bool caught;
  } cases[] = {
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
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Caught(Rules()[static_cast<std::size_t>(c.rule)], c.line), c.caught)
        << Rules()[static_cast<std::size_t>(c.rule)].name << ": " << c.line;
  }
}

TEST(FilePaths, NoFileIsOpenedOrAskedForAroundTheOneWriterAndTheOneReader) {
  const fs::path src = fs::path(TARN_SOURCE_DIR) / "src";
  ASSERT_TRUE(fs::is_directory(src)) << src;
  std::size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    ++files;
    const std::string relative = fs::relative(entry.path(), fs::path(TARN_SOURCE_DIR)).generic_string();
    std::ifstream in(entry.path());
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      for (const Rule& rule : Rules()) {
        if (!Caught(rule, line)) continue;
        bool allowed = false;
        for (const std::string& a : rule.allowed) allowed = allowed || relative == a;
        EXPECT_TRUE(allowed) << rule.name << ": " << relative << ":" << number << ": " << line;
      }
    }
  }
  EXPECT_GT(files, 100u);  // the sources were found, not an empty folder
}

}  // namespace
}  // namespace tarn
