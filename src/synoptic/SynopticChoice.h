#pragma once
// Which installation picture belongs to a controller: the catalogue of
// installation types by family, the picture and thumbnail file names built from
// it, and the two database steps of the synoptic (read the choice) and the
// installation chooser (store it). Qt-free.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/RegularFile.h"
#include "link/Shared.h"
#include "platform/ControllerDatabase.h"
#include "platform/SettingsStore.h"  // the settings failure's number and text

namespace tarn {

// Failure numbers of the synoptic's loader and the thresholds window.
inline constexpr int kFailPictureMissing = 2;      // "Fichier introuvable : <path>"
inline constexpr int kFailPictureUnreadable = 5;   // "Image illisible : <path>"
inline constexpr int kFailSettingsWrite = kSettingsWriteError;  // "Enregistrement impossible : <file>"
inline constexpr int kFailNotChosen = 22;          // "Installation non choisie"
inline constexpr int kFailNumberOutOfRange = 34;   // "Numéro de synoptique hors limites"

// A failure with its number and its description, shown as
// "Error Number: <n>; Description: <text>".
struct SynopticFailure {
  int Number = 0;
  std::string Description;  // UTF-8
  bool Database = false;    // the database could not be opened or read
  std::string text() const;
};

SynopticFailure PictureMissing(const std::filesystem::path& file);
SynopticFailure PictureUnreadable(const std::filesystem::path& file);
// A picture that could not be read whole, by what stood in its way: missing
// (failure 2), not a regular file ("Image illisible : <path> : ce n'est pas un
// fichier ordinaire", failure 5), too large or unreadable (failure 5).
SynopticFailure PictureRefused(const std::filesystem::path& file, const RegularFileRead& read);
SynopticFailure SettingsRefused(const std::filesystem::path& file);

// The folder of the pictures and thumbnails inside the program folder.
inline constexpr const char* kSinotticoFolder = "Sinottico";

// Family tag of the file names: 1, 2, 3, 4 for the families 1, 2, 4, 8; 0 for
// any other family.
int FamilyTag(int family);
// The installation types of a family in list order (empty for an unknown family).
std::vector<std::string> InstallationTypes(int family);

// programFolder / "Sinottico" / (k + "Tumb_Cas " + t + "_" + name + ".jpg"), k the
// 1-based number of the type; empty for a pair that is not in the catalogue.
std::filesystem::path ThumbnailFile(const std::filesystem::path& programFolder, int family, int number);
// programFolder / "Sinottico" / (k + "Cas " + t + "_" + name + ".jpg").
std::filesystem::path PictureFile(const std::filesystem::path& programFolder, int family, int number);
// The two file names alone.
std::string ThumbnailName(int family, int number);
std::string PictureName(int family, int number);

// The synoptic's read of the controller's row: with a row, SynopticPicture
// and SynopticNumber take its PICTURE and SINOTTICO; without one both keep
// their values and nothing fails. PICTURE or SINOTTICO empty: failure 22;
// SINOTTICO outside 0..255: failure 34 (SynopticPicture has then already
// changed); a database failure: its SQLite code and text.
std::optional<SynopticFailure> ReadSynopticChoice(const std::filesystem::path& databaseFile,
                                                  std::int32_t controllerNumber, Shared& shared);

// The chooser's store: no row for the number adds one (NTARN, TELEFONO " 0",
// CAS, PICTURE, SINOTTICO); an existing row gets CAS, PICTURE and SINOTTICO and
// keeps its other columns. Nothing on success, else the database failure.
std::optional<DbError> StoreSynopticChoice(const std::filesystem::path& databaseFile,
                                           std::int32_t controllerNumber, std::uint8_t family,
                                           const std::string& picture, std::uint8_t synopticNumber);

}  // namespace tarn
