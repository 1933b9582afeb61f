#include "platform/PortCatalog.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>

#include "Pty.h"
#include "support/Unprivileged.h"
#include "platform/SerialPort.h"
#include "platform/SettingsStore.h"

namespace tarn {
namespace {

using tarn::testing::AsUnprivilegedUser;
using tarn::testing::Pty;

TEST(PortCatalogTest, DefaultDevices) {
  struct Case {
    int n;
    const char* device;
  } cases[] = {
      {-1, ""},          {0, ""},
      {1, "/dev/ttyS0"}, {4, "/dev/ttyS3"},
      {5, "/dev/ttyUSB0"}, {20, "/dev/ttyUSB15"},
      {21, "/dev/ttyACM0"}, {32, "/dev/ttyACM11"},
      {33, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PortCatalog::DefaultDevice(c.n), c.device) << c.n;
  EXPECT_EQ(PortCatalog::PortName(3), "COM 3");
}

class PortCatalogFixture : public ::testing::Test {
 protected:
  QTemporaryDir dir_;
  SettingsStore settings_{std::filesystem::path(dir_.path().toStdString()) / "s.ini"};
  PortCatalog catalog_{settings_};
  std::string missing_ = dir_.path().toStdString() + "/ttyGone";

  // Every port points at a device that does not exist, so the machine's own
  // serial ports never appear in the list.
  void SetUp() override {
    for (int n = 0; n <= PortCatalog::kMaxPort; ++n) settings_.set("PortDevice" + std::to_string(n), missing_);
  }
};

TEST_F(PortCatalogFixture, SettingOverridesTheDefault) {
  settings_.set("PortDevice5", "");
  EXPECT_EQ(catalog_.device(5), "/dev/ttyUSB0");
  settings_.set("PortDevice5", "/dev/serial/by-id/usb-Tarn-test");
  EXPECT_EQ(catalog_.device(5), "/dev/serial/by-id/usb-Tarn-test");
  settings_.set("PortDevice0", "/dev/ttyS7");
  EXPECT_EQ(catalog_.device(0), "/dev/ttyS7");
  EXPECT_EQ(catalog_.device(33), "");
}

TEST_F(PortCatalogFixture, ProbesFreeAndBusyPortsWithTheirDevices) {
  Pty freePty, busyPty;
  ASSERT_TRUE(freePty.ok() && busyPty.ok());
  settings_.set("PortDevice0", freePty.path());
  settings_.set("PortDevice7", busyPty.path());
  settings_.set("PortDevice32", freePty.path());
  SerialPort holder;  // another program holds COM 7
  ASSERT_TRUE(holder.open(QString::fromStdString(busyPty.path())));

  EXPECT_EQ(catalog_.probe(0), PortState::Free);
  EXPECT_EQ(catalog_.probe(7), PortState::Busy);
  EXPECT_EQ(catalog_.probe(3), PortState::Absent);
  EXPECT_EQ(catalog_.probe(32), PortState::Free);
  EXPECT_EQ(catalog_.device(0), freePty.path());
  EXPECT_EQ(catalog_.device(7), busyPty.path());

  // the probe closed what it opened: the free port opens again
  SerialPort port;
  EXPECT_TRUE(catalog_.open(port, 0));
  // and the holder still holds its port
  EXPECT_TRUE(holder.isOpen());
}

TEST_F(PortCatalogFixture, OpenNamesThePortInItsMessage) {
  SerialPort port;
  EXPECT_FALSE(catalog_.open(port, 3));
  EXPECT_EQ(port.errorNumber(), SerialPort::kErrorMissing);
  EXPECT_EQ(port.errorText().toStdString(), "Le port série COM 3 (" + missing_ + ") n'existe pas");

  settings_.set("PortDevice0", "");
  EXPECT_FALSE(catalog_.open(port, 0));
  EXPECT_EQ(port.errorText().toStdString(), "Le port série COM 0 n'existe pas");
}

// A port the user may not open is named as such, with the cure: the group
// that owns it when that group has the right, else the only user who has it.
// Root opens every device: that part runs as an unprivileged user.
TEST_F(PortCatalogFixture, APortTheUserMayNotOpenIsNamedAsSuch) {
  struct Case {
    mode_t mode;
    const char* reason;
  } cases[] = {
      {0660, "droits insuffisants : l'utilisateur n'est pas dans le groupe "},
      {0600, "droits insuffisants : seul l'utilisateur root peut l'ouvrir)"},
      {0, "droits insuffisants : personne ne peut l'ouvrir)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    Pty pty;
    ASSERT_TRUE(pty.ok());
    ASSERT_EQ(::chown(pty.path().c_str(), 0, 0), 0);
    ASSERT_EQ(::chmod(pty.path().c_str(), c.mode), 0);
    settings_.set("PortDevice4", pty.path());
    SerialPort port;
    {
      AsUnprivilegedUser nobody;
      ASSERT_TRUE(nobody.ok()) << nobody.error();
      EXPECT_EQ(catalog_.probe(4), PortState::Denied);
      EXPECT_FALSE(catalog_.open(port, 4));
    }
    EXPECT_EQ(port.errorNumber(), SerialPort::kErrorDenied);
    EXPECT_TRUE(port.errorText().contains(QStringLiteral("Accès refusé au port série COM 4"))) << port.errorText().toStdString();
    EXPECT_TRUE(port.errorText().contains(QString::fromUtf8(c.reason))) << port.errorText().toStdString();
  }
}

}  // namespace
}  // namespace tarn
