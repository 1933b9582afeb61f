// A modal loop around RunModal: a menu run in place.
#include <QCursor>
#include <QMenu>

void ProbeMenuExec(QMenu& menu) { menu.exec(QCursor::pos()); }
