#include "CommandTable.h"

#include <algorithm>

namespace {

// Where an option's help starts: the 27th character, further on when a command's own options
// are too long to leave three spaces before it.
constexpr int kHelpColumn = 26;

// "-o, --saida ARQUIVO": the value's name after each long name.
QString shownNames(const CommandOption& option)
{
    QStringList shown;
    for (const QString& name : option.names) {
        if (name.size() == 1)
            shown << QLatin1Char('-') + name;
        else if (option.valueName.isEmpty())
            shown << QStringLiteral("--") + name;
        else
            shown << QStringLiteral("--") + name + QLatin1Char(' ') + option.valueName;
    }
    return QStringLiteral("  ") + shown.join(QStringLiteral(", "));
}

// The options' lines, their help from `column` on; names that reach the column stand on a line of
// their own.
QString optionLines(const QList<CommandOption>& options, int column)
{
    QString text;
    for (const CommandOption& option : options) {
        QString names = shownNames(option);
        if (names.size() + 2 > column) {
            text += names + QLatin1Char('\n');
            names.clear();
        }
        for (const QString& line : option.help) {
            text += names.leftJustified(column) + line + QLatin1Char('\n');
            names.clear();
        }
    }
    return text;
}

} // namespace

QString commandHelp(const Command& command)
{
    int column = kHelpColumn;
    for (const CommandOption& option : command.options)
        column = std::max(column, int(shownNames(option).size()) + 3);
    QString text = QStringLiteral("Uso: brevant %1 %2\n").arg(command.name, command.usage) + command.summary
                   + optionLines(command.options, column) + command.outcome + QLatin1Char('\n');
    if (command.needsCode)
        text += optionLines({kCodigoArquivo}, kHelpColumn) + kCodigoNote;
    return text + QStringLiteral("Opções comuns:\n") + optionLines(kCommonOptions, kHelpColumn);
}

QString programHelp()
{
    QStringList names;
    for (const Command& command : commandTable())
        names << command.name;
    return QStringLiteral("Uso: brevant [COMANDO [opções]]\n"
                          "Sem comando, abre a janela. Comandos: %1.\n"
                          "brevant COMANDO --help mostra as opções de cada um.\n")
        .arg(names.join(QStringLiteral(", ")));
}
