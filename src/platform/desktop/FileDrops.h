#pragma once

#include <QStringList>

#include <functional>

class QMimeData;
class QWidget;

// Files dropped on a window (a text/uri-list), as file managers send them.
namespace FileDrops {

// Gets the paths of the local files dropped and the addresses of those elsewhere (sftp://,
// smb://, ...), which the program can't read itself.
using Opener = std::function<void(const QStringList &paths, const QStringList &elsewhere)>;

// Lets `target` take dropped files: `open` gets them once the drop is over. A drop of anything
// else reaches `target` as before. Where `target` takes dropped text, addresses that come with
// their text (a link dragged from a browser) reach it too, and go in as text.
void Accept(QWidget *target, Opener open, bool takesText = false);

// The local files that `data` names, or none.
QStringList LocalFiles(const QMimeData *data);

// The addresses in `data` that name no local file.
QStringList OtherAddresses(const QMimeData *data);

} // namespace FileDrops
