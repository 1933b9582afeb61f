// The general error box's number and text: one language, the standard
// description, and for a file the file and the system's reason.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>
#include <system_error>

#include "common/RunTimeErrors.h"
#include "common/SystemErrorText.h"
#include "pdf/PdfNotifier.h"

namespace tarn {
namespace {

// Each case throws one kind of exception and checks the number and text RunTimeErrorOf gives for
// it. Whatever the library put in what(), such as "vector::_M_range_check" or "stoi", must not
// reach the text; only the fixed French description does.
TEST(RunTimeErrorOf, GivesTheNumberAndTheStandardDescriptionWithoutTheLibrarysWording) {
  namespace fs = std::filesystem;
  // The system's reason comes from SystemErrorText rather than being written out. The expected
  // text therefore follows whatever wording the platform gives for permission_denied.
  const std::string denied = SystemErrorText(std::make_error_code(std::errc::permission_denied));
  struct Case {
    const char* what;
    // raise only throws, so one array can hold exceptions of unrelated types, each built inside
    // its own lambda.
    std::function<void()> raise;
    int number;
    std::string text;
  };
  // A filesystem_error with a path quotes that path before the reason in parentheses; one without
  // a path gets the same number, 75, and only the reason. A PdfError keeps its own message as the
  // text under number 5, the number a plain runtime_error also gets.
  const Case cases[] = {
      {"file", [] { throw fs::filesystem_error("cannot create", fs::path("/r/x.pdf"),
                                                std::make_error_code(std::errc::permission_denied)); },
       75, "Erreur d'acc\u00E8s au chemin/fichier: \"/r/x.pdf\" (" + denied + ")"},
      {"file without path", [] { throw fs::filesystem_error("cannot", std::make_error_code(std::errc::io_error)); },
       75, "Erreur d'acc\u00E8s au chemin/fichier (" + SystemErrorText(std::make_error_code(std::errc::io_error)) + ")"},
      {"index", [] { throw std::out_of_range("vector::_M_range_check: __n (which is 5)"); }, 9,
       "L'indice n'appartient pas \u00E0 la s\u00E9lection"},
      {"memory", [] { throw std::bad_alloc(); }, 7, "M\u00E9moire insuffisante"},
      {"number", [] { throw std::invalid_argument("stoi"); }, 13, "Type incompatible"},
      {"other", [] { throw std::runtime_error("basic_string::substr"); }, 5, "Argument ou appel de proc\u00E9dure incorrect"},
      {"writer", [] { throw PdfError("Aucune police n'est d\u00E9clar\u00E9e : il n'y a pas de fichier de m\u00E9triques dans /f."); }, 5,
       "Aucune police n'est d\u00E9clar\u00E9e : il n'y a pas de fichier de m\u00E9triques dans /f."},
  };
  for (const Case& c : cases) {
    try {
      c.raise();
      // Reached only if raise returned without throwing, which fails the case by name.
      FAIL() << c.what;
    } catch (const std::exception& ex) {
      // The handler sees only a std::exception reference, yet the cases get different numbers, so
      // the result depends on the thrown object's own type.
      const RunTimeError e = RunTimeErrorOf(ex);
      EXPECT_EQ(e.number, c.number) << c.what;
      EXPECT_EQ(e.text, c.text) << c.what;
      // Checked for every case, including the ones that are not filesystem errors.
      EXPECT_EQ(e.text.find("filesystem error"), std::string::npos) << c.what;
    }
  }
}

}  // namespace
}  // namespace tarn
