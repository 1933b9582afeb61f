// monthly-shot: renders the list of files read ("Files traités:") of the
// monthly report as the user sees it, over a month of made-up history in a
// folder with a long, real-looking path (day 10 missing, day 20 short), into
// a PNG file, for review.
//
//   monthly-shot OUT.png

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <filesystem>

#include "HistoryFixture.h"
#include "link/Shared.h"
#include "monthly/frmSelectMese.h"
#include "monthly/frmSpecialMsgBox.h"
#include "platform/SettingsStore.h"
#include "platform/testing/FakeDocumentOpener.h"
#include "platform/testing/FakeFileDialogs.h"
#include "platform/testing/FakeMessages.h"
#include "platform/WindowRules.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: monthly-shot OUT.png\n");
    return 2;
  }
  tarn::PanelApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("TarnScope"));
  const QString out = QString::fromLocal8Bit(argv[1]);

  tarn::monthlytest::TempFolder root;
  const std::filesystem::path logs = root / "Chaufferie Hôtel du Lac" / "Historiques" / "Tarn Control 1234";
  std::filesystem::create_directories(logs);
  const int address = 1234;
  tarn::monthlytest::WriteMonth(
      logs, address, 2026, 3,
      [](int, int k) {
        tarn::monthlytest::Sample s;
        s.probes = {55 + k % 7, 62, 38, 20, 45};
        return s;
      },
      {10});
  tarn::monthlytest::WriteDayFile(logs, address, 2026, 3, 20,
                                  tarn::monthlytest::DayLines(20, [](int) { return tarn::monthlytest::Sample{}; }, 300));

  tarn::SettingsStore settings(root / "settings.ini");
  settings.set("Anno", "2026");
  settings.set("Mese", "3");
  tarn::Shared shared;
  shared.ControllerAddress = address;
  tarn::FakeMessages messages;
  tarn::FakeFileDialogs dialogs;
  tarn::FakeDocumentOpener opener;
  dialogs.answers.push_back(QString::fromStdString(logs.string()));
  tarn::frmSelectMese dialog(shared, settings, messages, dialogs, opener);
  dialog.show();

  // The list as it opens: captured, then cancelled (no report is written).
  bool saved = false;
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* list = qobject_cast<tarn::frmSpecialMsgBox*>(QApplication::activeModalWidget());
    if (list == nullptr || !list->isVisible()) return;
    poll.stop();
    QTimer::singleShot(300, list, [&, list] {
      saved = list->grab().save(out);
      list->cmdCancel_Click();
    });
  });
  poll.start();
  dialog.cmdOK_Click();
  for (const QString& t : messages.texts()) std::fprintf(stderr, "box: %s\n", t.toUtf8().constData());
  return saved ? 0 : 1;
}
