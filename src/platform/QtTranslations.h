#pragma once
// Qt's own texts (the file and folder boxes, the overwrite question, the
// standard buttons "Réessayer / Ignorer / Abandonner") in the panel's
// language, French, whatever the system's locale: the panel's own texts are
// French under C or en_US too, and Qt's inside its boxes must not be English.

class QCoreApplication;

namespace tarn {

// Installs Qt's French translations (qtbase_fr.qm from Qt's translations
// folder, Debian's qt6-translations-l10n) in `app`. PanelApplication does it
// as it starts, for every program that shows a window. False, and Qt stays
// in English, when the translations are not installed.
bool InstallQtTranslations(QCoreApplication& app);

}  // namespace tarn
