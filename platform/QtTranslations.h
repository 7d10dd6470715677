#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QCoreApplication;
class QTranslator;

// The folders searched for Qt's own translations, in order: a "translations" folder beside the
// program (a portable folder carries its own), then Qt's.
QStringList qtTranslationFolders(const QString& exeDir);

// Qt's own texts (standard buttons, edit menus, file dialogs) in Brazilian Portuguese, whatever
// the system's language: the program speaks nothing else. Call before any widget is made. The
// first of `folders` holding the file wins; without one Qt stays in English and the program
// starts all the same. Gives the translator installed (owned by `app`), or null.
QTranslator* installQtTranslations(QCoreApplication& app, const QStringList& folders);
// The same from qtTranslationFolders() of the running program's folder.
QTranslator* installQtTranslations(QCoreApplication& app);
// For a command: the same translations, looked for (in the folders `folders` gives) and read
// only when Qt first translates one of its texts (a parser error, a file error). Gives the
// translator installed (owned by `app`), which translates nothing when no file was found.
QTranslator* installQtTranslationsOnDemand(QCoreApplication& app, std::function<QStringList()> folders);
// The same from qtTranslationFolders() of the running program's folder.
QTranslator* installQtTranslationsOnDemand(QCoreApplication& app);
