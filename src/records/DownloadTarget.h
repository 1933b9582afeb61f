#pragma once
// One rule for every file a download writes (the history days, the event
// file, the one-day loader), so that a download never loses a better file:
//
// - before its first request, the target is checked the way AtomicFile will
//   write it: an existing folder it may create files in, and nothing but a
//   regular file (or a link, which the rename replaces) or nothing in the
//   target's place. A target that fails is reported before the board is asked
//   for anything;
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

namespace tarn {

inline constexpr const char* kCannotCreatePrefix = "Impossible de cr\u00E9er le fichier ";

// How a download ended.
enum class DownloadEnd {
  Complete,   // everything asked for came
  UserStop,   // the user's own stop ("&Terminer", "&Fermer", "&Annuler", the close box)
  Failed,     // a request the board did not answer, a lost port
  SystemEnd,  // the program ends: a signal (SIGTERM, SIGINT, SIGHUP) or "&Quitter"
};

// Why `target` cannot be written as a download writes it; empty when it can.
// The reason is the system's text ("Permission denied", "Is a directory") or
// "ce n'est pas un fichier ordinaire".
std::string TargetProblem(const std::filesystem::path& target);

class AtomicFile;

// Checks the target as TargetProblem does, then creates its temporary: the
// reason when either fails, empty when the file is open for writing.
std::string OpenDownloadTarget(AtomicFile& file);

// The reason a file could not be written completely: the writer's own text,
// else "Impossible de créer le fichier <path>".
std::string WriteFailureText(const AtomicFile& file);

// "Impossible de créer le fichier <path> : <reason>".
std::string CannotCreateText(const std::filesystem::path& file, std::string_view reason);
// The same with the system's text of `errorNumber` (EIO when 0).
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

// `newLines` counts the lines worth keeping in the new file: 0 when nothing
// but a header came (such a file never replaces anything, and is not written
// where nothing was).
KeepDecision KeepBetterFile(DownloadEnd end, const std::filesystem::path& target, std::size_t newLines);

}  // namespace tarn
