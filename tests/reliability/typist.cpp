// Types into three documents (a short note, a big file, an untitled one; the big file's name may
// follow the seed) until it is killed,
// saying after each keystroke which document got it and how many it has had. Started with
// "recover" instead, it takes what the last run left, writes each document's text beside the
// files, and ends normally.
#include "TypingScript.h"

#include "app/frmMDI.h"
#include "documents/model/Document.h"
#include "documents/window/DocumentWindows.h"
#include "documents/window/FileCommands.h"
#include "documents/window/frmNotePad.h"
#include "platform/files/CacheFolder.h"
#include "platform/files/SettingsStore.h"
#include "platform/text/TextBox.h"
#include "platform/widgets/MessageBox.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <array>
#include <cstdio>

namespace {

frmNotePad *load(const QString &path)
{
    LoadDocument(path);
    frmNotePad *document = frmMDI::instance()->activeDocument();
    document->Text1->finishLoading();
    return document;
}

void type(frmNotePad *window, const TypingScript::Stroke &stroke)
{
    TextBox *text = window->Text1;
    text->setSelStart(TypingScript::caretFor(stroke, text->SelStart(), text->textLength()));
    switch (stroke.key) {
    case TypingScript::Key::Letter:
        QTest::keyClick(text, char(stroke.letter));
        break;
    case TypingScript::Key::Return:
        QTest::keyClick(text, Qt::Key_Return);
        break;
    case TypingScript::Key::Backspace:
        QTest::keyClick(text, Qt::Key_Backspace);
        break;
    }
}

int recover(const QString &folder)
{
    StartProgram();
    const QList<frmNotePad *> documents = OpenDocuments();
    for (frmNotePad *window : documents) {
        if (!window->document().isModified())
            continue;
        const QString path = window->document().path();
        const QString name
            = path.isEmpty() ? QStringLiteral("untitled") : QFileInfo(path).fileName();
        QFile out(folder + QStringLiteral("/recovered-") + name);
        if (!out.open(QIODevice::WriteOnly))
            return 1;
        out.write(window->Text1->Text().toUtf8());
    }
    // Closing asks about each: No, so the journals go.
    frmMDI::instance()->close();
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 4 && argc != 5)
        return 2;
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const quint32 seed = QString::fromLocal8Bit(argv[3]).toUInt();
    MessageBoxes::setHandler([](const MessageBoxes::Request &request) {
        std::fprintf(stderr, "message: %s\n", qPrintable(request.prompt));
        if (request.prompt.contains(QLatin1String("Recover them?")))
            return int(MessageBoxes::Yes);
        return int(request.buttons == MessageBoxes::OkOnly
                    || request.buttons == MessageBoxes::OkExclamation
                ? MessageBoxes::Ok
                : MessageBoxes::No);
    });
#ifdef Q_OS_WIN
    SettingsStore::setRegistryRootForTesting(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\Pelwick Tests\\typist"));
    // Windows reads no XDG_CACHE_HOME: the cache the test gives is put in place here.
    CacheFolder::setRootForTesting(qEnvironmentVariable("XDG_CACHE_HOME"));
#endif
    if (mode == QLatin1String("recover"))
        return recover(folder);

    StartProgram();
    std::array<frmNotePad *, 3> windows {load(folder + QStringLiteral("/note.txt")),
        load(folder + QLatin1Char('/')
            + (argc == 5 ? QString::fromLocal8Bit(argv[4]) : QStringLiteral("big.txt"))),
        nullptr};
    FileCommands::NewDocument();
    windows[2] = frmMDI::instance()->activeDocument();
    std::printf("ready\n");
    std::fflush(stdout);

    std::array<QRandomGenerator, 3> scripts {
        QRandomGenerator(seed), QRandomGenerator(seed + 1), QRandomGenerator(seed + 2)};
    std::array<int, 3> counts {};
    QTimer typing;
    int turn = 0;
    QObject::connect(&typing, &QTimer::timeout, [&] {
        const int which = turn++ % 3;
        type(windows[which], TypingScript::next(scripts[which]));
        std::printf("%d %d\n", which, ++counts[which]);
        std::fflush(stdout);
    });
    typing.start(5);
    return QApplication::exec();
}
