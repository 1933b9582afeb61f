// The event viewer, the data-flash view and the configuration display opened
// from the main window's menu, against the simulated board on the main
// window's own link session (the board in this process, on its virtual clock).

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "Board.h"
#include "SessionBoard.h"
#include "app/RecordsViewOpeners.h"
#include "panel/frmPannello.h"
#include "platform/SettingsStore.h"
#include "platform/testing/FakeFileDialogs.h"
#include "platform/testing/FakeMessages.h"
#include "platform/testing/FakePrinterService.h"
#include "records/frmEvenement.h"
#include "records/frmReadConfig.h"
#include "records/frmShowDataFlash.h"
#include "support/WaitBounds.h"

namespace tarn {
namespace {

// Runs `act` on the modal window of type T once it is up, then closes it.
template <typename T>
void WhenShown(bool& seen, std::function<void(T&)> act) {
  auto* timer = new QTimer;
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, [timer, &seen, act] {
    auto* w = qobject_cast<T*>(QApplication::activeModalWidget());
    if (w == nullptr) return;
    timer->stop();
    timer->deleteLater();
    seen = true;
    act(*w);
    w->reject();
  });
  timer->start();
}

QString Box(QWidget& w, const char* name) {
  auto* box = w.findChild<QPlainTextEdit*>(QString::fromLatin1(name));
  return box != nullptr ? box->toPlainText() : QString();
}

// The dump rows of 160 bytes from `start`, as the window shows them.
QString Dump(const sim::Board& board, std::uint32_t start) {
  QString s;
  for (std::uint32_t r = 0; r < 10; ++r) {
    s += QStringLiteral("0x%1").arg(start + 16 * r, 5, 16, QLatin1Char('0')).toUpper().replace(0, 2, QStringLiteral("0x"));
    for (std::uint32_t i = 0; i < 16; ++i)
      s += QStringLiteral(" %1").arg(board.flashByte(start + 16 * r + i), 2, 16, QLatin1Char('0')).toUpper();
    s += '\n';
  }
  return s;
}

class RecordsWithSimulator : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    settings = std::make_unique<SettingsStore>(std::filesystem::path(dir.path().toStdString()) / "t.ini");
    window = std::make_unique<frmPannello>(shared, *settings, messages, dialogs);
    window->setQuitAction([] {});
    InstallRecordsViewOpeners(*window, printers);
    window->show();
  }
  void TearDown() override {
    board.reset();
    window.reset();
  }

  // What the registry's "C&onnecter" does for a direct line, at the factory
  // level, with the board on the window's link instead of its serial port.
  bool connect() {
    shared.SuperUserLevel = kFactoryLevel;
    sim::BoardConfig config;
    config.number = 1234;
    config.freeze = true;
    board = std::make_unique<sim::SessionBoard>(window->session(), config);
    shared.ControllerAddress = 1234;
    shared.LinkMode = tarn::LinkMode::Direct;
    window->pollMachine().startHandshake();
    shared.Connected = 0;
    if (!testing::WaitFor([&] { return shared.Connected == 1 || shared.CommState == kStateIdle; },
                          std::chrono::seconds(15)))
      return false;
    if (shared.Connected != 1) return false;
    window->pollMachine().startPolling();
    return true;
  }

  QTemporaryDir dir;
  sim::Board model{sim::BoardConfig{}, [] { return std::int64_t{0}; }};  // the simulator's flash contents
  Shared shared;
  FakeMessages messages;
  FakeFileDialogs dialogs;
  FakePrinterService printers{{}, dir.path()};  // no printer installed
  std::unique_ptr<SettingsStore> settings;
  std::unique_ptr<frmPannello> window;
  std::unique_ptr<sim::SessionBoard> board;  // set by connect()
};

TEST_F(RecordsWithSimulator, EventViewerOpensWhileDisconnected) {
  QAction* item = window->menuItem(QStringLiteral("mnuViewEvenement"));
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->isEnabled());
  item->trigger();  // the open box is cancelled: the window closes again
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].filter, QStringLiteral("Evenement Files (*.evn)|*.evn"));
  EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(RecordsWithSimulator, DataFlashReadsAndErases) {
  ASSERT_TRUE(connect());
  QAction* item = window->menuItem(QStringLiteral("mnuDataFlash"));
  ASSERT_TRUE(item->isEnabled());
  bool seen = false;
  QString first, erased;
  WhenShown<frmShowDataFlash>(seen, [&](frmShowDataFlash& w) {
    w.findChild<QLineEdit*>(QStringLiteral("txtAddr"))->setText(QStringLiteral("4096"));
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("cmdReadFlash")), Qt::LeftButton);
    first = Box(w, "Text1");
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("cmdEraseEven")), Qt::LeftButton);
    w.findChild<QLineEdit*>(QStringLiteral("txtAddr"))->setText(QString::number(0x30000));
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("cmdReadFlash")), Qt::LeftButton);
    erased = Box(w, "Text1");
  });
  item->trigger();
  ASSERT_TRUE(seen);
  EXPECT_EQ(first, Dump(model, 4096));
  EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Effacement termin\u00E9")});
  QString ff;
  for (std::uint32_t r = 0; r < 10; ++r)
    ff += QStringLiteral("0x%1").arg(0x30000 + 16 * r, 5, 16).toUpper().replace(0, 2, QStringLiteral("0x")) +
          QString(" FF").repeated(16) + '\n';
  EXPECT_EQ(erased, ff);
}

TEST_F(RecordsWithSimulator, ConfigurationShowsTheBoardsHundredBytes) {
  ASSERT_TRUE(connect());
  QAction* item = window->menuItem(QStringLiteral("mnuConfiguration"));
  ASSERT_TRUE(item->isEnabled());
  bool seen = false;
  QString text;
  WhenShown<frmReadConfig>(seen, [&](frmReadConfig& w) { text = Box(w, "Text1"); });
  item->trigger();
  ASSERT_TRUE(seen);
  EXPECT_TRUE(messages.boxes.empty()) << messages.texts().join('|').toStdString();
  EXPECT_TRUE(text.startsWith(QStringLiteral("\n      VELMOR -  Tarn Control2 n.1234\n\n")));
  for (std::uint32_t i = 0; i < 100; ++i) {
    const QString row = QStringLiteral("    Octet %1             %2").arg(i, 2, 10, QLatin1Char('0')).arg(model.flashByte(i));
    EXPECT_TRUE(text.contains(row + ' ')) << row.toStdString();
  }
}

}  // namespace
}  // namespace tarn
