#include "platform/WindowRules.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLayout>
#include <QMainWindow>
#include <QMargins>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>
#include <QRegion>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "platform/NativeWindowWatch.h"
#include "platform/QtTranslations.h"
#include "platform/RequestWaiter.h"

namespace tarn {

namespace {

// Dynamic properties the rules read and write on widgets.
constexpr char kActing[] = "tarnActing";
constexpr char kSafe[] = "tarnSafeButton";
constexpr char kFirstShown[] = "tarnFirstShown";
constexpr char kRingName[] = "focusRing";
constexpr char kFrameCounted[] = "tarnFrameCounted";
// The scroll area the rules put around what a window too large shows.
constexpr char kScrollName[] = "screenFitScroll";

// Width of the ring, pixels: a light line outside a dark one, so that it
// shows over light and dark surfaces alike.
constexpr int kRingWidth = 3;
const QColor kRingDark(0, 64, 160);
const QColor kRingLight(255, 255, 255);

bool g_rulesApply = false;

// Qt's own boxes keep their own focus (their default button).
bool IsQtOwnDialog(const QWidget* window) {
  for (const char* name : {"QMessageBox", "QFileDialog", "QAbstractPrintDialog", "QPageSetupDialog",
                           "QProgressDialog", "QInputDialog", "QColorDialog", "QFontDialog", "QErrorMessage"}) {
    if (window->inherits(name)) return true;
  }
  return false;
}

bool IsPopupLike(const QWidget* window) {
  switch (window->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop:
      return true;
    default:
      return false;
  }
}

bool TakesTab(const QWidget* w, const QWidget* window) {
  return w != window && w->window() == window && (w->focusPolicy() & Qt::TabFocus) != 0 && w->isEnabled() &&
         w->isVisibleTo(window);
}

// What carries the ring for a focused widget: a combo box or a spin box for
// its own text field.
QWidget* RingTarget(QWidget* focused) {
  QWidget* parent = focused->parentWidget();
  if (parent != nullptr && !focused->isWindow() &&
      (qobject_cast<QComboBox*>(parent) != nullptr || qobject_cast<QAbstractSpinBox*>(parent) != nullptr)) {
    return parent;
  }
  return focused;
}

// The ring around the focused control: a widget beside it (same parent),
// above it, that lets the mouse through and follows it as it moves, resizes,
// hides or goes. Where the parent leaves no room outside, the ring lies just
// inside the control's edge.
class FocusRing : public QWidget {
 public:
  explicit FocusRing(QWidget* parent) : QWidget(parent) {
    setObjectName(QString::fromLatin1(kRingName));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
  }

  QWidget* target() const { return target_; }

  void follow(QWidget* target) {
    if (target_ == target) {
      place();
      return;
    }
    if (target_) target_->removeEventFilter(this);
    target_ = target;
    if (target_ == nullptr || target_->parentWidget() == nullptr) {
      target_ = nullptr;
      hide();
      return;
    }
    if (parentWidget() != target_->parentWidget()) setParent(target_->parentWidget());
    target_->installEventFilter(this);
    place();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == target_) {
      switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ZOrderChange:
          place();
          break;
        case QEvent::ParentChange:
          follow(nullptr);
          break;
        default:
          break;
      }
    }
    return QWidget::eventFilter(watched, event);
  }

  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), kRingLight);
    p.fillRect(rect().adjusted(1, 1, -1, -1), kRingDark);
  }

 private:
  void place() {
    if (!target_ || !target_->isVisible()) {
      hide();
      return;
    }
    const QRect around = target_->geometry().adjusted(-kRingWidth, -kRingWidth, kRingWidth, kRingWidth);
    const QRect ring = around.intersected(parentWidget()->rect());
    setGeometry(ring);
    const QRect local = rect();
    setMask(QRegion(local) - QRegion(local.adjusted(kRingWidth, kRingWidth, -kRingWidth, -kRingWidth)));
    show();
    raise();
    update();
  }

  QPointer<QWidget> target_;
};

FocusRing* RingOf(QWidget* window, bool create) {
  if (window == nullptr) return nullptr;
  const QList<FocusRing*> rings = window->findChildren<FocusRing*>(QString::fromLatin1(kRingName));
  for (FocusRing* ring : rings) {
    if (ring->window() == window) return ring;
  }
  return create ? new FocusRing(window) : nullptr;
}

