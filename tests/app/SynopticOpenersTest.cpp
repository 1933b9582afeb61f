// The main window's "&Supervision" and "PARAMETRES" as the program wires them:
// the synoptic opens modeless after the identification and exists once.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/SynopticOpeners.h"
#include "panel/frmPannello.h"
#include "platform/SettingsStore.h"
#include "platform/testing/FakeFileDialogs.h"
#include "platform/testing/FakeMessages.h"
#include "synoptic/frmTemperatureCas1.h"

namespace tarn {
namespace {

// A line that takes every frame and answers none.
struct SilentLine : LinkPort {
  bool write(std::string_view) override { return true; }
};

class Openers : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    folder = dir.path().toStdString();
    settings = std::make_unique<SettingsStore>(folder / "t.ini");
    window = std::make_unique<frmPannello>(shared, *settings, messages, dialogs);
    window->setQuitAction([] {});
    window->setFramePort(&line);
    InstallSynopticOpeners(*window, folder, [this](frmTemperatureCas1& s) {
      ++created;
      s.setChooser([this] { shared.DialogResult = false; });
    });
    window->session().startPolling();  // a link that polls: asks wait for their answer
    window->SetConnectionOK();
    // The identification is answered as the poll machine would.
    answerInfo = new QTimer(window.get());
    QObject::connect(answerInfo, &QTimer::timeout, window.get(), [this] {
      if (shared.InfoRequest != kPending) return;
      ++identifications;
      shared.Info.InstallationFamily = 1;
      shared.InfoRequest = kIdle;
      window->requestEvents().hook()(Request::Info, Outcome::Ok);
    });
    answerInfo->start(10);
  }
  void TearDown() override {
    window.reset();
  }

  QTemporaryDir dir;
  std::filesystem::path folder;
  Shared shared;
  FakeMessages messages;
  FakeFileDialogs dialogs;
  SilentLine line;
  std::unique_ptr<SettingsStore> settings;
  std::unique_ptr<frmPannello> window;
  QTimer* answerInfo = nullptr;
  int created = 0;
  int identifications = 0;
};

TEST_F(Openers, SupervisionOpensOneModelessSynopticAfterTheIdentification) {
  shared.ControllerAddress = 42;
  window->menuItem(QStringLiteral("mnuSupervision"))->trigger();
  ASSERT_NE(OpenSynopticWindow(), nullptr);
  EXPECT_EQ(identifications, 1);
  EXPECT_TRUE(OpenSynopticWindow()->isVisible());
  EXPECT_FALSE(OpenSynopticWindow()->isModal());
  const QString caption = OpenSynopticWindow()->windowTitle();
  EXPECT_TRUE(caption.endsWith(QStringLiteral("N\u00B0 0042")));

  shared.ControllerAddress = 77;
  window->menuItem(QStringLiteral("mnuSupervision"))->trigger();
  EXPECT_EQ(identifications, 2);
  EXPECT_EQ(created, 1);
  EXPECT_EQ(window->findChildren<frmTemperatureCas1*>().size(), 1);
  EXPECT_EQ(OpenSynopticWindow()->windowTitle(), caption);

  // Closed (after its first tick) it is gone; the next Supervision makes a new one.
  frmTemperatureCas1* first = OpenSynopticWindow();
  first->close();
  EXPECT_TRUE(QTest::qWaitFor([] { return OpenSynopticWindow() == nullptr; }, 5000));
  window->menuItem(QStringLiteral("mnuSupervision"))->trigger();
  EXPECT_EQ(created, 2);
  EXPECT_TRUE(OpenSynopticWindow()->windowTitle().endsWith(QStringLiteral("N\u00B0 0077")));
}

TEST_F(Openers, ParametresOpensTheThresholdsModally) {
  bool shown = false;
  QTimer::singleShot(50, window.get(), [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    shown = dialog != nullptr && dialog->objectName() == QStringLiteral("frmParam");
    if (dialog) dialog->reject();
  });
  window->menuItem(QStringLiteral("mnuParameter"))->trigger();
  EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace tarn
