// Prototypes of other ways to hold a big text, measured beside the text box the program uses:
// each loads 100 MB of word lines (or one 10 MB line) offscreen, wrapping on, undo off, and
// reports the time until the text is set, drawn and the widget idle, its resident memory, the
// time to go to the end, and the time per typed character at the end and in the middle.
// Every engine runs in a process of its own (this program started again with --engine), so
// each one's memory is its own.
#include "platform/text/TextBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QTextBlock>
#include <QThread>

#ifdef PELWICK_HAVE_QSCINTILLA
#include <Qsci/qsciscintilla.h>
#endif

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {

constexpr qsizetype LinesSize = 100'000'000;
constexpr qsizetype LineSize = 10'000'000;

// Word lines of up to 79 characters and line feeds, about `size` characters; with `oneLine`,
// the words make one line.
QString words(qsizetype size, bool oneLine)
{
    QRandomGenerator random(90210);
    QList<QString> vocabulary;
    for (int i = 0; i < 4096; ++i) {
        QString word;
        for (int length = 2 + random.bounded(9); length > 0; --length)
            word += QChar(u'a' + random.bounded(26));
        vocabulary << word;
    }
    QString text;
    text.reserve(size + 100);
    qsizetype lineStart = 0;
    while (text.size() < size) {
        const QString &word = vocabulary.at(random.bounded(int(vocabulary.size())));
        if (text.size() > lineStart) {
            const bool breakHere = !oneLine && text.size() - lineStart + 1 + word.size() > 79;
            text += breakHere ? u'\n' : u' ';
            if (breakHere)
                lineStart = text.size();
        }
        text += word;
    }
    return text + u'\n';
}

// The same text with `perBlock` lines to a block: the lines inside a block are joined by the
// line separator (U+2028), which Qt lays out as a line break inside the block.
QString joined(const QString &text, int perBlock)
{
    QString result = text;
    int inBlock = 0;
    for (QChar &c : result) {
        if (c == u'\n' && ++inBlock % perBlock != 0)
            c = QChar::LineSeparator;
    }
    return result;
}

long statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

double cpuMs()
{
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Lets the event loop run until the process uses less than 5 ms of CPU time in 100 ms: what a
// widget does in the background (laying out, wrapping) is done then.
void waitUntilIdle()
{
    for (;;) {
        const double before = cpuMs();
        QElapsedTimer slice;
        slice.start();
        while (slice.elapsed() < 100)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (cpuMs() - before < 5)
            return;
    }
}

double msOf(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

// What an engine has to offer the probe.
struct Engine
{
    QWidget *widget;
    std::function<void(const QString &)> setText;
    std::function<void(int)> moveTo; // a position in the text, in characters
    std::function<int()> length;
    std::function<void()> goToEnd;
};

// The typing probe: one key at `position`, shown, `keys` times; "median max" in ms.
QString typing(Engine &engine, int position, int keys)
{
    engine.moveTo(position);
    engine.widget->repaint();
    QCoreApplication::processEvents();
    QList<double> times;
    for (int i = 0; i < keys; ++i) {
        times << msOf([&engine] {
            QTest::keyClick(engine.widget, Qt::Key_Z);
            engine.widget->repaint();
        });
    }
    std::sort(times.begin(), times.end());
    return QStringLiteral("%1 %2").arg(times.at(times.size() / 2), 0, 'f', 2).arg(times.last(), 0, 'f', 2);
}

int probe(Engine &engine, const QString &text, int keys)
{
    QWidget *widget = engine.widget;
    widget->resize(1000, 800);
    widget->show();
    widget->setFocus();
    QCoreApplication::processEvents();
    const double set = msOf([&] { engine.setText(text); });
    const double drawn = set + msOf([widget] {
        widget->repaint();
        QCoreApplication::processEvents();
    });
    const double idle = drawn + msOf(waitUntilIdle);
    const long rss = statusKiB("VmRSS:");
    const long peak = statusKiB("VmHWM:");
    const double end = msOf([&] {
        engine.goToEnd();
        widget->repaint();
    });
    const QString atEnd = typing(engine, engine.length(), keys);
    const QString inMiddle = typing(engine, engine.length() / 2, keys);
    std::printf("%.0f %.0f %.0f %ld %ld %.0f %s %s\n", set, drawn, idle, rss / 1024, peak / 1024,
        end, qPrintable(atEnd), qPrintable(inMiddle));
    return 0;
}

Engine plainTextEdit(QPlainTextEdit *edit)
{
    edit->document()->setUndoRedoEnabled(false);
    edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    return {edit, [edit](const QString &text) { edit->setPlainText(text); },
        [edit](int position) {
            QTextCursor cursor(edit->document());
            cursor.setPosition(std::min(position, edit->document()->characterCount() - 1));
            edit->setTextCursor(cursor);
        },
        [edit] { return edit->document()->characterCount() - 1; },
        [edit] { edit->moveCursor(QTextCursor::End); }};
}

Engine textBox(TextBox *box)
{
    box->document()->setUndoRedoEnabled(false);
    return {box,
        [box](const QString &text) {
            box->setText(text);
            box->finishLoading();
        },
        [box](int position) { box->setSelStart(position); }, [box] { return box->textLength(); },
        [box] { box->moveCursor(QTextCursor::End); }};
}

#ifdef PELWICK_HAVE_QSCINTILLA
Engine scintilla(QsciScintilla *editor, bool wrap)
{
    editor->setUtf8(true);
    editor->SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0L);
    editor->setWrapMode(wrap ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
    return {editor, [editor](const QString &text) { editor->setText(text); },
        [editor](int position) {
            editor->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, long(position));
        },
        [editor] { return int(editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH)); },
        [editor] { editor->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND); }};
}
#endif

