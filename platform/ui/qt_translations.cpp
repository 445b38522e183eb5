/*
 * Loads Qt's own Simplified Chinese translation from the toolkit's translations folder into the
 * application.
 */
#include "platform/ui/qt_translations.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

QString QtChineseTranslationFile()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_zh_CN.qm";
}

bool InstallQtChineseTranslation(QCoreApplication& app)
{
    const QString file = QtChineseTranslationFile();
    if (!QFileInfo::exists(file))
        return false;
    // Parented to the application so that it lives as long as the application; deleted here when
    // loading or installing fails.
    auto* translator = new QTranslator(&app);
    if (!translator->load(file) || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}
