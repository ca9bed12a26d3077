/*
 * Generates all pictures in memory from the first folder, then writes them below the second,
 * creating folders as needed. Nothing is written if generation fails. The exit code is 2 for a
 * wrong argument count, 1 for a failure and 0 for success.
 */
#include "Pictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

// Writes the program's pictures from their pixel maps:
//     pelwick_pictures <folder of the pixel maps> <the program's source folder, src/>
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments();
    // The count includes the program's own name.
    if (args.size() != 3) {
        err << "usage: pelwick_pictures <pixel map folder> <source folder>\n";
        return 2;
    }
    QString error;
    const QMap<QString, QByteArray> files = Pictures::Generate(args.at(1), &error);
    if (!error.isEmpty()) {
        err << error << '\n';
        return 1;
    }
    const QDir target(args.at(2));
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        const QString path = target.filePath(file.key());
        QDir().mkpath(QFileInfo(path).path());
        QSaveFile out(path);
        // QSaveFile replaces the target only on commit, so a failed write leaves the old file;
        // files written earlier in the loop stay.
        if (!out.open(QIODevice::WriteOnly) || out.write(file.value()) != file.value().size()
            || !out.commit()) {
            err << path << ": " << out.errorString() << '\n';
            return 1;
        }
    }
    return 0;
}
