/*
 * Builds the help texts and guesses which command a mistyped word meant. commandHelp() and
 * programHelp() both lay out their options with optionLines(), which writes the names, pads them
 * to a column and puts the help from there on. The command names, texts and flags come from
 * commandTable(), so a command added there appears in the program's help and among the guesses of
 * closestCommand() without a change here.
 */
#include "cli/CommandTable.h"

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
        // At least two spaces must part the names from the help. "  --codigo-arquivo ARQUIVO" has
        // 26 - 2 = 24 characters before column 26 and just fits; the 41 of "--biblioteca" with
        // "--library" do not and get their own line.
        if (names.size() + 2 > column) {
            text += names + QLatin1Char('\n');
            names.clear();
        }
        // The names are cleared after the first line, so further help lines are padded with blanks
        // to the same column.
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
    // The longest names of the command's own options set the column. For trocar-codigo, "
    // --novo-codigo-arquivo ARQUIVO" has 31 characters, so the column is 31 + 3 = 34, and none of
    // these options needs a line of its own.
    int column = kHelpColumn;
    for (const CommandOption& option : command.options)
        column = std::max(column, int(shownNames(option).size()) + 3);
    QString text = QStringLiteral("Uso: brevant %1 %2\n").arg(command.name, command.usage) + command.summary
                   + optionLines(command.options, column) + command.outcome + QLatin1Char('\n');
    // The shared options keep kHelpColumn even when the command's own options were moved further
    // right.
    if (command.needsCode)
        text += optionLines({kCodeFile}, kHelpColumn) + kCodeNote;
    if (command.changesDevice)
        text += optionLines({kYes}, kHelpColumn) + kYesNote;
    return text + QStringLiteral("Opções comuns:\n") + optionLines(kCommonOptions, kHelpColumn);
}

// Not an entry of commandTable(): parseWindowArguments() tests for it and closestCommand() adds it
// to the names.
const QString kHelpWord = QStringLiteral("ajuda");

namespace {

// Letters typed wrong, missing or extra, and two neighbours swapped, each count one.
int typingDistance(const QString& a, const QString& b)
{
    const qsizetype n = a.size(), m = b.size();
    // d[i][j] is the distance between the first i letters of a and the first j of b. Row and
    // column 0 stand for an empty word, reached by dropping or adding every letter.
    QList<QList<int>> d(n + 1, QList<int>(m + 1));
    for (qsizetype i = 0; i <= n; ++i)
        d[i][0] = int(i);
    for (qsizetype j = 0; j <= m; ++j)
        d[0][j] = int(j);
    for (qsizetype i = 1; i <= n; ++i)
        for (qsizetype j = 1; j <= m; ++j) {
            const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // A swap of neighbours costs one, not two changed letters: "lgos" is at distance 1
            // from "logs".
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[n][m];
}

} // namespace

QString programHelp()
{
    // The window's parser is not given --espera, so its help leaves that option out.
    QList<CommandOption> windowOptions;
    for (const CommandOption& option : kCommonOptions)
        if (option.names != kWait.names)
            windowOptions << option;
    QString commandLines;
    for (const Command& command : commandTable())
        commandLines += (QStringLiteral("  ") + command.name).leftJustified(kHelpColumn) + command.brief + QLatin1Char('\n');
    return QStringLiteral("Uso: brevant [opções]\n"
                          "     brevant COMANDO [opções]\n"
                          "Sem comando, abre a janela. Um comando trabalha sem janela: num terminal, por SSH ou para um\n"
                          "sistema de monitoramento.\n"
                          "\n"
                          "Opções:\n")
           + optionLines(windowOptions, kHelpColumn) + QStringLiteral("\nComandos:\n") + commandLines
           + QStringLiteral("\nbrevant COMANDO --help (ou brevant %1 COMANDO) mostra as opções de cada comando.\n").arg(kHelpWord);
}

QString closestCommand(const QString& word)
{
    const QString typed = word.toCaseFolded();
    QStringList names;
    for (const Command& command : commandTable())
        names << command.name;
    names << kHelpWord;

    // A beginning that fits one name settles it: "ativ" gives "ativar". "sess" begins both
    // "sessao" and "sessao-fiscal", so the distance decides, and "sessao" at 2 is the answer.
    if (typed.size() >= 2) {
        QStringList begun;
        for (const QString& name : names)
            if (name.startsWith(typed))
                begun << name;
        if (begun.size() == 1)
            return begun.first();
    }
    QString closest;
    // One more than the largest distance accepted, so an empty result means no name was near. On a
    // tie the earlier name stays, because a later one must be strictly closer.
    int best = 3;
    for (const QString& name : names) {
        const int distance = typingDistance(typed, name);
        // Short names allow one slip: two would make "logs" of almost any four letters.
        if (distance <= (name.size() <= 4 ? 1 : 2) && distance < best) {
            best = distance;
            closest = name;
        }
    }
    return closest;
}
