#pragma once
// One rule for every file a download writes (the history days, the event
// file, the one-day loader), so that a download never loses a better file:
//
// - before its first request, the target is checked by the durable writer's
//   own check (CheckWriteTarget, which AtomicFile::open runs): a target that
//   fails is reported before the board is asked for anything;
// - at an end nobody asked for (a request the board did not answer, a lost
//   port, the program ending), the partial file does not replace an older
//   file of that name that holds at least as many lines, nor one whose lines
//   cannot be counted: the older file stays as it is and the details say so.
//   A complete file, or one the user stopped himself, is written as it is.
//
// Qt-free (POSIX).

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/AtomicFile.h"

namespace tarn {

// How a download ended.
enum class DownloadEnd {
  Complete,   // everything asked for came
  UserStop,   // the user's own stop ("&Terminer", "&Fermer", "&Annuler", the close box)
  Failed,     // a request the board did not answer, a lost port
  SystemEnd,  // the program ends: a signal (SIGTERM, SIGINT, SIGHUP) or "&Quitter"
};

// Opens the file (its target checked, then its temporary created): the reason
// when either fails ("permission refusée", "c'est un dossier", "ce n'est pas
// un fichier ordinaire"), empty when the file is open for writing.
std::string OpenDownloadTarget(AtomicFile& file);

// The reason a file could not be written completely: the writer's own text,
// else "Impossible de créer le fichier <path>".
std::string WriteFailureText(const AtomicFile& file);

// "Impossible de créer le fichier <path> : <reason> ; <cure>" (CannotCreateText) with
// the reason for `errorNumber` from SystemErrorText (EIO when 0).
std::string CannotCreateText(const std::filesystem::path& file, int errorNumber);

// The file already at a target's place, as the rule sees it.
struct OlderFile {
  enum class State {
    None,         // nothing there
    Counted,      // a regular file of `lines` lines
    Uncountable,  // something that cannot be read or is not a regular file: `reason`
  };
  State state = State::None;
  std::size_t lines = 0;
  std::string reason;
};
OlderFile CountOlderFile(const std::filesystem::path& target);

// What to do with the partial file at the end of a download.
struct KeepDecision {
  bool replace = true;  // false: the older file stays, the new one is dropped
  std::string note;     // for the details when the older file stays, e.g.
                        // "fichier existant conservé (721 lignes)"; empty otherwise
};

// `received` counts what came from the board (events, pages of samples) and
// `lines` every line of the new file, its header included. A file that got
// nothing but its header at an end nobody asked for never replaces anything
// and is not written where nothing was: every download that got nothing ends
// alike, with no file and a note that says why.
KeepDecision KeepBetterFile(DownloadEnd end, const std::filesystem::path& target, std::size_t received,
                            std::size_t lines);

}  // namespace tarn
