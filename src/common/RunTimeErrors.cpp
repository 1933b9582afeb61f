/*
 * Gives each run-time error number its French description and turns an exception that ends a
 * handler into a RunTimeError. A filesystem_error becomes a file-access failure whose text names
 * the file and the system's reason, built by FileErrorText. A ProgramError keeps its own text.
 * Other standard exceptions get a number by type and only that number's standard description.
 */
#include "common/RunTimeErrors.h"

#include <new>
#include <system_error>

#include "common/SystemErrorText.h"

namespace tarn {

const char* StandardErrorText(int number) {
  switch (number) {
    case kErrorInvalidCall: return "Argument ou appel de proc\u00E9dure incorrect";
    case kErrorOverflow: return "D\u00E9passement de capacit\u00E9";
    case kErrorDivisionByZero: return "Division par z\u00E9ro";
    case kErrorOutOfMemory: return "M\u00E9moire insuffisante";
    case kErrorSubscript: return "L'indice n'appartient pas \u00E0 la s\u00E9lection";
    case kErrorTypeMismatch: return "Type incompatible";
    case kErrorFileNotFound: return "Fichier introuvable";
    case kErrorDeviceIo: return "Erreur d'entr\u00E9e/sortie de p\u00E9riph\u00E9rique";
    case kErrorPastEnd: return "Entr\u00E9e au-del\u00E0 de la fin du fichier";
    case kErrorFileAccess: return "Erreur d'acc\u00E8s au chemin/fichier";
    case kErrorPathNotFound: return "Chemin d'acc\u00E8s introuvable";
    // Any number not listed, 0 and negative ones included, falls here.
    default: return "Erreur d\u00E9finie par l'application ou par l'objet";
  }
}

std::string FileErrorText(int number, const std::filesystem::path& file, std::string_view reason) {
  std::string text = StandardErrorText(number);
  // For 53, "/h/a.log" and "aucun fichier ou dossier de ce nom" the text is: Fichier introuvable:
  // "/h/a.log" (aucun fichier ou dossier de ce nom).
  if (!file.empty()) text += ": \"" + file.string() + "\"";
  if (!reason.empty()) {
    text += " (";
    text += reason;
    text += ')';
  }
  return text;
}

RunTimeError RunTimeErrorOf(const std::exception& ex) {
  RunTimeError e;
  if (const auto* fs = dynamic_cast<const std::filesystem::filesystem_error*>(&ex)) {
    // The library's own wording ("filesystem error: cannot ...") is left out:
    // the standard description, the file and the system's reason.
    const std::error_code code = fs->code();
    // Every filesystem failure is numbered 75 whatever its code, a missing file included; an empty
    // path1 leaves the quoted file out.
    e.number = kErrorFileAccess;
    e.text = FileErrorText(e.number, fs->path1(), SystemErrorText(code));
    return e;
  }
  if (dynamic_cast<const ProgramError*>(&ex) != nullptr) {
    // The program's own description, raised as an invalid call.
    e.number = kErrorInvalidCall;
    e.text = ex.what();
    return e;
  }
  // Any exception not matched here, another runtime_error included, ends as an invalid call.
  if (dynamic_cast<const std::out_of_range*>(&ex) != nullptr) {
    e.number = kErrorSubscript;
  } else if (dynamic_cast<const std::bad_alloc*>(&ex) != nullptr) {
    e.number = kErrorOutOfMemory;
  } else if (dynamic_cast<const std::invalid_argument*>(&ex) != nullptr) {
    e.number = kErrorTypeMismatch;
  } else {
    e.number = kErrorInvalidCall;
  }
  // what() is dropped, so no library wording reaches the box.
  e.text = StandardErrorText(e.number);
  return e;
}

}  // namespace tarn
