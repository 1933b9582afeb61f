#pragma once
// Answers a modal window of the test: runs `act` on the first visible modal
// window of type T once it is open (the test then opens it and waits in its
// loop, as the program does).
//
//   WhenModal<QMessageBox>([](QMessageBox* box) { box->accept(); });
//   messages.show(...);

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace tarn::testing {

template <typename T>
void WhenModal(std::function<void(T*)> act) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget()); w != nullptr && w->isVisible()) {
      timer->stop();
      timer->deleteLater();
      act(w);
    }
  });
  timer->start();
}

}  // namespace tarn::testing
