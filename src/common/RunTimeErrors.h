#pragma once
// The run-time error numbers the program shows in its "Error Number" boxes,
// in the numbering of the original platform's run-time errors, with their
// standard descriptions in French, the language of every box. Qt-free.

#include <filesystem>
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
// "Erreur d'accès au chemin/fichier", ...); "Application-defined or object-defined
// error" for a number without one of its own.
const char* StandardErrorText(int number);

// The text of a file's failure: the standard description, the file quoted
// after ": " (left out when `file` is empty) and the system's reason in
// parentheses (left out when empty):
// Erreur d'accès au chemin/fichier: "/h/0012_20100513.log" (permission refusée).
std::string FileErrorText(int number, const std::filesystem::path& file, std::string_view reason);

}  // namespace tarn
