// Loads a file into the program and saves new content over it again and again, until it is
// killed. The crash-safety test kills it at random moments.
#include "app/frmMDI.h"
#include "documents/DocumentFiles.h"
#include "documents/frmNotePad.h"
#include "platform/MessageBox.h"
#include "platform/TextBox.h"

#include <QApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    QFile replacement(QString::fromLocal8Bit(argv[2]));
    if (!replacement.open(QIODevice::ReadOnly))
        return 2;
    const QString newText = QString::fromLatin1(replacement.readAll());
    MessageBoxes::setHandler([](const MessageBoxes::Request &request) {
        std::fprintf(stderr, "message: %s\n", qPrintable(request.prompt));
        return int(MessageBoxes::Ok);
    });
    StartProgram();
    LoadDocument(path);
    frmNotePad *document = frmMDI::instance()->activeDocument();
    document->Text1->setText(newText);
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        if (!WriteDocument(document, path))
            return 1;
    }
}
