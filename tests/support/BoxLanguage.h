#pragma once
// The one language of the boxes, as the tests check it: the words that never
// stand in a French sentence, the texts the original program showed in
// English and that stay so (docs/user-guide.md, "Messages"), and the check
// every test sink of boxes runs on what it is shown (FakeMessages,
// RecordingNotifier): under CI a box with an English word fails the test that
// raised it, naming the sink, the text and the words; elsewhere it is noted
// on the standard error. test_box_texts runs every source of reasons over
// the same tables under two locales.

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "support/Ci.h"

namespace tarn::testing {

// Words that never stand in a French sentence.
inline const std::set<std::string>& EnglishWords() {
  static const std::set<std::string> words = {
      "the",      "cannot",  "can",      "not",    "no",        "such",    "file",     "denied",  "error",
      "failed",   "found",   "is",       "are",    "database",  "readonly", "attempt", "of",      "to",
      "unable",   "open",    "write",    "read",   "directory", "operation", "permitted", "disk", "space",
      "left",     "exists",  "too",      "many",   "links",     "name",    "input",   "output",
      "device",   "busy",    "and",      "or",     "with",      "has",     "was",      "an",      "unknown",
      "memory",   "out",     "library",  "folder", "font",      "colour",  "color",    "declared", "there",
      "invalid",  "generated", "given",  "empty",  "access",  "path",     "defined",
      "object",   "mismatch", "by",      "zero",    "subscript", "range",  "past",
      "end",      "corrupt", "malformed", "locked", "full",     "constraint", "interrupted", "aborted",
      "already",  "row",     "controller", "incomplete", "metric", "metrics", "character", "outside",
      "hexadecimal", "create", "created", "system", "filesystem", "resource", "temporarily", "unavailable",
      "unsupported", "reason", "nothing", "kept", "lines", "counted", "written",
  };
  return words;
}

// The texts the original showed in English, kept as it showed them: the
// frame of the error boxes, the JPEG library's failures, and the PDF
// writer's question, confirmation and parameter warnings with their titles.
// The longer ones first: each is taken out of a text before its words are
// looked at.
inline const std::vector<std::string>& OriginalEnglishTexts() {
  static const std::vector<std::string> texts = {
      // The boxes' frame.
      "Error Number:", "Error Number", "; Description: ",
      // The JPEG library.
      "Failed to initialise the IJL library: ", "Failed to save to JPG ",
      // The monthly chart without a history folder; the picture's copy as a DIB.
      "No Select Folder; Press CREATION for LOAD DATA..",
      "I don't know how to put a DIB on the clipboard! Copy as bitmap instead!!!",
      // The PDF writer: its question and its confirmation.
      "Close the file pdf!!", "PDF file generated.", "Generated PDF file - ", "rkvPDF 1.0",
      // Its parameter warnings and their titles.
      "Layout incorrect : ", "Layout will be set to simple single page.", "Layout Mode - ",
      "Incorrect Unit of Measure : ", "Using centimeter ", "Error in measurement unit - ",
      "Orientation set incorrectly: ", "Orientation set to portrait.", "Error in orientation - ",
      "Format page set incorrectly : ", "Format page set to A4", "Format Page - ",
      "Invalid HTMl color set", "Set color to  black.", "Text Color ",
      "Invalid line color set ", "Setting line color to black.", "Line Color - ",
      "Invalid Draw Color set ", "Using black.", "Draw Color - ",
      "Invalid alignment set. : ", "Using left alignment.", "Alignment - ",
      "Font name set incorrectly : ", "Font set to Times New Roman.", "Font name - ",
      "Line style set incorrectly : ", "Line style set to solid.", "Line Style - ",
      "Draw Mode set incorrectly : ", "Draw mode set to normal", "Object Rectangle - ",
      " does not have an extension", "Invalid filename specified.",
      "Image format not supported.", "Only JPEG images are supported.", "Impossible to include image in PDF file.",
      "File Image is non JPEG", "Cannot add image to PDF file.", "Invalid JPEG marker",
      "Cannot add iamge to PDF file.", "Invalid image resolution", "Valid resolution is: 0, 1, 2.",
      "Image File - ", "File Image - ", "File ",
      // The PDF writer's own title of its question.
      "Error",
  };
  return texts;
}

// The English words in `text` once the original's English texts and `path`
// (a test folder, whose name the system chose) are taken out.
inline std::vector<std::string> EnglishWordsIn(std::string text, const std::string& path = {}) {
  for (const std::string& own : OriginalEnglishTexts()) {
    for (std::size_t at; (at = text.find(own)) != std::string::npos;) text.erase(at, own.size());
  }
  for (std::size_t at; !path.empty() && (at = text.find(path)) != std::string::npos;) text.erase(at, path.size());
  std::vector<std::string> found;
  std::string word;
  auto flush = [&] {
    if (EnglishWords().count(word) != 0) found.push_back(word);
    word.clear();
  };
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    // An accented letter (a UTF-8 byte) belongs to its word: "opération" is no "ration".
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u >= 0x80) {
      word += static_cast<char>(u >= 'A' && u <= 'Z' ? u - 'A' + 'a' : u);
    } else {
      flush();
    }
  }
  flush();
  return found;
}

// The English words of a box's text: a word with a "/" in it is a path (a
// test's folder, a file of the data), whose names the test chose, and is
// passed over.
inline std::vector<std::string> EnglishWordsInABox(std::string_view text) {
  std::string kept;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of(" \t\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view token = text.substr(start, end - start);
    if (token.find('/') == std::string_view::npos) kept.append(token);
    if (end < text.size()) kept += text[end];
    start = end + 1;
  }
  return EnglishWordsIn(kept);
}

// The check of a test sink: `text` (a box's text or title) shown through
// `sink`. Under CI an English word outside the original's texts fails the
// test that showed it.
inline void ExpectFrenchBox(std::string_view text, const char* sink) {
  const std::vector<std::string> english = EnglishWordsInABox(text);
  if (english.empty()) return;
  if (RunsUnderCi()) {
    ADD_FAILURE() << sink << " was shown a text with English words " << ::testing::PrintToString(english)
                  << " (a box's text is French, from the program's tables): \"" << text << "\"";
  } else {
    std::fprintf(stderr, "%s was shown a text with English words (a failure under CI): \"%.*s\"\n", sink,
                 static_cast<int>(text.size()), text.data());
  }
}

}  // namespace tarn::testing
