// Qt's own boxes in the panel's language whatever the system's: started under
// the C locale (and C.UTF-8, en_US.UTF-8 where the machine has them), as a user of
// an English system starts the program, the program's application makes the
// standard buttons and the file box French.

#include <gtest/gtest.h>

#include <locale.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/QtFileDialogs.h"
#include "platform/QtTranslations.h"
#include "support/Command.h"
#include "support/TestMain.h"

namespace tarn {
namespace {

// The locale the run starts under: C, or the one a parent run asks for.
constexpr const char* kLocaleVariable = "TARN_TEST_SYSTEM_LOCALE";

const testing::AtStart kEnglishSystem([] {
  const QByteArray wanted = qEnvironmentVariableIsSet(kLocaleVariable) ? qgetenv(kLocaleVariable) : "C";
  qputenv("LC_ALL", wanted);
  qputenv("LANG", wanted);
  qunsetenv("LANGUAGE");
});

QString Plain(QString text) { return text.remove(QLatin1Char('&')); }

// What the program's save box shows as it opens: its accept and cancel
// buttons, the labels of its name field and of its folder choice.
struct SaveBoxTexts {
  QString accept, cancel, fileName, lookIn;
};

SaveBoxTexts OpenSaveBox() {
  SaveBoxTexts texts;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    auto* row = box->findChild<QDialogButtonBox*>();
    ASSERT_NE(row, nullptr);
    texts.accept = Plain(row->button(QDialogButtonBox::Save) != nullptr ? row->button(QDialogButtonBox::Save)->text()
                                                                        : row->buttons().value(0)->text());
    texts.cancel = Plain(row->button(QDialogButtonBox::Cancel)->text());
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("fileNameLabel"))) texts.fileName = Plain(label->text());
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("lookInLabel"))) texts.lookIn = Plain(label->text());
    box->reject();
  });
  QtFileDialogs dialogs;
  EXPECT_FALSE(dialogs.saveFile(QStringLiteral("Enregistrer sous"), QString(), QStringLiteral("PDF (*.pdf)|*.pdf"), true));
  return texts;
}

TEST(QtTranslationsTest, UnderAnEnglishSystemTheStandardButtonsAndTheSaveBoxAreFrench) {
  const QByteArray wanted = qEnvironmentVariableIsSet(kLocaleVariable) ? qgetenv(kLocaleVariable) : "C";
  ASSERT_EQ(qgetenv("LC_ALL"), wanted);
  ASSERT_NE(QLocale::system().language(), QLocale::French) << "started under " << wanted.constData();

  // The box of "Réessayer / Ignorer / Abandonner", as QtMessages shows it.
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Erreur"), QStringLiteral("x"),
                  QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore);
  EXPECT_EQ(Plain(box.button(QMessageBox::Retry)->text()), QStringLiteral("Réessayer"));
  EXPECT_EQ(Plain(box.button(QMessageBox::Ignore)->text()), QStringLiteral("Ignorer"));
  EXPECT_EQ(Plain(box.button(QMessageBox::Abort)->text()), QStringLiteral("Abandonner"));
  QDialogButtonBox buttons(QDialogButtonBox::Save | QDialogButtonBox::Cancel | QDialogButtonBox::Yes |
                           QDialogButtonBox::No);
  EXPECT_EQ(Plain(buttons.button(QDialogButtonBox::Save)->text()), QStringLiteral("Enregistrer"));
  EXPECT_EQ(Plain(buttons.button(QDialogButtonBox::Cancel)->text()), QStringLiteral("Annuler"));
  EXPECT_EQ(Plain(buttons.button(QDialogButtonBox::Yes)->text()), QStringLiteral("Oui"));
  EXPECT_EQ(Plain(buttons.button(QDialogButtonBox::No)->text()), QStringLiteral("Non"));

  const SaveBoxTexts save = OpenSaveBox();
  EXPECT_EQ(save.accept, QStringLiteral("Enregistrer"));
  EXPECT_EQ(save.cancel, QStringLiteral("Annuler"));
  EXPECT_EQ(save.fileName, QStringLiteral("Nom de fichier :"));
  EXPECT_EQ(save.lookIn, QStringLiteral("Voir dans :"));
}

// Installed again, the translations still load French: the system's locale
// plays no part in which file is read.
TEST(QtTranslationsTest, TheFrenchFileIsReadWhateverTheLocale) {
  EXPECT_TRUE(InstallQtTranslations(*QCoreApplication::instance()));
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Retry"), QStringLiteral("Réessayer"));
}

// The same cases under C.UTF-8 and en_US.UTF-8, where the machine has
// them: this program again, in a child started under each.
TEST(QtTranslationsTest, UnderTheOtherEnglishLocalesToo) {
  if (qEnvironmentVariableIsSet(kLocaleVariable)) return;  // the child itself
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
  for (const char* name : {"C.UTF-8", "en_US.UTF-8"}) {
    locale_t installed = ::newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr));
    if (installed == static_cast<locale_t>(nullptr)) {
      std::fprintf(stderr, "%s is not installed here: not tried\n", name);
      continue;
    }
    ::freelocale(installed);
    const testing::CommandResult r =
        testing::RunCommand(std::string(kLocaleVariable) + "=" + name + " " + testing::Quoted(self) +
                            " --gtest_filter='QtTranslationsTest.UnderAnEnglish*:QtTranslationsTest.TheFrench*'");
    EXPECT_EQ(testing::ExitCode(r.status), 0) << name << "\n" << r.output;
    EXPECT_NE(r.output.find("[  PASSED  ] 2 tests"), std::string::npos) << name << "\n" << r.output;
  }
}

}  // namespace
}  // namespace tarn
