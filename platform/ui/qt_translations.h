#pragma once

#include <QString>

class QCoreApplication;

// The toolkit's own texts (standard buttons, file dialogs) in Chinese, whatever the machine's
// locale: every caption of the program is Chinese. Returns false when the translation file is
// not installed (the package qt6-translations-l10n); the program then runs with English buttons.
bool InstallQtChineseTranslation(QCoreApplication& app);

// Where that file is looked for: the toolkit's translations folder.
QString QtChineseTranslationFile();
