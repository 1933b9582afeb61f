// Qt's own boxes in the system's language: started under fr_FR, as a French
// user starts the program, the save box and the standard buttons are French.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "app/QtTranslations.h"
#include "platform/QtFileDialogs.h"
#include "support/TestMain.h"

namespace tarn {
namespace {

// Started as a French user starts the program.
const testing::AtStart kFrenchUser([] {
  qputenv("LC_ALL", "fr_FR.UTF-8");
  qputenv("LANG", "fr_FR.UTF-8");
  qunsetenv("LANGUAGE");
});

QString Plain(QString text) { return text.remove(QLatin1Char('&')); }

TEST(QtTranslationsTest, AnEnglishLocaleLoadsNothing) {
  EXPECT_FALSE(InstallQtTranslations(*QCoreApplication::instance(), QLocale(QLocale::English, QLocale::UnitedStates)));
  QDialogButtonBox buttons(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
  EXPECT_EQ(Plain(buttons.button(QDialogButtonBox::Cancel)->text()), QStringLiteral("Cancel"));
}

TEST(QtTranslationsTest, UnderFrenchTheSaveBoxAndTheStandardButtonsAreFrench) {
  ASSERT_EQ(QLocale::system().language(), QLocale::French);
  ASSERT_TRUE(InstallQtTranslations(*QCoreApplication::instance()));

  QDialogButtonBox buttons(QDialogButtonBox::Save | QDialogButtonBox::Cancel | QDialogButtonBox::Abort |
                           QDialogButtonBox::Retry | QDialogButtonBox::Ignore);
  EXPECT_EQ(Plain(buttons.button(QDialogButtonBox::Save)->text()), QStringLiteral("Enregistrer"));
  EXPECT_EQ(Plain(buttons.button(QDialogButtonBox::Cancel)->text()), QStringLiteral("Annuler"));
  EXPECT_EQ(Plain(buttons.button(QDialogButtonBox::Ignore)->text()), QStringLiteral("Ignorer"));

  // The program's save box, as it opens.
  QString accept, cancel, fileName;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    auto* row = box->findChild<QDialogButtonBox*>();
    ASSERT_NE(row, nullptr);
    accept = Plain(row->button(QDialogButtonBox::Save) != nullptr ? row->button(QDialogButtonBox::Save)->text()
                                                                    : row->buttons().value(0)->text());
    cancel = Plain(row->button(QDialogButtonBox::Cancel)->text());
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("fileNameLabel"))) fileName = Plain(label->text());
    box->reject();
  });
  QtFileDialogs dialogs;
  EXPECT_FALSE(dialogs.saveFile(QStringLiteral("Enregistrer sous"), QString(), QStringLiteral("PDF (*.pdf)|*.pdf"), true));
  EXPECT_EQ(accept, QStringLiteral("Enregistrer"));
  EXPECT_EQ(cancel, QStringLiteral("Annuler"));
  EXPECT_FALSE(fileName.isEmpty());
  EXPECT_FALSE(fileName.contains(QStringLiteral("File name")));
}

}  // namespace
}  // namespace tarn
