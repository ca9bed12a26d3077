#pragma once

#include <QString>
#include <QStringList>

// The program's command line: pelwick [options] [FILE...].
namespace CommandLine {

struct Options
{
    enum class Action { Run, Print, Fail };
    Action action = Action::Run;
    // The text to print: to standard output for Print, to standard error for Fail.
    QString output;
    // The files to open, as absolute paths, in the order given.
    QStringList files;
    // A frame of its own rather than handing the files to the running program.
    bool newWindow = false;
    // The X display given with -display, "" for the environment's.
    QString display;
};

// Reads `arguments` (the program's name first). Relative file names are taken from
// `startFolder`, the folder the command was started in. On Windows "/?" asks for the help.
Options Parse(const QStringList &arguments, const QString &startFolder);

// The exit code of a program that ends after printing `options.output`.
int ExitCode(const Options &options);

// The program's arguments as the system gave them, a name that is not valid UTF-8 included.
QStringList Arguments(int argc, char *argv[]);

} // namespace CommandLine
