// Every window the program shows modally goes through RunModal: no source of
// the program or its tools calls exec() on a window. Only the helper itself
// does, and event loops and the application's own exec() are no windows.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/SourceRules.h"

namespace tarn {
namespace {

using testing::SourceRule;

// True when the line's code calls (or declares) an exec() that is not an
// event loop's or the application's.
bool RunsAWindowModally(const std::string& code) {
  static const std::regex loop(R"((\bQ(Core|Gui)?Application::|\bapp\s*\.\s*|\w*[Ll]oop\s*(\.|->)\s*)exec\s*\()");
  static const std::regex exec(R"(\bexec\s*\()");
  return std::regex_search(std::regex_replace(code, loop, "("), exec);
}

const std::vector<SourceRule>& Rules() {
  static const std::vector<SourceRule> rules = {
      {"a window shown modally without RunModal (platform/RunModal.h), which ends the wait when the window's "
       "native window is destroyed",
       RunsAWindowModally,
       {"src/platform/RunModal.cpp"}},
  };
  return rules;
}

TEST(ModalWaitRule, TellsAWindowsExecFromAnEventLoops) {
  testing::ExpectSamples(Rules(), {
                                      {0, "  dialog.exec();", true},
                                      {0, "  if (box->exec() == QDialog::Accepted) return;", true},
                                      {0, "  const int r = QDialog::exec();", true},
                                      {0, "  exec();  // inside a dialog of ours", true},
                                      {0, "  menu.exec(QCursor::pos());", true},
                                      {0, "  return chooser . exec ();", true},
                                      {0, "  loop.exec();", false},
                                      {0, "  if (!wait.done) wait.loop.exec();", false},
                                      {0, "  eventLoop.exec(QEventLoop::DialogExec);", false},
                                      {0, "  return app.exec();", false},
                                      {0, "  return QCoreApplication::exec();", false},
                                      {0, "  return QApplication::exec();", false},
                                      {0, "  RunModal(dialog);  // not dialog.exec()", false},
                                      {0, "  messages.show(\"call exec() here\");", false},
                                      {0, "  executor.run();", false},
                                      {0, "  loop.exec(); dialog.exec();", true},
                                      // A quote as a character does not hide the rest of the line.
                                      {0, "  if (c == '\"') box.exec();", true},
                                  });
}

TEST(ModalWaitRule, NoSourceRunsAWindowOutsideTheModalWait) { testing::ExpectNoPathAround(Rules(), {"src", "tools"}); }

}  // namespace
}  // namespace tarn
