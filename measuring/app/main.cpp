// The program: the application title "ca", the main window, the message loop until the
// main window closes. --program-folder DIR names the folder of the settings files; by
// default it is the executable's folder.

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>

#include "instrument/driver_catalog.h"
#include "measuring/ui/rondavo_form.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/qt_translations.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("ca");
    QApplication::setApplicationDisplayName("ca");
    InstallQtChineseTranslation(app);

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption programFolder(
        "program-folder", "Folder of SVYPARAMS.TXT, instParam.txt and INSTLIB.TXT.", "DIR");
    parser.addOption(programFolder);
    parser.process(app);
    const QString folder = parser.isSet(programFolder) ? QDir(parser.value(programFolder)).absolutePath()
                                                       : QCoreApplication::applicationDirPath();
    QDir().mkpath(folder);

    rondavo::TRondavoServices services;
    services.catalog = InstrumentDriverCatalog();
    std::unique_ptr<rondavo::TrondavoForm> rondavoForm =
        rondavo::TrondavoForm::Create(ToStdString(folder), std::move(services));
    rondavoForm->show();
    return app.exec();
}
