#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "platform/QtFileDialogs.h"
#include "platform/QtMessages.h"

namespace tarn {
namespace {

// Runs `act` on the first modal dialog of type T that opens.
template <typename T>
void WhenModal(std::function<void(T*)> act) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget()); w != nullptr && w->isVisible()) {
      timer->stop();
      timer->deleteLater();
      act(w);
    }
  });
  timer->start();
}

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
  const QString text = QStringLiteral("<b>Error Number: 8002</b>; Description: <i>x</i>");
  for (const Case& c : cases) {
    QString seenText, seenTitle;
    Qt::TextFormat seenFormat = Qt::AutoText;
    QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
    WhenModal<QMessageBox>([&](QMessageBox* box) {
      seenText = box->text();
      seenTitle = box->windowTitle();
      seenFormat = box->textFormat();
      seenIcon = box->icon();
      if (c.press == QMessageBox::NoButton) {
        box->reject();
      } else {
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
  for (const Case& c : cases) EXPECT_EQ(QtFilterFromPairs(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(FileDialogsTest, SaveReturnsThePathAndCancelReturnsNothing) {
  QTemporaryDir dir;
  const QString wanted = QDir(dir.path()).filePath(QStringLiteral("events.evn"));
  QtFileDialogs dialogs;

  bool confirmOff = false;
  WhenModal<QFileDialog>([&](QFileDialog* d) {
    confirmOff = d->testOption(QFileDialog::DontConfirmOverwrite);
    d->selectFile(wanted);
    static_cast<QDialog*>(d)->accept();
  });
  const auto chosen = dialogs.saveFile(QStringLiteral("Save"), dir.path(), QStringLiteral("Evenement Files (*.evn)|*.evn"));
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(*chosen, wanted);
  EXPECT_TRUE(confirmOff);

  WhenModal<QFileDialog>([](QFileDialog* d) { d->reject(); });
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
  const auto chosen = QtFileDialogs().chooseFolder(QStringLiteral("Folder"), dir.path());
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(*chosen, wanted);
}

}  // namespace
}  // namespace tarn
