/*
 * Gives the French reason for an errno from a fixed table, and the system's own text for numbers
 * the table lacks. The error_code overload sends generic and system codes through the same lookup.
 */
#include "common/SystemErrorText.h"

#include <cerrno>
#include <cstring>
#include <iterator>

namespace tarn {
namespace {

// One row of the table: an errno and its reason.
struct Reason {
  int errorNumber;
  const char* text;
};

// Lower case first: a reason stands after " : " or inside parentheses.
constexpr Reason kReasons[] = {
    {ENOENT, "aucun fichier ou dossier de ce nom"},
    {EACCES, "permission refus\u00E9e"},
    {EPERM, "op\u00E9ration non permise"},
    {EROFS, "syst\u00E8me de fichiers en lecture seule"},
    {ENOSPC, "plus de place sur le disque"},
    {EDQUOT, "quota de disque d\u00E9pass\u00E9"},
    {EISDIR, "c'est un dossier"},
    {ENOTDIR, "ce n'est pas un dossier"},
    {EEXIST, "le fichier existe d\u00E9j\u00E0"},
    {ELOOP, "trop de liens symboliques"},
    {EMLINK, "trop de liens"},
    {ENAMETOOLONG, "nom de fichier trop long"},
    {EIO, "erreur d'entr\u00E9e/sortie"},
    {EBUSY, "p\u00E9riph\u00E9rique ou ressource occup\u00E9"},
    {ENODEV, "aucun p\u00E9riph\u00E9rique de ce type"},
    {ENXIO, "p\u00E9riph\u00E9rique absent"},
    {ENOMEM, "m\u00E9moire insuffisante"},
    {ETXTBSY, "fichier en cours d'utilisation"},
    {EXDEV, "le fichier est sur un autre disque"},
    {ENOTEMPTY, "le dossier n'est pas vide"},
};

}  // namespace

std::string SystemErrorText(int errorNumber) {
  // A failure that left errno at 0 still reads "erreur d'entrée/sortie", not the system's text for
  // 0.
  if (errorNumber == 0) errorNumber = EIO;
  // A linear scan of the small table; the first matching row wins.
  for (const Reason& r : kReasons)
    if (r.errorNumber == errorNumber) return r.text;
  return std::strerror(errorNumber);
}

std::string SystemErrorText(const std::error_code& code) {
  // An empty code gives an empty reason, so FileErrorText leaves the parentheses out.
  if (!code) return {};
  // On POSIX the values of both categories are errno values, so the same table applies.
  if (code.category() == std::generic_category() || code.category() == std::system_category())
    return SystemErrorText(code.value());
  return code.message();
}

}  // namespace tarn
