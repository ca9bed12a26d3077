// Saves two contents over one file in turn, again and again, until it is killed: first the new
// content, then the old one. It says "ready" once both are loaded and "saved" after each pair of
// saves, from which the crash-safety test picks its random moments to kill it.
#include "app/frmMDI.h"
#include "documents/model/Document.h"
#include "documents/storage/DocumentFiles.h"
#include "documents/window/DocumentWindows.h"
#include "documents/window/frmNotePad.h"
#include "platform/files/CacheFolder.h"
#include "platform/files/SettingsStore.h"
#include "platform/text/TextBox.h"
#include "platform/widgets/MessageBox.h"

#include <QApplication>
#include <cstdio>

namespace {

frmNotePad *load(const QString &path)
{
    LoadDocument(path);
    frmNotePad *document = frmMDI::instance()->activeDocument();
    document->Text1->finishLoading();
    return document;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    MessageBoxes::setHandler([](const MessageBoxes::Request &request) {
        std::fprintf(stderr, "message: %s\n", qPrintable(request.prompt));
        return int(MessageBoxes::Ok);
    });
#ifdef Q_OS_WIN
    // Opening a registry store creates its key: keep the user's own out of reach.
    SettingsStore::setRegistryRootForTesting(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\Pelwick Tests\\saver"));
    // Windows reads no XDG_CACHE_HOME: the cache the test gives is put in place here.
    CacheFolder::setRootForTesting(qEnvironmentVariable("XDG_CACHE_HOME"));
#endif
    StartProgram();
    frmNotePad *oldContent = load(path);
    frmNotePad *newContent = load(QString::fromLocal8Bit(argv[2]));
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        if (!DocumentFiles::WriteDocument(newContent->document(), newContent->Text1, path)
            || !DocumentFiles::WriteDocument(oldContent->document(), oldContent->Text1, path))
            return 1;
        std::printf("saved\n");
        std::fflush(stdout);
    }
}
