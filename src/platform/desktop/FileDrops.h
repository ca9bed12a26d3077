#pragma once

#include <QStringList>

#include <functional>

class QMimeData;
class QWidget;

// Files dropped on a window (a text/uri-list of local files), as file managers send them.
namespace FileDrops {

using Opener = std::function<void(const QStringList &paths)>;

// Lets `target` take dropped files: `open` gets their paths once the drop is over. A drop of
// anything else reaches `target` as before, so dropped text still goes into a text box.
void Accept(QWidget *target, Opener open);

// The local files that `data` names, or none.
QStringList LocalFiles(const QMimeData *data);

} // namespace FileDrops
