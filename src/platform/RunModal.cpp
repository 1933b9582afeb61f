#include "platform/RunModal.h"

#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include "platform/NativeWindowWatch.h"

namespace tarn {
namespace {

// Ends the wait once the window is hidden however that came (its own done(),
// a close, Qt hiding it when its platform window goes, its deletion).
class ModalEnd : public QObject {
 public:
  ModalEnd(QDialog& dialog, QEventLoop& loop) : QObject(&dialog), dialog_(dialog), loop_(loop) {
    dialog.installEventFilter(this);
    connect(&dialog, &QObject::destroyed, &loop, &QEventLoop::quit);
  }
  ~ModalEnd() override { dialog_.removeEventFilter(this); }
  void checkShown() {
    if (!dialog_.isVisible()) loop_.quit();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &dialog_ && event->type() == QEvent::Hide) checkShown();
    return QObject::eventFilter(watched, event);
  }

 private:
  QDialog& dialog_;
  QEventLoop& loop_;
};

}  // namespace

int RunModal(QDialog& dialog) {
  QPointer<QDialog> guard(&dialog);
  QEventLoop loop;
  // What QDialog::exec() does around its loop.
  const bool deleteOnClose = dialog.testAttribute(Qt::WA_DeleteOnClose);
  dialog.setAttribute(Qt::WA_DeleteOnClose, false);
  const bool wasShowModal = dialog.testAttribute(Qt::WA_ShowModal);
  dialog.setAttribute(Qt::WA_ShowModal, true);
  dialog.setResult(0);

  // Once its native window is gone the window is closed as by its close box,
  // and asked again while it refuses; the timer lives on this stack.
  QPointer<ModalEnd> end;
  QTimer closeLost;
  closeLost.setInterval(kLostWindowRetryMs);
  bool lost = false, closeAsked = false;
  auto closeIt = [&] {
    closeAsked = true;
    // Also when Qt hid it with its platform window: its close handler still
    // has to stop the work the window started.
    if (guard.isNull() || CloseWindow(*guard)) closeLost.stop();
    if (end) end->checkShown();
  };
  QObject::connect(&closeLost, &QTimer::timeout, &closeLost, closeIt);
  // Told from inside Qt's teardown or a native event: the close runs from the loop.
  QPointer<NativeWindowWatch> watch = new NativeWindowWatch(dialog, [&] {
    lost = true;
    QTimer::singleShot(0, &closeLost, [&] {
      closeLost.start();
      closeIt();
    });
  });
  // Children of the window, as the watch: deleting the window takes them along.
  end = new ModalEnd(dialog, loop);

  dialog.show();
  if (dialog.isVisible()) loop.exec(QEventLoop::DialogExec);
  if (guard.isNull()) return QDialog::Rejected;
  delete watch.data();  // the window's native window is its own again
  delete end.data();
  // Hidden by Qt with its platform window before the close could run.
  if (lost && !closeAsked) CloseWindow(dialog);
  dialog.setAttribute(Qt::WA_ShowModal, wasShowModal);
  const int result = dialog.result();
  if (deleteOnClose) delete &dialog;
  return result;
}

}  // namespace tarn
