#pragma once
// The run-time error numbers the program shows in its "Error Number" boxes,
// in the numbering of the original platform's run-time errors, with their
// standard descriptions in French, the language of every box. Qt-free.

#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tarn {

inline constexpr int kErrorInvalidCall = 5;     // "Argument ou appel de procédure incorrect"
inline constexpr int kErrorOverflow = 6;        // "Dépassement de capacité"
inline constexpr int kErrorOutOfMemory = 7;     // "Mémoire insuffisante"
inline constexpr int kErrorSubscript = 9;       // "L'indice n'appartient pas à la sélection"
inline constexpr int kErrorDivisionByZero = 11; // "Division par zéro"
inline constexpr int kErrorTypeMismatch = 13;   // "Type incompatible"
inline constexpr int kErrorFileNotFound = 53;   // "Fichier introuvable"
inline constexpr int kErrorDeviceIo = 57;       // "Erreur d'entrée/sortie de périphérique"
inline constexpr int kErrorPastEnd = 62;        // "Entrée au-delà de la fin du fichier"
inline constexpr int kErrorFileAccess = 75;     // "Erreur d'accès au chemin/fichier"
inline constexpr int kErrorPathNotFound = 76;   // "Chemin d'accès introuvable"

// The standard description of a run-time error number ("Type incompatible",
// "Erreur d'accès au chemin/fichier", ...); "Erreur définie par l'application
// ou par l'objet" for a number without one of its own.
const char* StandardErrorText(int number);

// The text of a file's failure: the standard description, the file quoted
// after ": " (left out when `file` is empty) and the system's reason in
// parentheses (left out when empty):
// Erreur d'accès au chemin/fichier: "/h/0012_20100513.log" (permission refusée).
std::string FileErrorText(int number, const std::filesystem::path& file, std::string_view reason);

// A failure whose text is the program's own, in French, shown as it stands
// (the PDF writer's, for one), raised as an invalid call.
class ProgramError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The general error box: a failure that ends a handler is shown by its
// run-time error number and the standard description of that number; a file
// failure adds the file, quoted, and the system's reason in parentheses, as
// the load's boxes do; a ProgramError keeps its own text. No library's own
// (English) wording reaches the box.
struct RunTimeError {
  int number = 0;
  std::string text;  // the box's text
};
RunTimeError RunTimeErrorOf(const std::exception& ex);

}  // namespace tarn
