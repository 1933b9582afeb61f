#include "common/RunTimeErrors.h"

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
    default: return "Erreur d\u00E9finie par l'application ou par l'objet";
  }
}

std::string FileErrorText(int number, const std::filesystem::path& file, std::string_view reason) {
  std::string text = StandardErrorText(number);
  if (!file.empty()) text += ": \"" + file.string() + "\"";
  if (!reason.empty()) {
    text += " (";
    text += reason;
    text += ')';
  }
  return text;
}

}  // namespace tarn
