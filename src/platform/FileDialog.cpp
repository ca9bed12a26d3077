/*
 * Asks the user for a file to open or save and keeps the answer in FileName. Both public calls go
 * through show(), which packs the fields into a Request and passes it to the installed handler, or
 * to a Qt dialog when none is set. That handler is shared by all FileDialog objects.
 */
#include "platform/FileDialog.h"

#include <QApplication>
#include <QFileDialog>

namespace {

FileDialog::Handler &installedHandler()
{
    static FileDialog::Handler handler;
    return handler;
}

std::optional<QString> showRealDialog(const FileDialog::Request &request)
{
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setNameFilters(nameFiltersFrom(request.filter));
    dialog.setDefaultSuffix(request.defaultExt);
    const bool open = request.kind == FileDialog::Kind::Open;
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setWindowTitle(open ? QObject::tr("Open") : QObject::tr("Save As"));
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
}

} // namespace

void FileDialog::setHandler(Handler handler)
{
    // An empty handler brings the Qt dialog back.
    installedHandler() = std::move(handler);
}

bool FileDialog::ShowOpen()
{
    return show(Kind::Open);
}

bool FileDialog::ShowSave()
{
    return show(Kind::Save);
}

bool FileDialog::show(Kind kind)
{
    const Request request {kind, Filter, DefaultExt, FileName};
    const auto &handler = installedHandler();
    const std::optional<QString> chosen = handler ? handler(request) : showRealDialog(request);
    if (!chosen)
        return false;
    // The name also goes into this object's next Request, where the Qt dialog preselects it.
    FileName = *chosen;
    return true;
}

QStringList nameFiltersFrom(const QString &filter)
{
    // The filter alternates descriptions and patterns; Qt shows the description, which already
    // names the patterns, and needs them in parentheses, as they are here.
    QStringList filters;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // A last part without a partner is dropped, so an empty filter gives an empty list.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // The description is cut at its first parenthesis so that the patterns don't appear twice:
        // "Text (*.txt)|*.txt;*.log" becomes "Text (*.txt *.log)".
        filters << parts.at(i).section(QLatin1Char('('), 0, 0).trimmed() + QLatin1String(" (")
                + patterns + QLatin1Char(')');
    }
    return filters;
}
