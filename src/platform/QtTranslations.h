#pragma once
// Qt's own texts (the file and folder boxes, the overwrite question, the
// standard buttons) in the language of the system's locale.

#include <QLocale>

class QCoreApplication;

namespace tarn {

// Installs Qt's translations (qtbase_<language>.qm from Qt's translations
// folder) for `locale` in `app`. False, and Qt stays in English, when there is
// none for that locale (an English locale, or the translations not installed).
bool InstallQtTranslations(QCoreApplication& app, const QLocale& locale = QLocale::system());

}  // namespace tarn
