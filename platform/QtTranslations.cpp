#include "platform/QtTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <mutex>
#include <utility>

namespace {

// The first of `folders` holding qtbase's Portuguese file, loaded into `translator`.
bool loadFirst(QTranslator& translator, const QStringList& folders)
{
    // qtbase's file itself: qt_pt_BR only names it and the other modules' files, which the
    // program does not use.
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    for (const QString& folder : folders)
        if (translator.load(brazil, QStringLiteral("qtbase"), QStringLiteral("_"), folder))
            return true;
    return false;
}

// Reads the file the first time Qt has one of its texts to translate. A command that shows none
// of them (no parser error, no file error) never looks for it: the search and the read are a
// measurable part of a command's whole run.
class OnDemandTranslator final : public QTranslator {
public:
    OnDemandTranslator(std::function<QStringList()> folders, QObject* parent)
        : QTranslator(parent), folders_(std::move(folders))
    {
    }

    QString translate(const char* context, const char* sourceText, const char* disambiguation, int n) const override
    {
        // Qt may translate from any thread; the file is read once.
        std::call_once(loaded_, [this] { found_ = loadFirst(file_, folders_()); });
        return found_ ? file_.translate(context, sourceText, disambiguation, n) : QString();
    }
    // Never empty before it has looked: Qt asks only translators that may hold something.
    bool isEmpty() const override { return false; }

private:
    const std::function<QStringList()> folders_;
    mutable std::once_flag loaded_;
    mutable QTranslator file_;
    mutable bool found_ = false;
};

} // namespace

QStringList qtTranslationFolders(const QString& exeDir)
{
    return {QDir(exeDir).filePath(QStringLiteral("translations")), QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
}

QTranslator* installQtTranslations(QCoreApplication& app, const QStringList& folders)
{
    // The locale is not made the default: the program's own figures and dates keep their formats.
    auto* translator = new QTranslator(&app);
    if (loadFirst(*translator, folders)) {
        QCoreApplication::installTranslator(translator);
        return translator;
    }
    delete translator;
    return nullptr;
}

QTranslator* installQtTranslations(QCoreApplication& app)
{
    return installQtTranslations(app, qtTranslationFolders(QCoreApplication::applicationDirPath()));
}

QTranslator* installQtTranslationsOnDemand(QCoreApplication& app, std::function<QStringList()> folders)
{
    auto* translator = new OnDemandTranslator(std::move(folders), &app);
    QCoreApplication::installTranslator(translator);
    return translator;
}

QTranslator* installQtTranslationsOnDemand(QCoreApplication& app)
{
    return installQtTranslationsOnDemand(app, [] { return qtTranslationFolders(QCoreApplication::applicationDirPath()); });
}