struct Candidate
{
    const char *name;
    const char *label;
    bool longLine; // also probed with one 10 MB line
};

const Candidate candidates[] = {
    {"textbox", "TextBox today: one block per line, long lines in pieces", true},
    {"blocks", "QPlainTextEdit, one block per line", true},
    {"joined16", "QPlainTextEdit, 16 lines a block (U+2028)", false},
    {"joined64", "QPlainTextEdit, 64 lines a block (U+2028)", false},
#ifdef PELWICK_HAVE_QSCINTILLA
    {"scintilla", "QScintilla 2.13, no wrapping", true},
    {"scintilla-wrap", "QScintilla 2.13, word wrap", true},
#endif
};

int runEngine(const QString &name, bool longLine)
{
    const int keys = longLine ? 5 : 21;
    const QString text = words(longLine ? LineSize : LinesSize, longLine);
    if (name == QLatin1String("textbox")) {
        TextBox box;
        Engine engine = textBox(&box);
        return probe(engine, text, keys);
    }
    if (name == QLatin1String("blocks") || name.startsWith(QLatin1String("joined"))) {
        QPlainTextEdit edit;
        Engine engine = plainTextEdit(&edit);
        const int perBlock = name.mid(6).toInt();
        return probe(engine, perBlock > 1 ? joined(text, perBlock) : text, keys);
    }
#ifdef PELWICK_HAVE_QSCINTILLA
    if (name.startsWith(QLatin1String("scintilla"))) {
        QsciScintilla editor;
        Engine engine = scintilla(&editor, name.endsWith(QLatin1String("wrap")));
        return probe(engine, text, keys);
    }
#endif
    std::fprintf(stderr, "no engine %s\n", qPrintable(name));
    return 2;
}

// Runs one engine in a process of its own; its line of figures, or why there is none.
QString measure(const char *program, const Candidate &candidate, bool longLine, int timeoutS)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments {QStringLiteral("--engine"), QLatin1String(candidate.name)};
    if (longLine)
        arguments << QStringLiteral("--long-line");
    child.start(QString::fromLocal8Bit(program), arguments);
    if (!child.waitForFinished(timeoutS * 1000)) {
        child.kill();
        child.waitForFinished();
        return QStringLiteral("failed: more than %1 s").arg(timeoutS);
    }
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed();
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0
        || out.split(u' ').size() != 10)
        return QStringLiteral("failed: exit code %1").arg(child.exitCode());
    return out;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() >= 3 && arguments.at(1) == QLatin1String("--engine"))
        return runEngine(arguments.at(2), arguments.contains(QLatin1String("--long-line")));

    const int timeoutS = qEnvironmentVariableIntValue("BENCH_ENGINES_TIMEOUT_S") > 0
        ? qEnvironmentVariableIntValue("BENCH_ENGINES_TIMEOUT_S")
        : 300;
    bool allMeasured = true;
    for (const bool longLine : {false, true}) {
        std::printf("\n%s, offscreen, wrapping on (unless the row says otherwise), undo off; one "
                    "run each; typing: %s keys, median / worst\n\n",
            longLine ? "One 10 MB line of words" : "100 MB of word lines (1.28 M lines)",
            longLine ? "5" : "21");
        std::printf("| engine | set | drawn | idle | memory idle / peak | to the end | type at "
                    "the end | type in the middle |\n|---|---|---|---|---|---|---|---|\n");
        for (const Candidate &candidate : candidates) {
            if (longLine && !candidate.longLine)
                continue;
            const QString figures = measure(argv[0], candidate, longLine, timeoutS);
            const QStringList f = figures.split(u' ');
            if (figures.startsWith(QLatin1String("failed"))) {
                allMeasured = false;
                std::printf("| %s | %s | | | | | | |\n", candidate.label, qPrintable(figures));
                continue;
            }
            std::printf("| %s | %s ms | %s ms | %s ms | %s / %s MiB | %s ms | %s / %s ms | %s / "
                        "%s ms |\n",
                candidate.label, qPrintable(f[0]), qPrintable(f[1]), qPrintable(f[2]),
                qPrintable(f[3]), qPrintable(f[4]), qPrintable(f[5]), qPrintable(f[6]),
                qPrintable(f[7]), qPrintable(f[8]), qPrintable(f[9]));
            std::fflush(stdout);
        }
    }
#ifndef PELWICK_HAVE_QSCINTILLA
    std::printf("\nQScintilla was not found when this was built (libqscintilla2-qt6-dev): its rows are "
                "left out.\n");
#endif
    return allMeasured ? 0 : 1;
}
