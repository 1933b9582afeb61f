// Every window the program shows modally goes through RunModal: no source of
// the program or its tools calls exec() on a window. Only the helper itself
// does, and event loops and the application's own exec() are no windows.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace tarn {
namespace {

// The one file that may run a window's exec().
const std::filesystem::path kHelper = std::filesystem::path("src") / "platform" / "RunModal.cpp";

// The line without its // comment and the contents of its string literals.
std::string CodeOf(const std::string& line) {
  std::string code;
  bool inString = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') break;
    if (c == '"') inString = true;
    code += c;
  }
  return code;
}

// True when the line calls (or declares) an exec() that is not an event
// loop's or the application's.
bool RunsAWindowModally(const std::string& line) {
  static const std::regex loop(R"((\bQ(Core|Gui)?Application::|\bapp\s*\.\s*|\w*[Ll]oop\s*(\.|->)\s*)exec\s*\()");
  static const std::regex exec(R"(\bexec\s*\()");
  return std::regex_search(std::regex_replace(CodeOf(line), loop, "("), exec);
}

TEST(ModalWaitRule, TellsAWindowsExecFromAnEventLoops) {
  const struct {
    const char* line;
    bool refused;
  } cases[] = {
      {"  dialog.exec();", true},
      {"  if (box->exec() == QDialog::Accepted) return;", true},
      {"  const int r = QDialog::exec();", true},
      {"  exec();  // inside a dialog of ours", true},
      {"  menu.exec(QCursor::pos());", true},
      {"  return chooser . exec ();", true},
      {"  loop.exec();", false},
      {"  if (!wait.done) wait.loop.exec();", false},
      {"  eventLoop.exec(QEventLoop::DialogExec);", false},
      {"  return app.exec();", false},
      {"  return QCoreApplication::exec();", false},
      {"  return QApplication::exec();", false},
      {"  RunModal(dialog);  // not dialog.exec()", false},
      {"  messages.show(\"call exec() here\");", false},
      {"  executor.run();", false},
      {"  loop.exec(); dialog.exec();", true},
  };
  for (const auto& c : cases) EXPECT_EQ(RunsAWindowModally(c.line), c.refused) << c.line;
}

TEST(ModalWaitRule, NoSourceRunsAWindowOutsideTheModalWait) {
  namespace fs = std::filesystem;
  const fs::path root(TARN_SOURCE_DIR);
  std::vector<std::string> found;
  std::size_t files = 0;
  for (const char* folder : {"src", "tools"}) {
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".hpp" && ext != ".cc")) continue;
      const fs::path relative = entry.path().lexically_relative(root);
      if (relative == kHelper) continue;
      ++files;
      std::ifstream in(entry.path());
      std::string line;
      for (int n = 1; std::getline(in, line); ++n) {
        if (RunsAWindowModally(line)) found.push_back(relative.string() + ":" + std::to_string(n) + ": " + line);
      }
    }
  }
  EXPECT_GT(files, 100u) << "the sources were not found under " << root;
  std::string list;
  for (const std::string& f : found) list += "\n  " + f;
  EXPECT_TRUE(found.empty()) << "a window shown modally without RunModal (platform/RunModal.h), which ends the "
                                "wait when the window's native window is destroyed:"
                             << list;
}

}  // namespace
}  // namespace tarn
