// Opens a file, gives its document new text and saves it, printing every message shown. The
// saving tests run it as another user.
#include "app/frmMDI.h"
#include "documents/model/Document.h"
#include "documents/storage/DocumentFiles.h"
#include "documents/window/DocumentWindows.h"
#include "documents/window/frmNotePad.h"
#include "platform/text/TextBox.h"
#include "platform/widgets/MessageBox.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    MessageBoxes::setHandler([](const MessageBoxes::Request &request) {
        std::printf("%s\n", qPrintable(request.prompt));
        return int(MessageBoxes::Ok);
    });
    StartProgram();
    LoadDocument(path);
    frmNotePad *document = frmMDI::instance()->activeDocument();
    if (!document)
        return 1;
    document->Text1->setText(QString::fromLocal8Bit(argv[2]));
    return DocumentFiles::WriteDocument(document->document(), document->Text1, path) ? 0 : 1;
}
