#pragma once

#include "satlib/StartOptions.h"

#include <QStringList>

class QCommandLineParser;

// The program without a window: `brevant COMANDO [opções]`, for SSH sessions and monitoring
// systems. No display is needed: only Qt Core runs.
bool isCommandLine(int argc, char* argv[]);
// Runs the command and gives the exit code.
int runCommandLine(int argc, char* argv[]);

// The window's command line, when it names no command (`arguments` start with the program): the
// start options; --help, -h and `brevant ajuda` give the program's help, `brevant ajuda COMANDO`
// a command's; a stray word is refused with the command it most likely meant.
StartParse parseWindowArguments(QCommandLineParser& parser, const QStringList& arguments);
