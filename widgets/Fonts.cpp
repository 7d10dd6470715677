#include "widgets/Fonts.h"

#include <QStringList>

namespace {

void registerSubstitutes()
{
    // The static's initialiser runs once per process, on the first font request.
    // insertSubstitutions appends to the list Qt already holds, so running it on every call would
    // repeat the same families.
    static const bool done = [] {
        QFont::insertSubstitutions(QStringLiteral("Tahoma"),
                                   {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                                    QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
        QFont::insertSubstitutions(QStringLiteral("Lucida Console"),
                                   {QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono"),
                                    QStringLiteral("Monospace")});
        return true;
    }();
    (void)done;
}

} // namespace

QFont tahomaFont(int pixelSize, bool bold)
{
    registerSubstitutes();
    QFont font(QStringLiteral("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QFont lucidaConsoleFont(int pixelSize)
{
    registerSubstitutes();
    QFont font(QStringLiteral("Lucida Console"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(pixelSize);
    return font;
}
