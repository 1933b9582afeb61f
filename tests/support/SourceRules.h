#pragma once
// The checks that a rule lives in one mechanism, for rules that a regular
// expression over the raw line cannot tell (a // comment or a string literal
// may name what the rule refuses): every source of the named folders is read
// line by line, each line's code (CodeOf: its comment cut, its literals
// emptied) is given to each rule, and a line a rule refuses fails the test
// unless it stands in one of the rule's own files. A table of sample lines
// shows what each rule refuses and what it lets pass.
//
//   const std::vector<SourceRule> rules = {
//       {"a window's exec() outside RunModal", RunsAWindow, {"src/platform/RunModal.cpp"}}};
//   ExpectSamples(rules, {{0, "  dialog.exec();", true}, {0, "  loop.exec();", false}});
//   ExpectNoPathAround(rules, {"src", "tools"});
//
// The simpler rules (one expression, whole lines) are checked by
// tests/layers (tarn_only_in) without a build.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace tarn::testing {

// The code of one line: without its // comment, with the contents of its
// string and character literals (raw strings too) emptied; the quotes stay.
// A line is read alone: a raw string or a /* comment running over several
// lines is seen as code on its following lines.
inline std::string CodeOf(const std::string& line) {
  std::string code;
  const auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; };
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') break;
    // A ' after a digit or a letter is a digit separator (1'000): code.
    if (c != '"' && (c != '\'' || (i > 0 && word(line[i - 1])))) {
      code += c;
      continue;
    }
    code += c;
    if (c == '"' && i > 0 && line[i - 1] == 'R') {  // R"delim( ... )delim"
      const std::size_t open = line.find('(', i + 1);
      if (open == std::string::npos) return code;
      const std::string end = ")" + line.substr(i + 1, open - i - 1) + "\"";
      const std::size_t close = line.find(end, open + 1);
      if (close == std::string::npos) return code;
      i = close + end.size() - 1;
      code += c;
      continue;
    }
    for (++i; i < line.size() && line[i] != c; ++i) {
      if (line[i] == '\\') ++i;
    }
    if (i < line.size()) code += c;
  }
  return code;
}

struct SourceRule {
  std::string name;                                      // what goes around the mechanism, for the failure
  std::function<bool(const std::string& code)> refuses;  // given a line's CodeOf()
  std::vector<std::string> allowed;                      // the mechanism's own files, from the source tree
};

// One line of a table of samples: rule is an index into the rules.
struct SampleLine {
  std::size_t rule;
  const char* line;
  bool refused;
};

inline bool Refuses(const SourceRule& rule, const std::string& line) { return rule.refuses(CodeOf(line)); }

inline void ExpectSamples(const std::vector<SourceRule>& rules, std::initializer_list<SampleLine> samples) {
  for (const SampleLine& s : samples) {
    ASSERT_LT(s.rule, rules.size()) << s.line;
    EXPECT_EQ(Refuses(rules[s.rule], s.line), s.refused) << rules[s.rule].name << ": " << s.line;
  }
}

// Every source file (.cpp .h .hpp .cc) under the folders of the source tree,
// as paths from the source tree with "/", sorted.
inline std::vector<std::string> SourceFiles(std::initializer_list<const char*> folders) {
  namespace fs = std::filesystem;
  const fs::path root(TARN_SOURCE_DIR);
  std::vector<std::string> files;
  for (const char* folder : folders) {
    if (!fs::is_directory(root / folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".hpp" && ext != ".cc")) continue;
      files.push_back(entry.path().lexically_relative(root).generic_string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Fails, rule by rule, naming each file and line that goes around the rule's
// mechanism; also when the folders hold too few sources to be the tree.
inline void ExpectNoPathAround(const std::vector<SourceRule>& rules, std::initializer_list<const char*> folders) {
  const std::vector<std::string> files = SourceFiles(folders);
  EXPECT_GT(files.size(), 100u) << "the sources were not found under " << TARN_SOURCE_DIR;
  std::vector<std::string> found(rules.size());
  for (const std::string& file : files) {
    std::ifstream in(std::filesystem::path(TARN_SOURCE_DIR) / file);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      const std::string code = CodeOf(line);
      for (std::size_t r = 0; r < rules.size(); ++r) {
        const auto& allowed = rules[r].allowed;
        if (!rules[r].refuses(code) || std::find(allowed.begin(), allowed.end(), file) != allowed.end()) continue;
        found[r] += "\n  " + file + ":" + std::to_string(number) + ": " + line;
      }
    }
  }
  for (std::size_t r = 0; r < rules.size(); ++r) EXPECT_EQ(found[r], "") << rules[r].name << ":" << found[r];
}

}  // namespace tarn::testing
