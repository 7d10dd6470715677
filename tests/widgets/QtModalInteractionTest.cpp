#include "widgets/QtModalInteraction.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// The real Qt boxes, looked at while they are open: an answer that looks like markup is shown
// letter for letter, with OK alone and no icon for a plain box.
TEST(QtBoxes, DeviceTextIsShownAsPlainText)
{
    const QString answer = QStringLiteral("08000: <b>SAT</b> em opera&ccedil;&atilde;o");
    struct Case {
        bool confirm;
    };
    for (const Case c : {Case{false}, Case{true}}) {
        SCOPED_TRACE(c.confirm ? "confirmation" : "message");
        QtModalInteraction ui;
        QString seenText;
        Qt::TextFormat seenFormat = Qt::AutoText;
        QMessageBox::Icon seenIcon = QMessageBox::Warning;
        QMessageBox::StandardButtons seenButtons;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seenText = box->text();
            seenFormat = box->textFormat();
            seenIcon = box->icon();
            seenButtons = box->standardButtons();
            box->button(QMessageBox::Ok)->click();
        });
        if (c.confirm)
            EXPECT_TRUE(ui.confirm(QStringLiteral("Título"), answer, ModalInteraction::Icon::None));
        else
            ui.message(QStringLiteral("Título"), answer, ModalInteraction::Icon::None);
        EXPECT_EQ(seenText, answer);
        EXPECT_EQ(seenFormat, Qt::PlainText);
        EXPECT_EQ(seenIcon, QMessageBox::NoIcon);
        EXPECT_EQ(seenButtons, c.confirm ? (QMessageBox::Ok | QMessageBox::Cancel) : QMessageBox::Ok);
    }
}

// Catches what the desktop is asked to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

// The shell's "open" of a file the program names (the guide, CFe.xml): the desktop gets the
// file's URL by its full path, a relative name included; an address goes as it is.
TEST(QtOpen, AFileGoesToTheDesktopAsItsFileUrl)
{
    QTemporaryDir dir;
    const QString guide = dir.filePath(QStringLiteral("guia/index.html"));
    QDir().mkpath(dir.filePath(QStringLiteral("guia")));
    QFile file(guide);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    QtModalInteraction ui;
    ui.openUrl(nullptr, guide);
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());
    ui.openUrl(nullptr, QStringLiteral("guia/index.html"));
    QDir::setCurrent(before);
    ui.openUrl(nullptr, QStringLiteral("https://example.org/x"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));

    const QList<QUrl> expected{QUrl::fromLocalFile(guide), QUrl::fromLocalFile(guide),
                               QUrl(QStringLiteral("https://example.org/x"))};
    EXPECT_EQ(catcher.urls, expected);
}

} // namespace

#include "QtModalInteractionTest.moc"
