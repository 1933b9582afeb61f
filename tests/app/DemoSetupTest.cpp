// tarn-demo-setup as scripts/run starts it: the demo's settings and its
// controller row let the first "&Supervision" show the synoptic, reach the
// factory level and name the probes, the pictures are the program's data (never
// the database's folder), and nothing of the user's own is touched.

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "link/Shared.h"
#include "monthly/MonthSettings.h"
#include "platform/ControllerDatabase.h"
#include "platform/SettingsStore.h"
#include "synoptic/SynopticChoice.h"
#include "support/WaitBounds.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;

class DemoSetup : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    root = dir.path().toStdString();
    fs::create_directories(root / "program");
    fs::create_directories(root / "home");
    ini = root / "TarnScope.ini";
    db = root / "program" / "TarnControl.db";
  }
  // Runs the tool with the user's home and configuration folders in the test's own.
  int run(QStringList extra = {}) {
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), QString::fromStdString((root / "home").string()));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString((root / "home" / ".config").string()));
    env.remove(QStringLiteral("TARN_SETTINGS"));
    // The data lookup as the panel's: the build tree's folder, or the override.
    env.remove(QStringLiteral("TARN_PROGRAM_DIR"));
    if (!programDir.empty()) env.insert(QStringLiteral("TARN_PROGRAM_DIR"), QString::fromStdString(programDir));
    tool.setProcessEnvironment(env);
    QStringList args = {QString::fromStdString(ini.string()), QString::fromStdString(db.string()),
                        QStringLiteral("1234"), QStringLiteral("/tmp/ttyDemo"),
                        QString::fromStdString((root / "history").string()),
                        QString::fromStdString((root / "reports").string())};
    args += extra;
    tool.start(QStringLiteral(TARN_BIN_DIR "/tarn-demo-setup"), args);
    EXPECT_TRUE(tool.waitForFinished(testing::ScaledMs(std::chrono::seconds(30))));
    return tool.exitCode();
  }
  std::optional<ControllerRow> row() {
    ControllerDatabase d;
    std::optional<ControllerRow> r;
    EXPECT_TRUE(d.open(db));
    EXPECT_TRUE(d.find(1234, r));
    return r;
  }

  QTemporaryDir dir;
  fs::path root, ini, db;
  std::string programDir;  // TARN_PROGRAM_DIR of the tool; empty: not set
  const fs::path data = fs::canonical(TARN_BIN_DIR);  // the build tree's data
};

TEST_F(DemoSetup, SettingsAndRowOfTheDemo) {
  ASSERT_EQ(run(), 0);
  SettingsStore settings(ini);
  EXPECT_EQ(settings.get("PortDevice1"), "/tmp/ttyDemo");
  EXPECT_EQ(settings.get("LastMatricola"), "1234");
  EXPECT_EQ(settings.get("SupUseLev"), std::to_string(kFactoryLevel));
  EXPECT_EQ(settings.get(kLogFolderKey), (root / "reports").string() + "/");
  EXPECT_EQ(settings.get("FolderGraph"), (root / "reports").string() + "/");
  EXPECT_EQ(settings.get(kLogFolderInputKey), (root / "history").string() + "/");
  for (int p = 0; p < kProbeCount; ++p) {
    const std::string name = settings.get(ProbeNameKey(p));
    EXPECT_FALSE(name.empty()) << p;
    EXPECT_NE(name, kProbeLabels[static_cast<std::size_t>(p)]) << p;  // a name of its own: the chart shows its button
  }
  const auto r = row();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->COM, "COM 1");
  EXPECT_EQ(r->CAS, 1);
  EXPECT_EQ(r->SINOTTICO, 1);
  EXPECT_EQ(r->PICTURE, PictureFile(data, 1, 1).string());
  EXPECT_TRUE(fs::is_regular_file(*r->PICTURE)) << *r->PICTURE;
  // The row reads as the synoptic reads it: no failure, the picture chosen.
  Shared shared;
  EXPECT_FALSE(ReadSynopticChoice(db, 1234, shared));
  EXPECT_EQ(shared.SynopticPicture, *r->PICTURE);
  // Nothing was written in the user's own folders.
  EXPECT_TRUE(fs::is_empty(root / "home"));
}

TEST_F(DemoSetup, AnotherFamilyAndTheUsersOwnChoicesStay) {
  ASSERT_EQ(run({QStringLiteral("4")}), 0);
  EXPECT_EQ(row()->CAS, 4);
  EXPECT_EQ(row()->PICTURE, PictureFile(data, 4, 1).string());
  // In the demo the user chose the second type and renamed a probe: a new run keeps both.
  {
    ControllerDatabase d;
    ASSERT_TRUE(d.open(db));
    ControllerRow choice;
    choice.NTARN = 1234;
    choice.PICTURE = PictureFile(data, 4, 2).string();
    choice.SINOTTICO = 2;
    bool found = false;
    ASSERT_TRUE(d.update(choice, found));
    SettingsStore settings(ini);
    ASSERT_TRUE(settings.set(ProbeNameKey(0), "Mon S1"));
  }
  ASSERT_EQ(run({QStringLiteral("4")}), 0);
  EXPECT_EQ(row()->SINOTTICO, 2);
  EXPECT_EQ(SettingsStore(ini).get(ProbeNameKey(0)), "Mon S1");
  // The board of another family: its first type.
  ASSERT_EQ(run({QStringLiteral("8")}), 0);
  EXPECT_EQ(row()->CAS, 8);
  EXPECT_EQ(row()->SINOTTICO, 1);
  EXPECT_EQ(run({QStringLiteral("3")}), 2);
}

// The override names the data folder as it does for the panel; the pictures
// still never come from the database's folder.
TEST_F(DemoSetup, PicturesFromTheOverride) {
  programDir = (root / "override").string();
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(row()->PICTURE, PictureFile(root / "override", 1, 1).string());
}

}  // namespace
}  // namespace tarn
