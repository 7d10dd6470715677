#pragma once

#include <QString>
#include <QStringList>

class QCommandLineParser;

// The options every front end takes: which device library to use, --help and --version.
struct StartOptions {
    QString library;        // --biblioteca / --library: the maker's library by its own path
    bool simulated = false; // --simulado: the simulated device shipped with the program
};

// Adds --biblioteca CAMINHO (also --library), --simulado, --help and --version. A front end
// adds its own options to the same parser before parsing.
void addStartOptions(QCommandLineParser& parser);

// What parsing decided: go on, or print `text` and end with `exitCode`.
struct StartParse {
    bool proceed = true;
    int exitCode = 0;
    QString text;          // help, version, or the error followed by the usage
    bool toStdErr = false; // errors go to standard error, help and version to standard output
};

// Parses `arguments` (the first is the program). --help and --version end with 0; an unknown
// option, a missing value or conflicting options end with 2 and the usage. Needs only a
// QCoreApplication, so it runs before any display is opened.
StartParse parseStartOptions(QCommandLineParser& parser, const QStringList& arguments, const QString& programName);

// The options read back from a parser that parsed successfully.
StartOptions readStartOptions(const QCommandLineParser& parser);

// Prints a StartParse's text where it belongs.
void printStartParse(const StartParse& parse);
