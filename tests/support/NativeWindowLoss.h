#pragma once
// The ways a window on screen loses its native window under it, for the tests
// of the windows that must notice: Qt destroys its platform window (the window
// system took it, a compositor crashed), or another X client destroys the X
// window (`xdotool windowclose`, a window manager), which only the server's
// DestroyNotify tells; offscreen it is fed to the application's native event
// filters as the xcb platform would.
//
//   for (const auto& loss : kNativeWindowLosses) { ...; loss.destroy(window); ... }

#include <QAbstractEventDispatcher>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <xcb/xcb.h>
#include "support/WaitBounds.h"


namespace tarn::testing {

inline void SendDestroyNotify(QWidget& w) {
  xcb_destroy_notify_event_t notify{};
  notify.response_type = XCB_DESTROY_NOTIFY | 0x80;  // as sent by the server
  notify.event = notify.window = static_cast<xcb_window_t>(w.winId());
  qintptr result = 0;
  QAbstractEventDispatcher::instance()->filterNativeEvent("xcb_generic_event_t", &notify, &result);
}

inline void DestroyPlatformWindow(QWidget& w) { w.windowHandle()->destroy(); }

struct NativeWindowLoss {
  const char* what;
  void (*destroy)(QWidget&);
};

inline constexpr NativeWindowLoss kNativeWindowLosses[] = {
    {"Qt destroys the platform window", DestroyPlatformWindow},
    {"another X client destroys it (xdotool windowclose): only the server's DestroyNotify comes",
     SendDestroyNotify},
};

// The program answers: an event posted now is handled within seconds.
inline bool EventLoopAnswers() {
  bool handled = false;
  QTimer::singleShot(0, [&handled] { handled = true; });
  return testing::WaitFor([&handled] { return handled; }, std::chrono::seconds(5));
}

}  // namespace tarn::testing
