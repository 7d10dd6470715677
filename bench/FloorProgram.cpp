// The platform's floor for start-up: a Qt Widgets program that opens one window of the main
// window's size, built with the program's flags, with the same first-paint probe. With the
// argument "text" the window shows one line of text, so its first paint loads the fonts, as any
// window with text must.
#include "widgets/FirstPaintProbe.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstring>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    installFirstPaintProbe();
    QWidget window;
    window.resize(684, 465);
    if (argc > 1 && std::strcmp(argv[1], "text") == 0)
        (new QLabel(QStringLiteral("Programa de Ativação"), &window))->move(10, 10);
    window.show();
    return QApplication::exec();
}
