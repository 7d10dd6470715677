// Takes the guide's pictures from the real program: preloaded into it (LD_PRELOAD) by
// scripts/guia.sh, it opens the pages one after the other by pressing their side-bar buttons,
// grabs the window into OUT_DIR/NAME.png, and ends the program normally.
//
//   BREVANT_GUIA_SAIDA=OUT_DIR
//   BREVANT_GUIA_FOTOS="NAME:OBJECT NAME:OBJECT ..."   (in order)
//   BREVANT_GUIA_CODIGO=CODE                           (typed into the activation code prompt)
//
// OBJECT is a side-bar button of the main window, or the object name of a dialog: its picture is
// taken when it next shows, filled in, just before it is confirmed.
//
// A message box is unexpected on the simulated device: it is printed and answered, and the
// program then ends with exit code 4, so the script fails rather than ship a wrong picture.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

struct Picture {
    QString name;
    QString object;
};

struct Driver {
    QString outDir;
    QString code;
    QList<Picture> pictures;
    qsizetype next = 0;    // the next picture to take
    QString pendingWindow; // the window's picture, taken once the page has been laid out
    QString pendingDialog; // dialog object name -> picture name
    QString pendingDialogPicture;
    bool clicking = false;
    bool sawBox = false;
    int ticks = 0;
};

Driver* driver = nullptr;

void say(const QString& what)
{
    std::printf("%s\n", what.toUtf8().constData());
    std::fflush(stdout);
}

[[noreturn]] void fail(const QString& why, int code)
{
    say(QStringLiteral("guia: ") + why);
    std::_Exit(code);
}

QWidget* mainWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QLatin1String("TFAtivacao") && window->isVisible())
            return window;
    return nullptr;
}

void save(QWidget* widget, const QString& name)
{
    const QString file = QDir(driver->outDir).filePath(name + QStringLiteral(".png"));
    if (!widget->grab().save(file, "PNG"))
        fail(QStringLiteral("não foi possível gravar ") + file, 5);
    say(QStringLiteral("foto: %1 (%2 x %3)").arg(file).arg(widget->width()).arg(widget->height()));
}

// A modal window over the main one: the code prompt is filled in, photographed when asked and
// confirmed; a message box is printed and answered.
bool answerModal()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        return false;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        driver->sawBox = true;
        say(QStringLiteral("caixa: %1: %2").arg(box->windowTitle(), box->text()));
        box->done(QMessageBox::Ok);
        return true;
    }
    if (modal->objectName() == QLatin1String("TFValida")) {
        auto* edit = modal->findChild<QLineEdit*>(QStringLiteral("EdtCodigo"));
        auto* confirm = modal->findChild<QPushButton*>(QStringLiteral("BtnTrocarCod"));
        if (!edit || !confirm)
            fail(QStringLiteral("a janela do código não tem EdtCodigo ou BtnTrocarCod"), 6);
        edit->setText(driver->code);
        if (driver->pendingDialog == modal->objectName()) {
            save(modal, driver->pendingDialogPicture);
            driver->pendingDialog.clear();
        }
        confirm->click();
        return true;
    }
    fail(QStringLiteral("janela inesperada: ") + modal->objectName(), 6);
}

void tick()
{
    if (++driver->ticks > 1800) // three minutes, enough for the 32-bit program under an emulator
        fail(QStringLiteral("tempo esgotado"), 3);
    if (answerModal() || driver->clicking)
        return;
    QWidget* window = mainWindow();
    if (!window)
        return;
    if (!driver->pendingWindow.isEmpty()) {
        save(window, driver->pendingWindow);
        driver->pendingWindow.clear();
    }
    if (driver->next == driver->pictures.size()) {
        if (!driver->pendingDialog.isEmpty())
            fail(QStringLiteral("a janela %1 não apareceu").arg(driver->pendingDialog), 6);
        if (driver->sawBox)
            fail(QStringLiteral("o programa mostrou uma mensagem"), 4);
        QCoreApplication::quit();
        return;
    }
    const Picture picture = driver->pictures.at(driver->next++);
    if (auto* button = window->findChild<QPushButton*>(picture.object)) {
        driver->clicking = true;
        // Pressed from the event loop, not from this slot: Qt fires no timer again while its
        // slot runs, and the prompt the button may show needs this timer to be answered.
        QMetaObject::invokeMethod(
            button,
            [button, name = picture.name] {
                button->click(); // returns once the page's operation, if any, is done
                driver->clicking = false;
                driver->pendingWindow = name;
            },
            Qt::QueuedConnection);
        return;
    }
    if (picture.object.startsWith(QLatin1String("TF"))) {
        driver->pendingDialog = picture.object;
        driver->pendingDialogPicture = picture.name;
        return;
    }
    fail(QStringLiteral("o botão %1 não existe").arg(picture.object), 6);
}

void start()
{
    // The program first reads its options with a plain core application; only the window's
    // application is driven.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    driver = new Driver;
    driver->outDir = qEnvironmentVariable("BREVANT_GUIA_SAIDA");
    driver->code = qEnvironmentVariable("BREVANT_GUIA_CODIGO");
    for (const QString& item : qEnvironmentVariable("BREVANT_GUIA_FOTOS").split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const qsizetype colon = item.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            fail(QStringLiteral("foto mal escrita: ") + item, 2);
        driver->pictures.append({item.left(colon), item.mid(colon + 1)});
    }
    if (driver->outDir.isEmpty() || driver->pictures.isEmpty())
        fail(QStringLiteral("BREVANT_GUIA_SAIDA e BREVANT_GUIA_FOTOS são necessárias"), 2);
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, &tick);
    timer->start(100);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(start)
