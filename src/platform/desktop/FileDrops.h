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

// Whether the widget takes dropped text itself, as a text box does.
enum class Text { Refused, Taken };

// Lets `target` take dropped files: `open` gets them once the drop is over. A drop of anything
// else reaches `target` as before. Where `target` takes text, addresses that come with a text of
// their own (a link dragged from a browser) reach it too, and go in as text.
void Accept(QWidget *target, Opener open, Text text = Text::Refused);

// The local files that `data` names, or none.
QStringList LocalFiles(const QMimeData *data);

// The addresses in `data` that name no local file.
QStringList OtherAddresses(const QMimeData *data);

} // namespace FileDrops
