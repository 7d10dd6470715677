#include "QtTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QStringList qtTranslationFolders(const QString& exeDir)
{
    return {QDir(exeDir).filePath(QStringLiteral("translations")), QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
}

QTranslator* installQtTranslations(QCoreApplication& app, const QStringList& folders)
{
    // qtbase's file itself: qt_pt_BR only names it and the other modules' files, which the
    // program does not use. The locale is not made the default: the program's own figures and
    // dates keep their formats.
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    auto* translator = new QTranslator(&app);
    for (const QString& folder : folders) {
        if (translator->load(brazil, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator);
            return translator;
        }
    }
    delete translator;
    return nullptr;
}

QTranslator* installQtTranslations(QCoreApplication& app)
{
    return installQtTranslations(app, qtTranslationFolders(QCoreApplication::applicationDirPath()));
}
