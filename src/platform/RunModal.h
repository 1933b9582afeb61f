#pragma once
// The one way the panel shows a window modally: dialogs, message boxes, file
// boxes, the printer choice, the curve windows, the registry, the passwords.
// Nothing else calls exec() on a window (a test of the build refuses it).
//
// Beside what QDialog::exec() does, the wait follows the window's native
// window: when that goes away under it (destroyed from outside, by the window
// manager, by a crashed compositor), the user can no longer see or close the
// window, so the wait closes it as its close box would. Its close handler runs
// as for the user's close and stops the work the window started (a wait for
// the board ends first, a download stops); a window that refuses because its
// work is still ending is asked again every kLostWindowRetryMs until it has
// closed. A window deleted during the wait ends it too.

#include <QDialog>

namespace tarn {

// How often a window whose native window is gone is asked again to close, in ms.
inline constexpr int kLostWindowRetryMs = 200;

// Shows `dialog` modally and waits until it has closed (or was deleted:
// QDialog::Rejected); returns its result code.
int RunModal(QDialog& dialog);

}  // namespace tarn
