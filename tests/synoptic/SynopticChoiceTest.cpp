// The installation catalogue, its file names, and the database steps of the
// synoptic (read the choice) and the chooser (store it).

#include "synoptic/SynopticChoice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "support/TempDir.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;

// Families 1, 2, 4 and 8 have installation types, and family 1 has nine of them. Families 3 and 0
// have none.
TEST(InstallationCatalogue, FamiliesTagsAndFileNames) {
  EXPECT_EQ(InstallationTypes(1).size(), 9u);
  EXPECT_EQ(InstallationTypes(2), (std::vector<std::string>{"Jostra", "Kelvane", "Lumira"}));
  EXPECT_EQ(InstallationTypes(4), (std::vector<std::string>{"Morvent", "Nastor"}));
  EXPECT_EQ(InstallationTypes(8).back(), "Rastin");
  EXPECT_TRUE(InstallationTypes(3).empty());
  EXPECT_TRUE(InstallationTypes(0).empty());

  struct Case {
    int family, number;
    const char* thumbnail;
    const char* picture;
  };
  // Example with family 8 and number 4: both names start with the number 4. Next come "Cas " and
  // FamilyTag(8), which is 4, and then Rastin, the last type of family 8. A number past the
  // family's list, or a family with no types, gives empty names.
  const Case cases[] = {
      {8, 4, "4Tumb_Cas 4_Rastin.jpg", "4Cas 4_Rastin.jpg"},
      {4, 2, "2Tumb_Cas 3_Nastor.jpg", "2Cas 3_Nastor.jpg"},  // family 4 has the tag 3
      {1, 1, "1Tumb_Cas 1_Alvero.jpg", "1Cas 1_Alvero.jpg"},
      {1, 2, "2Tumb_Cas 1_Birsk.jpg", "2Cas 1_Birsk.jpg"},
      {2, 3, "3Tumb_Cas 2_Lumira.jpg", "3Cas 2_Lumira.jpg"},
      {1, 10, "", ""},
      {3, 1, "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ThumbnailName(c.family, c.number), c.thumbnail);
    EXPECT_EQ(PictureName(c.family, c.number), c.picture);
  }
  // The file paths join the program folder, a "Sinottico" subfolder and the names checked above.
  EXPECT_EQ(PictureFile("/opt/tarn", 8, 4), fs::path("/opt/tarn/Sinottico/4Cas 4_Rastin.jpg"));
  EXPECT_EQ(ThumbnailFile("/opt/tarn", 4, 2), fs::path("/opt/tarn/Sinottico/2Tumb_Cas 3_Nastor.jpg"));
  EXPECT_EQ(FamilyTag(8), 4);
  // Family 5 has no entry, so its tag is 0.
  EXPECT_EQ(FamilyTag(5), 0);
}

class ChoiceDatabase : public ::testing::Test {
 protected:
  // Every test gets its own temporary database file. shared_ starts with an old choice
  // ("/old/picture.jpg", 7), so a test can tell whether a read overwrote it.
  void SetUp() override {
    folder_ = temp_.path();
    file_ = ControllerDatabase::fileIn(folder_);
    shared_.SynopticPicture = "/old/picture.jpg";
    shared_.SynopticNumber = 7;
  }

  // Every call opens its own connection. It stops the test if the open or the add fails, and
  // prints the database's error text.
  void put(const ControllerRow& row) {
    ControllerDatabase db;
    ASSERT_TRUE(db.open(file_));
    ASSERT_TRUE(db.add(row)) << db.error().text();
  }
  // This helper uses EXPECT rather than ASSERT because it returns a value. The row stays empty
  // when find leaves none.
  std::optional<ControllerRow> get(std::int32_t number) {
    ControllerDatabase db;
    std::optional<ControllerRow> row;
    EXPECT_TRUE(db.open(file_));
    EXPECT_TRUE(db.find(number, row));
    return row;
  }
  // Only the connection columns are filled. CAS, PICTURE and SINOTTICO stay unset, the state of a
  // row that no choice has touched yet.
  static ControllerRow registryRow(std::int32_t number) {
    ControllerRow r;
    r.NTARN = number;
    r.TELEFONO = "0123456";
    r.COM = "COM 3";
    r.MODEM = true;
    r.VERSIONE = 2;
    return r;
  }

  testing::TempDir temp_{"tarn-choice"};
  fs::path folder_, file_;
  Shared shared_;
};

TEST_F(ChoiceDatabase, ReadingARowTakesItsPictureAndNumber) {
  ControllerRow row = registryRow(1234);
  row.CAS = 2;  // not used: the family comes from the identification
  row.PICTURE = "/p/Sinottico/3Cas 2_Lumira.jpg";
  row.SINOTTICO = 3;
  put(row);
  // An empty result means success.
  EXPECT_FALSE(ReadSynopticChoice(file_, 1234, shared_));
  EXPECT_EQ(shared_.SynopticPicture, "/p/Sinottico/3Cas 2_Lumira.jpg");
  EXPECT_EQ(shared_.SynopticNumber, 3);
}

TEST_F(ChoiceDatabase, NoRowKeepsThePreviousChoiceWithoutAFailure) {
  put(registryRow(1000));
  // A number with no row is not a failure, and the old choice stays.
  EXPECT_FALSE(ReadSynopticChoice(file_, 1234, shared_));
  EXPECT_EQ(shared_.SynopticPicture, "/old/picture.jpg");
  EXPECT_EQ(shared_.SynopticNumber, 7);
}

TEST_F(ChoiceDatabase, RowsWithoutAUsableChoiceFail) {
  struct Case {
    std::optional<std::string> picture;
    std::optional<std::int32_t> number;
    int failure;
    const char* pictureAfter;
  };
  // An unset or empty picture, or an unset number, gives kFailNotChosen. A number of 300 or -1
  // gives kFailNumberOutOfRange. A non-empty picture replaces the old one even when the number
  // then fails, but the number always stays 7.
  const Case cases[] = {
      {std::nullopt, std::nullopt, kFailNotChosen, "/old/picture.jpg"},  // a registry row
      {"", 2, kFailNotChosen, "/old/picture.jpg"},
      {"/new.jpg", std::nullopt, kFailNotChosen, "/new.jpg"},
      {"/new.jpg", 300, kFailNumberOutOfRange, "/new.jpg"},
      {"/new.jpg", -1, kFailNumberOutOfRange, "/new.jpg"},
  };
  // Numbers go from 2001 up, one per case. So 2001 is the registry row and 2004 the row with 300.
  std::int32_t number = 2000;
  for (const Case& c : cases) {
    ControllerRow row = registryRow(++number);
    row.PICTURE = c.picture;
    row.SINOTTICO = c.number;
    put(row);
    // This reset is needed because an earlier case may have written its picture.
    shared_.SynopticPicture = "/old/picture.jpg";
    shared_.SynopticNumber = 7;
    const auto failure = ReadSynopticChoice(file_, number, shared_);
    ASSERT_TRUE(failure) << number;
    EXPECT_EQ(failure->Number, c.failure) << number;
    EXPECT_EQ(shared_.SynopticPicture, c.pictureAfter) << number;
    EXPECT_EQ(shared_.SynopticNumber, 7) << number;
  }
  const auto f = ReadSynopticChoice(file_, 2004, shared_);
  // The text joins the failure number and a description in a fixed "Error Number: N; Description:
  // ..." form.
  EXPECT_EQ(f->text(), "Error Number: 34; Description: Num\xC3\xA9ro de synoptique hors limites");
  EXPECT_EQ(ReadSynopticChoice(file_, 2001, shared_)->text(),
            "Error Number: 22; Description: Installation non choisie");
}

TEST_F(ChoiceDatabase, ADamagedDatabaseIsReportedWithSqlitesCode) {
  {
    std::ofstream out(file_, std::ios::binary);
    out << "this is not a database, only a text long enough to be read as a header........";
  }
  const auto failure = ReadSynopticChoice(file_, 1234, shared_);
  ASSERT_TRUE(failure);
  // SQLite's code comes through as the failure number, and the old picture stays.
  EXPECT_EQ(failure->Number, 26);  // SQLITE_NOTADB
  EXPECT_EQ(shared_.SynopticPicture, "/old/picture.jpg");
  // A store into the same damaged file also reports a failure.
  EXPECT_TRUE(StoreSynopticChoice(file_, 1234, 1, "/x.jpg", 1));
}

TEST_F(ChoiceDatabase, StoringAddsARowThenUpdatesOnlyTheInstallationColumns) {
  // A store on a new number adds a row: TELEFONO becomes " 0" and COM, MODEM and VERSIONE stay
  // empty.
  EXPECT_FALSE(StoreSynopticChoice(file_, 4321, 8, "/p/Sinottico/4Cas 4_Rastin.jpg", 4));
  auto row = get(4321);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->TELEFONO, " 0");
  EXPECT_EQ(row->CAS, 8);
  EXPECT_EQ(row->PICTURE, "/p/Sinottico/4Cas 4_Rastin.jpg");
  EXPECT_EQ(row->SINOTTICO, 4);
  EXPECT_FALSE(row->COM);
  EXPECT_FALSE(row->MODEM);
  EXPECT_FALSE(row->VERSIONE);

  // A second store on the same number rewrites PICTURE and SINOTTICO and keeps TELEFONO.
  EXPECT_FALSE(StoreSynopticChoice(file_, 4321, 8, "/p/Sinottico/1Cas 4_Orbelle.jpg", 1));
  row = get(4321);
  EXPECT_EQ(row->SINOTTICO, 1);
  EXPECT_EQ(row->PICTURE, "/p/Sinottico/1Cas 4_Orbelle.jpg");
  EXPECT_EQ(row->TELEFONO, " 0");

  // A registry row keeps its connection columns.
  put(registryRow(1234));
  // On a registry row the store changes only CAS, PICTURE and SINOTTICO. The row then equals the
  // registry row with those three columns set.
  EXPECT_FALSE(StoreSynopticChoice(file_, 1234, 4, "/p/Sinottico/2Cas 3_Nastor.jpg", 2));
  ControllerRow expected = registryRow(1234);
  expected.CAS = 4;
  expected.PICTURE = "/p/Sinottico/2Cas 3_Nastor.jpg";
  expected.SINOTTICO = 2;
  EXPECT_EQ(get(1234), expected);
  std::vector<ControllerRow> rows;
  ControllerDatabase db;
  ASSERT_TRUE(db.open(file_));
  // The list returns every row, here 4321 and 1234.
  ASSERT_TRUE(db.list(rows));
  EXPECT_EQ(rows.size(), 2u);  // never a second row for a number
}

}  // namespace
}  // namespace tarn
