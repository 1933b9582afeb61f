/*
 * Tests of QtMessages and QtFileDialogs that drive the real Qt boxes. Each test arms WhenModal
 * with a callback before making the call that shows a box. That call blocks until the box closes,
 * so the callback reads what the box shows, closes it by a click, accept or reject, and the test
 * then checks the returned answer or path. The last test also watches the temporary folder through
 * inotify to prove that listing it opens none of its entries.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "platform/QtFileDialogs.h"
#include "platform/QtMessages.h"
#include "support/TempDir.h"
#include "support/Watchdog.h"
#include "support/WhenModal.h"

namespace tarn {
namespace {

using testing::WhenModal;

// Each case either clicks one of the box's buttons or rejects the box as Escape would, then checks
// the answer, icon and title. A reject maps per button set: Ok gives Ok, AbortRetryIgnore gives
// Ignore, YesNo gives No and RetryCancel gives Cancel.
TEST(QtMessagesTest, ShowsPlainTextWithTitleIconAndAnswers) {
  struct Case {
    MessageIcon icon;
    MessageButtons buttons;
    QMessageBox::StandardButton press;  // NoButton: Escape
    MessageAnswer expected;
    QMessageBox::Icon qtIcon;
  } cases[] = {
      {MessageIcon::Information, MessageButtons::Ok, QMessageBox::Ok, MessageAnswer::Ok, QMessageBox::Information},
      {MessageIcon::None, MessageButtons::Ok, QMessageBox::NoButton, MessageAnswer::Ok, QMessageBox::NoIcon},
      {MessageIcon::Critical, MessageButtons::AbortRetryIgnore, QMessageBox::Retry, MessageAnswer::Retry,
       QMessageBox::Critical},
      {MessageIcon::Critical, MessageButtons::AbortRetryIgnore, QMessageBox::NoButton, MessageAnswer::Ignore,
       QMessageBox::Critical},
      {MessageIcon::Question, MessageButtons::YesNo, QMessageBox::No, MessageAnswer::No, QMessageBox::Question},
      {MessageIcon::Question, MessageButtons::YesNo, QMessageBox::Yes, MessageAnswer::Yes, QMessageBox::Question},
      {MessageIcon::Question, MessageButtons::YesNo, QMessageBox::NoButton, MessageAnswer::No,
       QMessageBox::Question},
      {MessageIcon::Critical, MessageButtons::RetryCancel, QMessageBox::Retry, MessageAnswer::Retry,
       QMessageBox::Critical},
      {MessageIcon::Critical, MessageButtons::RetryCancel, QMessageBox::Cancel, MessageAnswer::Cancel,
       QMessageBox::Critical},
      {MessageIcon::Critical, MessageButtons::RetryCancel, QMessageBox::NoButton, MessageAnswer::Cancel,
       QMessageBox::Critical},
  };
  // The text holds markup, so the box must show it raw: seenText equals this string and the format
  // is PlainText rather than rich text.
  const QString text = QStringLiteral("<b>Error Number: 8002</b>; Description: <i>x</i>");
  for (const Case& c : cases) {
    QString seenText, seenTitle;
    Qt::TextFormat seenFormat = Qt::AutoText;
    QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
    // The callback is armed before show() because show() does not return until the box is closed;
    // the captured variables are read only after it returns.
    WhenModal<QMessageBox>([&](QMessageBox* box) {
      seenText = box->text();
      seenTitle = box->windowTitle();
      seenFormat = box->textFormat();
      seenIcon = box->icon();
      if (c.press == QMessageBox::NoButton) {
        box->reject();
      } else {
        // The case's press must be a button of its button set, or button() finds none to click.
        box->button(c.press)->click();
      }
    });
    QtMessages messages;
    EXPECT_EQ(messages.show(c.icon, c.buttons, text, QStringLiteral("Error Number 5")), c.expected);
    EXPECT_EQ(seenText, text);
    EXPECT_EQ(seenFormat, Qt::PlainText);
    EXPECT_EQ(seenIcon, c.qtIcon);
    EXPECT_EQ(seenTitle, QStringLiteral("Error Number 5"));
  }
}

TEST(QtMessagesTest, BoxWithoutTitleShowsTheApplicationTitle) {
  QString seenTitle;
  WhenModal<QMessageBox>([&](QMessageBox* box) {
    seenTitle = box->windowTitle();
    box->accept();
  });
  // Only a text is given, so the title checked below is the one the box falls back on.
  QtMessages().information(QStringLiteral("Echec Connexion"));
  EXPECT_EQ(seenTitle, QStringLiteral("TarnScope"));
}

TEST(FileDialogsTest, FiltersBecomeQtFilters) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"Evenement Files (*.evn)|*.evn", "Evenement Files (*.evn)"},
      {"Log Files (*.log)|*.log", "Log Files (*.log)"},
      {"Pictures|*.jpg;*.bmp|All|*.*", "Pictures (*.jpg *.bmp);;All (*.*)"},
      {"Text (*.txt)", "Text (*.txt)"},
      {"", ""},
  };
  // Filters are label|pattern pairs. A label that already shows its pattern stays as it is.
  // Otherwise the ';'-separated patterns are joined by spaces in parentheses, and pairs are joined
  // by ";;". For example, "Pictures|*.jpg;*.bmp|All|*.*" becomes "Pictures (*.jpg *.bmp);;All
  // (*.*)". Text without a bar passes through, and empty gives empty.
  for (const Case& c : cases) EXPECT_EQ(QtFilterFromPairs(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(FileDialogsTest, SaveReturnsThePathAndCancelReturnsNothing) {
  QTemporaryDir dir;
  const QString wanted = QDir(dir.path()).filePath(QStringLiteral("events.evn"));
  QtFileDialogs dialogs;

  bool confirmOff = false;
  WhenModal<QFileDialog>([&](QFileDialog* d) {
    // saveFile is expected to switch off Qt's overwrite confirmation; this records that option as
    // the box was shown.
    confirmOff = d->testOption(QFileDialog::DontConfirmOverwrite);
    d->selectFile(wanted);
    static_cast<QDialog*>(d)->accept();
  });
  const auto chosen = dialogs.saveFile(QStringLiteral("Save"), dir.path(), QStringLiteral("Evenement Files (*.evn)|*.evn"));
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(*chosen, wanted);
  EXPECT_TRUE(confirmOff);

  WhenModal<QFileDialog>([](QFileDialog* d) { d->reject(); });
  // A rejected box yields an empty optional, which EXPECT_FALSE reads as false.
  EXPECT_FALSE(dialogs.openFile(QStringLiteral("Open"), dir.path(), QStringLiteral("Log Files (*.log)|*.log")));
  WhenModal<QFileDialog>([](QFileDialog* d) { d->reject(); });
  EXPECT_FALSE(dialogs.chooseFolder(QStringLiteral("Folder"), dir.path()));
}

TEST(FileDialogsTest, ChooseFolderReturnsTheFolder) {
  QTemporaryDir dir;
  QDir(dir.path()).mkdir(QStringLiteral("logs"));
  const QString wanted = QDir(dir.path()).filePath(QStringLiteral("logs"));
  // The folder is opened, not picked in the list: the list is filled by the
  // dialog's file-system model in a thread of its own, which a loaded machine
  // may not have done by the time of the click.
  WhenModal<QFileDialog>([&](QFileDialog* d) {
    d->setDirectory(wanted);
    static_cast<QDialog*>(d)->accept();
  });
  // The folder the box was pointed at on accept is what comes back, as a full path.
  const auto chosen = QtFileDialogs().chooseFolder(QStringLiteral("Folder"), dir.path());
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(*chosen, wanted);
}

// The names of the folder's entries that were opened since the watch began.
std::set<std::string> OpenedEntries(int watch) {
  // Drains every event queued on the non-blocking inotify descriptor. read() returns -1 once the
  // queue is empty, which ends the loop. Callers also use it only to discard earlier events.
  std::set<std::string> names;
  // The buffer is aligned so each event header can be read in place.
  alignas(inotify_event) char buf[4096];
  for (;;) {
    const ssize_t n = ::read(watch, buf, sizeof buf);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buf + i);
      // Events on the watched folder itself carry no name (len 0) and are skipped; only opens of
      // named entries count.
      if (e->len > 0 && (e->mask & IN_OPEN) != 0) names.insert(e->name);
      // Each event is variable-length: its header plus len bytes of name, so the next one starts
      // that far on.
      i += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
    }
  }
  return names;
}

// Every kind of box lists a folder that holds a FIFO without a writer (an
// open for reading waits for ever) and a file whose name names no type (Qt's
// own provider reads its first bytes), and opens neither to list them: the
// opens of the folder's entries are watched through inotify.
TEST(FileDialogsTest, EveryBoxListsAFolderWithAFifoAtOnceAndOpensNoListedFile) {
  testing::TempDir dir("tarn-boxes");
  // Nothing ever writes to this FIFO, so any open of it for reading would block the test.
  ASSERT_EQ(::mkfifo((dir / "board-fifo").c_str(), 0600), 0);
  // The file has no extension, so only its first bytes could tell a type-sniffing provider what it
  // is.
  std::ofstream(dir / "notes") << "%PDF-1.3\nnot a type by its name\n";
  std::filesystem::create_directory(dir / "logs");
  const QString folder = QString::fromStdString(dir.path().string());
  // IN_NONBLOCK lets OpenedEntries stop when no events are left instead of waiting.
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, dir.path().c_str(), IN_OPEN), 0);

  struct Case {
    const char* box;
    int rows;  // entries the box shows: no FIFO (a system file), and in a folder box folders only
    std::function<void(QtFileDialogs&)> run;
  };
  const QString all = QStringLiteral("Tous|*");
  const Case cases[] = {
      {"open", 2, [&](QtFileDialogs& d) { d.openFile(QStringLiteral("Open"), folder, all); }},
      {"save", 2, [&](QtFileDialogs& d) { d.saveFile(QStringLiteral("Save"), folder + QStringLiteral("/x.evn"), all); }},
      {"folder", 1, [&](QtFileDialogs& d) { d.chooseFolder(QStringLiteral("Folder"), folder); }},
  };
  for (const Case& c : cases) {
    OpenedEntries(watch);  // what came before
    QStringList types;
    WhenModal<QFileDialog>([&](QFileDialog* d) {
      // An ASSERT inside the callback returns from the callback only. The box then stays open
      // until the watchdog fires.
      auto* model = d->findChild<QFileSystemModel*>();
      ASSERT_NE(model, nullptr);
      // Listed when the model shows the folder's entries (filled by a thread of its own).
      auto* poll = new QTimer(d);
      poll->setInterval(10);
      QObject::connect(poll, &QTimer::timeout, d, [&, d, model, poll] {
        const QModelIndex root = model->index(folder);
        // Waits until the model's root holds at least the rows the box should show. For example,
        // the folder box should show only "logs", so 1.
        if (model->rowCount(root) < c.rows) return;
        poll->stop();
        for (int r = 0; r < model->rowCount(root); ++r) {
          const QModelIndex name = model->index(r, 0, root);
          (void)name.data(Qt::DecorationRole);
          types << name.data().toString() + QLatin1Char('=') + model->index(r, 2, root).data().toString();
        }
        // Rejecting closes the box, so c.run returns and the checks can run.
        d->reject();
      });
      poll->start();
    });
    QtFileDialogs dialogs;
    {
      // Bounds the blocking call to 30 seconds, naming the box if it hangs, for example on the
      // FIFO.
      const testing::Watchdog dog(std::chrono::seconds(30), std::string("the ") + c.box + " box");
      c.run(dialogs);
    }
    // Exactly c.rows entries means the FIFO was left out of the list.
    EXPECT_EQ(types.size(), c.rows) << c.box << ": " << types.join(QLatin1Char(' ')).toStdString();
    // Only opens made during this box's run remain, since earlier ones were drained before it.
    const std::set<std::string> opened = OpenedEntries(watch);
    EXPECT_EQ(opened.count("notes"), 0u) << c.box;
    EXPECT_EQ(opened.count("board-fifo"), 0u) << c.box;
  }
  ::close(watch);
}

}  // namespace
}  // namespace tarn
