#pragma once
// The main window's test fixture: the window over a settings file of its
// own, fake boxes and dialogs, and the helpers its tests share.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QCheckBox>
#include <QLabel>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTest>
#include <QTimer>
#include <functional>
#include <map>
#include <cstring>
#include <memory>

#include "link/Frame.h"
#include "link/Shared.h"
#include "panel/FrontPanelModel.h"
#include "panel/KeyPicture.h"
#include "panel/Passwords.h"
#include "panel/MainWindowParts.h"
#include "panel/frmPannello.h"
#include "panel/frmPassWord.h"
#include "panel/frmSplash.h"
#include "panel/frmSuperUserChange.h"
#include "platform/Lamp.h"
#include "platform/SettingsStore.h"
#include "platform/testing/FakeFileDialogs.h"
#include "platform/testing/FakeMessages.h"

namespace tarn {

class MainWindow : public ::testing::Test, protected testing::MainWindowParts {
 protected:
  void TearDown() override { window.reset(); }  // before quietLine goes

  std::filesystem::path settingsFile() const { return folder() / "t.ini"; }

  // Settings written before the window starts.
  void preset(std::initializer_list<std::pair<const char*, const char*>> values) {
    SettingsStore s(settingsFile());
    for (const auto& [k, v] : values) s.set(k, v);
  }

  // The link polls a line that takes every frame and never answers, so that
  // asks wait until a test serves them.
  struct QuietLine : LinkPort {
    bool write(std::string_view) override { return true; }
  } quietLine;
  void polling() {
    window->setFramePort(&quietLine);
    shared.CommState = 2;
  }

  frmPannello& start() {
    openSettings();
    return makeWindow([this] { ++quits; });
  }

  bool enabled(const char* name) const {
    QAction* a = window->menuItem(QString::fromLatin1(name));
    EXPECT_NE(a, nullptr) << name;
    return a != nullptr && a->isEnabled();
  }

  void feedDisplay(const char* line1, const char* line2, std::uint8_t leds, std::uint8_t cycle) {
    for (std::size_t i = 0; i < 16; ++i) {
      shared.Display.Line1[i] = static_cast<std::uint8_t>(i < std::strlen(line1) ? line1[i] : ' ');
      shared.Display.Line2[i] = static_cast<std::uint8_t>(i < std::strlen(line2) ? line2[i] : ' ');
    }
    shared.Display.PanelLeds = leds;
    shared.Display.CycleState = cycle;
    window->showDisplay();
  }

  template <class T>
  T* child(const char* name) const {
    T* w = window->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }

  int quits = 0;
};

// Serves `r` the way the poll machine does: lowers the flag, then tells the waiters.
inline void serveLater(frmPannello& w, Shared& s, Request r, Outcome o, int afterMs = 30) {
  QTimer::singleShot(afterMs, &w, [&w, &s, r, o] {
    s.flag(r) = kIdle;
    s.outcome(r) = o;
    w.requestEvents().hook()(r, o);
  });
}

}  // namespace tarn
