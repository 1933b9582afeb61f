#include "platform/NativeWindowWatch.h"

#include <QAbstractNativeEventFilter>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QPlatformSurfaceEvent>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <cstdint>
#include <utility>
#include <xcb/xcb.h>

namespace tarn {
namespace {

// The widget's mark that its native window went under it.
constexpr char kLostProperty[] = "tarnNativeWindowLost";

// The X server's word that a window was destroyed. Another client that
// destroys our window reaches us only this way: Qt keeps its window object.
class DestroyNotifyFilter : public QAbstractNativeEventFilter {
 public:
  explicit DestroyNotifyFilter(std::function<void(std::uint32_t)> destroyed) : destroyed_(std::move(destroyed)) {}
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (message == nullptr || type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) == XCB_DESTROY_NOTIFY) {
      destroyed_(static_cast<const xcb_destroy_notify_event_t*>(message)->window);
    }
    return false;  // Qt handles it as before
  }

 private:
  std::function<void(std::uint32_t)> destroyed_;
};

}  // namespace

NativeWindowWatch::NativeWindowWatch(QWidget& widget, std::function<void()> lost)
    : QObject(&widget), widget_(widget), tell_(std::move(lost)), widgetClass_(widget.metaObject()) {
  widget.installEventFilter(this);
  destroyNotify_ = std::make_unique<DestroyNotifyFilter>([this](std::uint32_t window) {
    if (window != 0 && window == widget_.internalWinId()) tell();
  });
  QCoreApplication::instance()->installNativeEventFilter(destroyNotify_.get());
  follow();
}

NativeWindowWatch::~NativeWindowWatch() {
  // From here on a destroyed native window is the widget's own doing.
  destroyNotify_.reset();  // the filter takes itself off the application
  unfollow();
  widget_.removeEventFilter(this);
}

void NativeWindowWatch::follow() {
  QWindow* window = widget_.windowHandle();
  if (window == nullptr || window == watched_) return;
  unfollow();
  watched_ = window;
  window->installEventFilter(this);
  connect(window, &QObject::destroyed, this, [this, window] {
    if (watched_ != window) return;
    watched_ = nullptr;
    tell();
  });
}

void NativeWindowWatch::unfollow() {
  if (watched_ == nullptr) return;
  watched_->removeEventFilter(this);
  disconnect(watched_, nullptr, this, nullptr);
  watched_ = nullptr;
}

bool NativeWindowWatch::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &widget_ && event->type() == QEvent::WinIdChange && widget_.internalWinId() != 0) {
    follow();  // a native window made for the widget (at its first show)
  } else if (watched == watched_ && event->type() == QEvent::PlatformSurface &&
             static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
                 QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed) {
    tell();
  }
  return QObject::eventFilter(watched, event);
}

void NativeWindowWatch::tell() {
  // In the widget's teardown (its class's destructor has run) it is no loss.
  if (lost_ || widget_.metaObject() != widgetClass_) return;
  lost_ = true;
  widget_.setProperty(kLostProperty, true);
  if (tell_) tell_();
}

bool NativeWindowLost(const QWidget& widget) { return widget.property(kLostProperty).toBool(); }

bool HasNativeWindow(const QWidget& widget) {
  const QWindow* window = widget.windowHandle();
  return window != nullptr && window->handle() != nullptr;
}

bool CloseWindow(QWidget& widget) {
  if (HasNativeWindow(widget) || widget.windowHandle() == nullptr) return widget.close();
  // Without a platform window Qt's close() returns at once, the close handler
  // never asked: the widget's own close steps, by hand.
  QCloseEvent event;
  QCoreApplication::sendEvent(&widget, &event);
  if (!event.isAccepted()) return false;
  widget.hide();
  if (widget.testAttribute(Qt::WA_DeleteOnClose)) widget.deleteLater();
  return true;
}

}  // namespace tarn
