/*
 * Turns the program's arguments into an Options value that says whether to run, print a text or
 * fail; it neither prints nor exits itself. Arguments gathers the list, Parse reads it, and
 * ExitCode turns the result into a process status. Parse settles errors, help and version in that
 * order and returns at the first that applies, so the files, window choice and display are filled
 * in only for a run.
 */
#include "app/CommandLine.h"

#include "platform/desktop/FileNames.h"
#include "resources/VersionInfo.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <algorithm>

namespace {

// Qt's own options, which QApplication takes out of the arguments later: they are not unknown.
void addToolkitOptions(QCommandLineParser &parser)
{
    // These consume the word after them: in "-style fusion a.txt" only a.txt is left as a file to
    // open.
    const QStringList withValue {QStringLiteral("platform"), QStringLiteral("platformpluginpath"),
        QStringLiteral("platformtheme"), QStringLiteral("plugin"), QStringLiteral("display"),
        QStringLiteral("geometry"), QStringLiteral("qwindowgeometry"),
        QStringLiteral("qwindowicon"), QStringLiteral("qwindowtitle"), QStringLiteral("style"),
        QStringLiteral("stylesheet"), QStringLiteral("session")};
    // These stand alone, so a word after one of them stays a file name.
    const QStringList flags {QStringLiteral("reverse"), QStringLiteral("widgetcount"),
        QStringLiteral("nograb"), QStringLiteral("dograb"), QStringLiteral("sync")};
    for (const QString &name : withValue) {
        // The third argument, a value name, is what makes the parser expect a value; the text
        // itself is never shown, as the option is hidden.
        QCommandLineOption option(name, QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const QString &name : flags) {
        QCommandLineOption option(name);
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

// The name and version, then who holds the copyright and the license, as GNU programs give them.
QString versionText()
{
    // Name and version come from the application object's properties, so they have to be set
    // before Parse meets the version option.
    return QCoreApplication::applicationName() + QLatin1Char(' ')
        + QCoreApplication::applicationVersion() + QLatin1Char('\n')
        + QStringLiteral(PELWICK_LEGAL_COPYRIGHT "\n")
        + QCoreApplication::translate("CommandLine", "License: %1\n")
              .arg(QStringLiteral("MIT <https://opensource.org/licenses/MIT>"))
        + QCoreApplication::translate("CommandLine",
            "This is free software: you are free to change and redistribute it.\n"
            "There is NO WARRANTY, to the extent permitted by law.\n");
}

} // namespace

CommandLine::Options CommandLine::Parse(const QStringList &arguments, const QString &startFolder)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Tarmicon MDI Text Editor: edits plain-text files, many in one window."));
    // Qt's options are single-dash words ("-style fusion").
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Qt's own help option would offer --help-all, which lists Qt's options this help leaves out.
    QStringList helpNames {QStringLiteral("h"), QStringLiteral("help")};
#ifdef Q_OS_WIN
    // Needed for the "/?" rewritten to "-?" further down; without this name the parser would
    // report an unknown option.
    helpNames << QStringLiteral("?");
#endif
    const QCommandLineOption help(helpNames, QStringLiteral("Displays this help."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption newWindow(QStringLiteral("new-window"),
        QStringLiteral("Open the files in a frame of their own instead of the running editor's."));
    parser.addOption(newWindow);
    addToolkitOptions(parser);
    parser.addPositionalArgument(QStringLiteral("FILE"),
        QStringLiteral("Files to open; a file that does not exist yet opens empty and is "
                       "created when saved."),
        QStringLiteral("[FILE...]"));

    // A copy, because the Windows branch rewrites it. The replacement starts at index 1 to spare
    // the program's name, or at 0 when the list is empty, which keeps the range valid.
    QStringList given = arguments;
#ifdef Q_OS_WIN
    // The Windows way of asking a program for its help.
    std::replace(given.begin() + std::min<qsizetype>(1, given.size()), given.end(),
        QStringLiteral("/?"), QStringLiteral("-?"));
#endif
    Options options;
    // parse() reports errors to the caller, where process() would print and exit by itself. One
    // unknown option fails the whole command, even beside --help.
    if (!parser.parse(given)) {
        options.action = Options::Action::Fail;
        options.output = parser.errorText() + QStringLiteral("\n\n") + parser.helpText();
        return options;
    }
    // Tested before the version, so "--help --version" prints the help alone.
    if (parser.isSet(help)) {
        options.action = Options::Action::Print;
        options.output = parser.helpText();
        return options;
    }
    if (parser.isSet(version)) {
        options.action = Options::Action::Print;
        options.output = versionText();
        return options;
    }
    options.newWindow = parser.isSet(newWindow);
    options.display = parser.value(QStringLiteral("display"));
    // An absolute name ignores the start folder; a relative one is joined to it and cleaned, so
    // "../b.txt" from /work/a becomes /work/b.txt. The file need not exist.
    const QDir start(startFolder);
    const QStringList names = parser.positionalArguments();
    for (const QString &name : names)
        options.files << QDir::toNativeSeparators(QDir::cleanPath(start.absoluteFilePath(name)));
    return options;
}

int CommandLine::ExitCode(const Options &options)
{
    return options.action == Options::Action::Fail ? 2 : 0;
}

QStringList CommandLine::Arguments(int argc, char *argv[])
{
#ifdef Q_OS_WIN
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    // Qt reads the wide-character command line here, which keeps names that argv's code page can't
    // hold. It needs the application object to exist already.
    return QCoreApplication::arguments();
#else
    // Qt's own list has a name that is not UTF-8 as a lookalike of the real one.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << FileNames::fromSystem(QByteArray(argv[i]));
    return arguments;
#endif
}
