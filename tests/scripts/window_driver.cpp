// Drives an installed program from outside, for the installed-program test: preloaded into it
// (LD_PRELOAD), it answers every message box, printing it, presses "Consultar SAT" once the
// main window is up, prints what the home page then shows, and ends the program normally, so
// the parameters are written back as at any end.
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
