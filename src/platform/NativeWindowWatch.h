#pragma once
// Follows the native window a top-level widget shows in and says, once, when
// it goes away under the widget: Qt's platform window destroyed (the window
// system took it, a compositor crashed, QWindow::destroy()), its QWindow
// deleted, or the X server's word that another client destroyed it
// (`xdotool windowclose`, a window manager), which reaches Qt's window object
// not at all. In each case the widget still counts itself as shown, and
// nothing it does shows anything on screen again.
//
// The watch is a child of the widget and goes with it. The widget's own
// teardown, which destroys its native window before it deletes its children,
// is no loss: once the destructor of the widget's class has run, the watch
// tells nothing (the widget's class is then no longer the one it was made
// with). A plain QWidget, which has no class of its own to tear down first,
// must delete its watch before it goes.

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QAbstractNativeEventFilter;
class QWidget;
class QWindow;

namespace tarn {

class NativeWindowWatch : public QObject {
  Q_OBJECT
 public:
  // `lost` is called at most once, from inside the event that told the loss
  // (a teardown of Qt's, a native event filter): it should only note the loss
  // or queue its work, and must not delete the widget there.
  NativeWindowWatch(QWidget& widget, std::function<void()> lost);
  ~NativeWindowWatch() override;

  bool lost() const { return lost_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Follows the widget's current native window (made at its first show).
  void follow();
  void unfollow();
  void tell();

  QWidget& widget_;
  std::function<void()> tell_;
  const QMetaObject* widgetClass_;  // the widget's class while it is whole
  QPointer<QWindow> watched_;       // the native window followed, while it lives
  std::unique_ptr<QAbstractNativeEventFilter> destroyNotify_;
  bool lost_ = false;
};

// Whether a watch of `widget` has told that its native window went: the window
// is gone for the user, who can neither see nor close it. A window that refuses
// its close while its work runs stops that work instead when this is true.
bool NativeWindowLost(const QWidget& widget);

// Whether `widget` has a native window to show in now.
bool HasNativeWindow(const QWidget& widget);

// Closes a top-level widget as its close box would: its close handler runs
// and may refuse, and an accepted close hides it (and deletes it later with
// Qt::WA_DeleteOnClose). Unlike QWidget::close(), this works too when the
// widget's platform window is gone, where Qt's close does nothing at all (Qt
// may have hidden the widget with it; the close handler runs all the same).
// True when the widget closed.
bool CloseWindow(QWidget& widget);

}  // namespace tarn
