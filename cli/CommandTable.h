#pragma once

#include "cli/MonitoringCheck.h"

#include <QList>
#include <QString>
#include <QStringList>

class Invocation;

// One option as the parser takes it and as the help shows it.
struct CommandOption {
    QStringList names; // "o", "saida": one letter is shown as "-o", a longer name as "--saida"
    QString valueName; // shown after each long name; empty for a switch
    QStringList help;  // its lines in the help
};

// One command: all its help says, and what runs.
struct Command {
    QString name{};
    QString brief{};                // its line in the program's help
    QString usage{};                // the usage line after "Uso: brevant NAME "
    QString summary{};              // the lines between the usage line and the options
    QList<CommandOption> options{}; // its own, beside the common ones
    QString outcome{};              // the lines after the options: what the exit codes say
    bool needsCode = false;         // reads the activation code (and takes --codigo-arquivo)
    bool takesArgument = false;     // `run` reads a positional argument; the others are refused one
    bool monitoringLine = false;    // a failure is the monitoring line UNKNOWN, not a message on stderr
    bool changesDevice = false;     // asks "[s/N]" on a terminal; without one acts only with --sim
    bool longCall = false;          // its call may take minutes: a waiting note on a terminal
    int (*run)(Invocation&) = nullptr; // reads its arguments, opens the device, does the work
};

// The commands in the order the help names them.
const QList<Command>& commandTable();
// The command of that name, or null.
const Command* findCommand(const QString& name);

// Options every command takes; --espera is the command line's own, the others the window's too.
extern const CommandOption kWait;
extern const QList<CommandOption> kCommonOptions;
// Taken by the commands that need the activation code, with the note on where the code comes from.
extern const CommandOption kCodeFile;
extern const QString kCodeNote;

// Taken by the commands that change the device: act without asking.
extern const CommandOption kYes;
extern const QString kYesNote;

// The commands' own options, as their bodies read them.
extern const CommandOption kJson;
extern const CommandOption kSuperlog;
extern const CommandOption kLogOutputFile;
extern const CommandOption kCfe;
extern const CommandOption kMetricsOutputFile;
extern const CommandOption kJsonAnswer;
extern const CommandOption kJsonCheck;
extern const CommandOption kEmergency;
extern const CommandOption kNewCodeFile;
extern const CommandOption kCnpj;
extern const CommandOption kCnpjSh;
extern const CommandOption kIe;
extern const CommandOption kSignature;
extern const CommandOption kSignatureFile;
extern const CommandOption kTestCfe;
extern const CommandOption kUf;
extern const CommandOption kInterfaceType;
extern const CommandOption kLanType;
extern const CommandOption kProxy;
extern const CommandOption kProxyPassword;
extern const CommandOption kProxyPasswordFile;
extern const CommandOption kShowDocument;
inline const char kNewCodeVariable[] = "BREVANT_NOVO_CODIGO";
inline const char kProxyPasswordVariable[] = "BREVANT_SENHA_PROXY";
extern const CommandOption kJsonMetrics;
// verificar's limits: each option sets one of CheckLimits' values.
struct LimitOption {
    CommandOption option;
    double CheckLimits::*value;
};
extern const QList<LimitOption> kLimitOptions;

// The help printed from the table: a command's (`brevant COMANDO --help`), and the program's
// (`brevant --help`, `brevant ajuda`): the window's options and the list of commands.
QString commandHelp(const Command& command);
QString programHelp();

// The word that asks for help in place of a command: `brevant ajuda [COMANDO]`.
extern const QString kHelpWord;
// The command (or kAjuda) a mistyped word most likely meant, or nothing when none is close: the
// only one it begins, else the nearest by letters typed wrong, missing, extra or swapped.
QString closestCommand(const QString& word);
