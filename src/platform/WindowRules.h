#pragma once
// Rules that every window of the panel follows, kept in one place: an
// application-wide event filter that `PanelApplication` installs, so that a
// window added later follows them without a line of its own.
//
// - First focus. When a window is first shown, the focus goes to its first
//   field in Tab order (a text, a choice, a list, a tick box, a view), else to
//   the button it names safe (MarkSafeButton: "&Annuler", "OK"), else nowhere;
//   never to a control that acts on the board or on files (a push button, a
//   front-panel key, a command).
// - Visible focus. The control that has the focus carries a ring, whatever
//   the style draws of its own (a read-only pane, a key picture draw none).
// - A window taller or wider than its screen's free area is made to fit it;
//   the windows whose contents cannot shrink scroll them (see the synoptic).
// - Qt's own texts (standard buttons, file boxes) are French, as the panel's
//   (QtTranslations.h), whatever the system's locale.
//
// Every program that shows a window builds a PanelApplication instead of a
// bare QApplication (a test of the sources refuses a bare one).

#include <QApplication>

class QAbstractButton;

namespace tarn {

class PanelApplication : public QApplication {
  Q_OBJECT
 public:
  PanelApplication(int& argc, char** argv);
  ~PanelApplication() override;
};

// True when the running application applies the rules.
bool WindowRulesApply();

// A control that acts although it is no push button (a front-panel key, the
// logo): it never takes the first focus.
void MarkActing(QWidget* control);
// The button a window without a field opens on; it must not act ("OK" of a
// box, "&Annuler").
void MarkSafeButton(QAbstractButton* button);

// Whether a control acts when pressed: a push or tool button that does not
// only tick, or a control marked acting, unless marked safe.
bool IsActingControl(const QWidget* control);
// The control the rules give the first focus of `window`, or nullptr.
QWidget* FirstFocusOf(QWidget* window);
// The ring drawn around the focused control of `window`, or nullptr when no
// control of it has the focus.
QWidget* FocusRingOf(QWidget* window);

}  // namespace tarn
