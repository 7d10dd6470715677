// Drives an installed program from outside, for the installed-program test: preloaded into it
// (LD_PRELOAD), it answers every message box, printing it, presses "Consultar SAT" once the
// main window is up, prints what the home page then shows (and a confirmation's buttons), and
// ends the program normally, so the parameters are written back as at any end.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

void say(const QString& what)
{
    std::printf("%s\n", what.toUtf8().constData());
    std::fflush(stdout);
}

QString textOf(QWidget* window, const char* name)
{
    auto* label = window->findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("(sem %1)").arg(QLatin1String(name));
}

QString buttonTexts(QMessageBox* box)
{
    QStringList texts;
    for (QAbstractButton* button : box->buttons())
        texts << button->text();
    return texts.join(QStringLiteral(" | "));
}

void tick()
{
    static bool busy = false;
    static int ticks = 0;
    if (++ticks > 300) { // 30 s: the program hangs
        say(QStringLiteral("tempo esgotado"));
        std::_Exit(3);
    }
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        say(QStringLiteral("caixa: %1: %2").arg(box->windowTitle(), box->text()));
        say(QStringLiteral("botões: ") + buttonTexts(box));
        box->done(QMessageBox::Ok);
        return;
    }
    if (busy)
        return;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() != QLatin1String("TFAtivacao") || !window->isVisible())
            continue;
        auto* button = window->findChild<QPushButton*>(QStringLiteral("BitBtn6"));
        if (!button)
            continue;
        busy = true;
        say(QStringLiteral("título: ") + window->windowTitle());
        // A confirmation's buttons as the program's boxes get them: Qt's texts, in the
        // translation the program loaded.
        QMessageBox confirmation(QMessageBox::Question, QString(), QString(), QMessageBox::Ok | QMessageBox::Cancel);
        say(QStringLiteral("confirmação: ") + buttonTexts(&confirmation));
        button->click(); // returns when the call and its reaction are done
        say(QStringLiteral("operante: ") + textOf(window, "lbloperante"));
        say(QStringLiteral("biblioteca: ") + textOf(window, "lblVersaoDLL"));
        QCoreApplication::quit();
        return;
    }
}

void start()
{
    // The program first reads its options with a plain core application; only the window's
    // application is driven.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, &tick);
    timer->start(100);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(start)
