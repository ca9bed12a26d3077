// Loads the new content into the program and saves it over the old file again and again, until
// it is killed. The crash-safety test kills it at random moments.
#include "app/frmMDI.h"
#include "documents/DocumentFiles.h"
#include "documents/frmNotePad.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    const QString replacement = QString::fromLocal8Bit(argv[2]);
    MessageBoxes::setHandler([](const MessageBoxes::Request &request) {
        std::fprintf(stderr, "message: %s\n", qPrintable(request.prompt));
        return int(MessageBoxes::Ok);
    });
    StartProgram();
    LoadDocument(replacement);
    frmNotePad *document = frmMDI::instance()->activeDocument();
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        if (!WriteDocument(document, path))
            return 1;
    }
}