void GiveFirstFocus(QWidget* window) {
  if (QWidget* first = FirstFocusOf(window)) {
    first->setFocus(Qt::OtherFocusReason);
  } else {
    // Nothing to open on: the window keeps the focus itself, so that the
    // activation does not hand it to the first button.
    window->setFocus(Qt::OtherFocusReason);
  }
}

// The window manager's frame around a window: its own once the window
// manager has told it, else the last one told for another window (the
// frame is the same for every window of a kind), else none yet.
QMargins g_lastFrame;

QMargins FrameOf(const QWidget* window, bool* known = nullptr) {
  if (known != nullptr) *known = false;
  if (window->windowFlags().testFlag(Qt::FramelessWindowHint)) return {};
  QMargins frame;
  if (const QWindow* handle = window->windowHandle()) frame = handle->frameMargins();
  const bool own = !frame.isNull();
  if (own) g_lastFrame = frame;
  if (known != nullptr) *known = own;
  return own ? frame : g_lastFrame;
}

QSize Grown(QSize size, const QMargins& m) { return size + QSize(m.left() + m.right(), m.top() + m.bottom()); }

// The smallest the window's own area may be: its minimum, or what its
// layout needs.
QSize LeastSize(const QWidget* window) {
  QSize least = window->minimumSize();
  if (const QLayout* layout = window->layout()) least = least.expandedTo(layout->totalMinimumSize());
  return least;
}

// Puts what `window` shows into a scroll area that fills it, so that the
// window can be made smaller than its contents: the layout and its widgets,
// or the widgets placed by hand (their window's size becomes the contents'),
// or a main window's central widget. A menu bar stays above the scroll area.
void ScrollContents(QWidget* window) {
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QString::fromLatin1(kScrollName));
  scroll->setFrameShape(QFrame::NoFrame);
  if (auto* main = qobject_cast<QMainWindow*>(window)) {
    QWidget* central = main->takeCentralWidget();
    if (central == nullptr) {
      delete scroll;
      return;
    }
    scroll->setWidgetResizable(true);
    scroll->setWidget(central);
    main->setCentralWidget(scroll);
  } else {
    auto* contents = new QWidget;
    contents->setObjectName(QStringLiteral("scrolledContents"));
    contents->setMinimumSize(window->minimumSize());
    QWidget* menuBar = nullptr;
    if (QLayout* layout = window->layout()) {
      menuBar = layout->menuBar();
      if (menuBar != nullptr) layout->setMenuBar(nullptr);
      contents->setLayout(layout);  // takes the layout and the widgets it holds
      scroll->setWidgetResizable(true);
    } else {
      contents->setFixedSize(window->size().expandedTo(window->minimumSize()));
    }
    // Widgets placed by hand go with their places.
    const QList<QWidget*> children = window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
      if (child->isWindow() || child == menuBar || child->objectName() == QLatin1String(kRingName)) continue;
      const QRect place = child->geometry();
      const bool shown = !child->isHidden();
      child->setParent(contents);
      child->setGeometry(place);
      child->setVisible(shown);
    }
    scroll->setWidget(contents);
    auto* outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    if (menuBar != nullptr) outer->setMenuBar(menuBar);
    outer->addWidget(scroll);
  }
  window->setMinimumSize(0, 0);
  window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

// Fits `window` with its frame into the screen's free area: a window taller
// or wider shrinks to it, one whose contents cannot shrink that far scrolls
// them, one that stands partly outside it moves in. Where it stands is
// otherwise its own placement's business (centred, beside the main window,
// over its parent).
void FitScreen(QWidget* window) {
  QScreen* screen = window->screen();
  if (screen == nullptr) return;
  const QRect free = screen->availableGeometry();
  const QMargins frame = FrameOf(window);
  const QSize room = free.size().shrunkBy(frame).expandedTo(QSize(1, 1));
  const bool scrolled =
      window->findChild<QScrollArea*>(QString::fromLatin1(kScrollName), Qt::FindDirectChildrenOnly) != nullptr;
  const QSize least = LeastSize(window);
  if (!scrolled && (least.width() > room.width() || least.height() > room.height())) ScrollContents(window);
  if (window->width() > room.width() || window->height() > room.height()) {
    window->resize(window->size().boundedTo(room).expandedTo(LeastSize(window).boundedTo(room)));
  }
  // A frame that stands outside the free area comes in.
  const QRect outer(window->pos(), Grown(window->size(), frame));
  if (!free.contains(outer)) {
    const int x = std::clamp(outer.x(), free.left(), std::max(free.left(), free.right() + 1 - outer.width()));
    const int y = std::clamp(outer.y(), free.top(), std::max(free.top(), free.bottom() + 1 - outer.height()));
    if (QPoint(x, y) != outer.topLeft()) window->move(x, y);
  }
}

class WindowRulesFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
      auto* window = static_cast<QWidget*>(watched);
      if (window->isWindow() && !IsPopupLike(window) && !window->property(kFirstShown).toBool()) {
        window->setProperty(kFirstShown, true);
        if (!IsQtOwnDialog(window)) GiveFirstFocus(window);
        FitScreen(window);
      }
    }
    // The window manager tells a window's frame and places it once it has
    // framed it (after the show): the window is fitted again with its frame
    // on every move or resize until it is first activated with it, when the
    // window manager's placement is done; later moves are the user's.
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize ||
         event->type() == QEvent::WindowActivate) &&
        watched->isWidgetType()) {
      auto* window = static_cast<QWidget*>(watched);
      if (window->isWindow() && window->isVisible() && window->property(kFirstShown).toBool() &&
          !window->property(kFrameCounted).toBool() && !IsPopupLike(window)) {
        bool known = false;
        FrameOf(window, &known);
        if (known) {
          FitScreen(window);
          if (event->type() == QEvent::WindowActivate) window->setProperty(kFrameCounted, true);
        }
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

// The focus moved to `now` (the widget it left may be in its destructor: it is
// not touched). A window the focus left keeps its ring on the control that
// takes the focus again when the window comes back.
void FollowFocus(QWidget*, QWidget* now) {
  if (now == nullptr || IsPopupLike(now->window())) return;
  FocusRing* ring = RingOf(now->window(), true);
  ring->follow(now->isWindow() ? nullptr : RingTarget(now));
}

}  // namespace

PanelApplication::PanelApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // Qt's own texts in the boxes in French, as the panel's, whatever the locale.
  InstallQtTranslations(*this);
  installEventFilter(new WindowRulesFilter(this));
  connect(this, &QApplication::focusChanged, this, &FollowFocus);
  // A window whose wait for the board ended its close closes afterwards, also
  // when its native window is gone (Qt's close() would then do nothing).
  RequestWaiter::setWindowCloser([](QObject& window) {
    if (auto* widget = qobject_cast<QWidget*>(&window)) {
      CloseWindow(*widget);
    } else {
      QMetaObject::invokeMethod(&window, "close");
    }
  });
  g_rulesApply = true;
}

PanelApplication::~PanelApplication() {
  RequestWaiter::setWindowCloser(nullptr);
  g_rulesApply = false;
}

bool WindowRulesApply() { return g_rulesApply; }

void MarkActing(QWidget* control) { control->setProperty(kActing, true); }

void MarkSafeButton(QAbstractButton* button) { button->setProperty(kSafe, true); }

bool IsActingControl(const QWidget* control) {
  if (control->property(kSafe).toBool()) return false;
  if (control->property(kActing).toBool()) return true;
  const auto* button = qobject_cast<const QAbstractButton*>(control);
  if (button == nullptr) return false;
  // A tick, a choice among options, a toggle: it changes what is shown or
  // chosen, nothing more.
  if (qobject_cast<const QCheckBox*>(button) || qobject_cast<const QRadioButton*>(button)) return false;
  return !button->isCheckable();
}

QWidget* FirstFocusOf(QWidget* window) {
  QWidget* safe = nullptr;
  for (QWidget* w = window->nextInFocusChain(); w != nullptr && w != window; w = w->nextInFocusChain()) {
    if (!TakesTab(w, window)) continue;
    if (w->property(kSafe).toBool()) {
      if (safe == nullptr) safe = w;
      continue;
    }
    if (!IsActingControl(w)) return w;
  }
  return safe;
}

QWidget* FocusRingOf(QWidget* window) {
  FocusRing* ring = RingOf(window, false);
  return ring != nullptr && ring->target() != nullptr && ring->isVisible() ? ring : nullptr;
}

}  // namespace tarn
