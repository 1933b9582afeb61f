/*
 * Builds the synoptic's failure values, maps an installation family and type number to picture and
 * thumbnail files through the layout table, and reads or writes the controller's chosen picture in
 * its database row. File names come from FindSynopticRow, so a pair missing from the table gives
 * an empty name and an empty path rather than a bare folder. ReadSynopticChoice copies a stored
 * choice into Shared, and StoreSynopticChoice writes one, updating the row when it is found and
 * adding it otherwise. Each of the two opens its own ControllerDatabase on every call.
 */
#include "synoptic/SynopticChoice.h"

#include <cerrno>

#include "common/Numbers.h"
#include "synoptic/SynopticLayout.h"

namespace tarn {

std::string SynopticFailure::text() const { return ErrorNumberText(Number, Description); }

SynopticFailure PictureMissing(const std::filesystem::path& file) {
  return {kFailPictureMissing, "Fichier introuvable : " + file.string()};
}

SynopticFailure PictureUnreadable(const std::filesystem::path& file) {
  return {kFailPictureUnreadable, "Image illisible : " + file.string()};
}

// Only NotFound and NotRegular get their own handling: NotFound with errno EACCES is reported as
// unreadable with the read's reason appended, and any other result is the plain unreadable failure
// without a reason.
SynopticFailure PictureRefused(const std::filesystem::path& file, const RegularFileRead& read) {
  using Result = RegularFileRead::Result;
  switch (read.result) {
    case Result::NotFound:
      // A picture there that the user may not read is no missing one.
      if (read.errorNumber == EACCES) return {kFailPictureUnreadable, PictureUnreadable(file).Description + " : " + read.reason()};
      return PictureMissing(file);
    case Result::NotRegular:
      return {kFailPictureUnreadable, PictureUnreadable(file).Description + " : " + read.reason()};
    default:
      return PictureUnreadable(file);
  }
}

SynopticFailure SettingsRefused(const std::filesystem::path& file) {
  return {kFailSettingsWrite, SettingsRefusedDescription(file)};
}

// Maps the single-bit family values 1, 2, 4 and 8 to the tags 1 to 4 used in file names; a value
// with several bits set, such as 3, gets 0.
int FamilyTag(int family) {
  switch (family) {
    case 1: return 1;
    case 2: return 2;
    case 4: return 3;
    case 8: return 4;
    default: return 0;
  }
}

std::vector<std::string> InstallationTypes(int family) {
  // The layout table carries the types of every family in list order.
  std::vector<std::string> names;
  // The table's rows of one family are contiguous and ordered by number, so index i of the result
  // holds type number i + 1.
  for (const SynopticRow& row : SynopticLayout) {
    if (row.Family == family) names.emplace_back(row.Name);
  }
  return names;
}

namespace {

// k + prefix + t + "_" + name + ".jpg", from the catalogue's numbers and names.
std::string FileName(const char* prefix, int family, int number) {
  const SynopticRow* row = FindSynopticRow(family, number);
  if (row == nullptr) return {};
  // For family 4, number 2 the row is Nastor and the tag is 3, which gives "2Cas 3_Nastor.jpg" for
  // the picture and "2Tumb_Cas 3_Nastor.jpg" for the thumbnail.
  return std::to_string(number) + prefix + std::to_string(FamilyTag(family)) + "_" + row->Name + ".jpg";
}

std::filesystem::path InFolder(const std::filesystem::path& programFolder, const std::string& name) {
  // An empty name stays an empty path, so callers can tell an unknown pair from a real file.
  if (name.empty()) return {};
  return programFolder / kSinotticoFolder / name;
}

}  // namespace

std::string ThumbnailName(int family, int number) { return FileName("Tumb_Cas ", family, number); }
std::string PictureName(int family, int number) { return FileName("Cas ", family, number); }

std::filesystem::path ThumbnailFile(const std::filesystem::path& programFolder, int family, int number) {
  return InFolder(programFolder, ThumbnailName(family, number));
}

std::filesystem::path PictureFile(const std::filesystem::path& programFolder, int family, int number) {
  return InFolder(programFolder, PictureName(family, number));
}

std::optional<SynopticFailure> ReadSynopticChoice(const std::filesystem::path& databaseFile,
                                                  std::int32_t controllerNumber, Shared& shared) {
  ControllerDatabase db;
  std::optional<ControllerRow> row;
  // Open and find failures both take their number and text from db.error() and set Database, which
  // sets them apart from the choice failures below.
  if (!db.open(databaseFile) || !db.find(controllerNumber, row)) {
    return SynopticFailure{db.error().Number, db.error().Description, true};
  }
  if (!row) return std::nullopt;  // keep the previous choice, no message
  // An absent or empty PICTURE leaves Shared untouched; only a picture that passes is copied, and
  // that happens before SINOTTICO is checked.
  if (!row->PICTURE || row->PICTURE->empty()) return SynopticFailure{kFailNotChosen, "Installation non choisie"};
  shared.SynopticPicture = *row->PICTURE;
  if (!row->SINOTTICO) return SynopticFailure{kFailNotChosen, "Installation non choisie"};
  // Checked before the cast to uint8_t, which would otherwise turn 256 into 0 and -1 into 255.
  if (*row->SINOTTICO < 0 || *row->SINOTTICO > 255) {
    return SynopticFailure{kFailNumberOutOfRange, "Num\xC3\xA9ro de synoptique hors limites"};
  }
  shared.SynopticNumber = static_cast<std::uint8_t>(*row->SINOTTICO);
  return std::nullopt;
}

std::optional<DbError> StoreSynopticChoice(const std::filesystem::path& databaseFile,
                                           std::int32_t controllerNumber, std::uint8_t family,
                                           const std::string& picture, std::uint8_t synopticNumber) {
  ControllerDatabase db;
  std::optional<ControllerRow> existing;
  if (!db.open(databaseFile) || !db.find(controllerNumber, existing)) return db.error();
  ControllerRow row;
  row.NTARN = controllerNumber;
  row.CAS = family;
  row.PICTURE = picture;
  row.SINOTTICO = synopticNumber;
  bool found = false;
  // The update runs only when find saw a row, and it reports through found whether it changed one;
  // with no row found stays false, so the add below runs.
  if (existing && !db.update(row, found)) return db.error();
  if (!found) {  // no row, or the row went away since the find
    // TELEFONO is set only on the add path.
    row.TELEFONO = " 0";
    if (!db.add(row)) return db.error();
  }
  return std::nullopt;
}

}  // namespace tarn
