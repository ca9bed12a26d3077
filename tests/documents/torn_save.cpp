// Saves a file as the program does and is killed halfway through writing the new content: a save
// cut short. A file with a second hard link is left torn, its old content in a backup; any other
// is left whole, beside the new file being written. Arguments: the file and its new content.
#include "platform/files/FileReplacement.h"

#include <QCoreApplication>

#include <csignal>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QByteArray text = argv[2];
    FileReplacement::write(QString::fromLocal8Bit(argv[1]), [&text](const auto &put) {
        put(text.left(text.size() / 2));
        std::raise(SIGKILL);
    });
    return 1;
}
