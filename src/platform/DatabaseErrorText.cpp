/*
 * Maps a SQLite result code to one fixed French description, whatever English message SQLite
 * itself gives.
 */
#include "platform/DatabaseErrorText.h"

#include <sqlite3.h>

namespace tarn {

std::string DatabaseErrorText(int code) {
  // The low byte of an extended code is its primary code, for example SQLITE_IOERR_READ (266 =
  // 0x10A) masks to 10, SQLITE_IOERR, and reads as the disk input/output error.
  switch (code & 0xFF) {
    case SQLITE_OK: return "aucune erreur";
    case SQLITE_ERROR: return "erreur dans la base de donn\u00E9es";
    case SQLITE_INTERNAL: return "erreur interne de la base de donn\u00E9es";
    case SQLITE_PERM: return "acc\u00E8s refus\u00E9 \u00E0 la base de donn\u00E9es";
    case SQLITE_ABORT: return "op\u00E9ration abandonn\u00E9e";
    case SQLITE_BUSY: return "la base de donn\u00E9es est occup\u00E9e par un autre programme";
    case SQLITE_LOCKED: return "une table de la base de donn\u00E9es est verrouill\u00E9e";
    case SQLITE_NOMEM: return "m\u00E9moire insuffisante";
    case SQLITE_READONLY: return "\u00E9criture impossible : la base de donn\u00E9es est en lecture seule";
    case SQLITE_INTERRUPT: return "op\u00E9ration interrompue";
    case SQLITE_IOERR: return "erreur d'entr\u00E9e/sortie sur le disque";
    case SQLITE_CORRUPT: return "la base de donn\u00E9es est endommag\u00E9e";
    case SQLITE_NOTFOUND: return "op\u00E9ration inconnue";
    case SQLITE_FULL: return "la base de donn\u00E9es ou le disque est plein";
    case SQLITE_CANTOPEN: return "impossible d'ouvrir le fichier de la base de donn\u00E9es";
    case SQLITE_PROTOCOL: return "erreur de verrouillage de la base de donn\u00E9es";
    case SQLITE_SCHEMA: return "la structure de la base de donn\u00E9es a chang\u00E9";
    case SQLITE_TOOBIG: return "texte ou donn\u00E9e trop long";
    case SQLITE_CONSTRAINT: return "contrainte de la base de donn\u00E9es non respect\u00E9e";
    case SQLITE_MISMATCH: return "type de donn\u00E9e incompatible";
    // SQLITE_MISUSE is described to the user as a database that is not open.
    case SQLITE_MISUSE: return "base de donn\u00E9es non ouverte";
    case SQLITE_NOLFS: return "fichier trop grand pour ce syst\u00E8me";
    case SQLITE_AUTH: return "autorisation refus\u00E9e";
    case SQLITE_RANGE: return "param\u00E8tre hors limites";
    case SQLITE_NOTADB: return "le fichier n'est pas une base de donn\u00E9es";
    // Codes outside the primary list land here, for example SQLITE_ROW (100) and SQLITE_DONE
    // (101).
    default: return "erreur de la base de donn\u00E9es";
  }
}

}  // namespace tarn
