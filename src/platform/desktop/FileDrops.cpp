/*
 * Hands files dropped on a widget to a callback. An event filter owned by the widget sorts the
 * URLs of a drag event into local paths and other addresses, then claims the event or passes it
 * on. At the drop itself both lists are copied into a zero timer, so the callback runs from the
 * event loop.
 */
#include "platform/desktop/FileDrops.h"

#include "platform/desktop/FileNames.h"

#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace {

// The file's name with the bytes the address holds: QUrl reads a name that is not UTF-8 as a
// lookalike.
QString localFile(const QUrl &url)
{
#ifdef Q_OS_WIN
    return url.toLocalFile();
#else
    const QString name = url.toLocalFile();
    const QByteArray bytes
        = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    // A lone byte 0xE9 decodes to U+FFFD, so that character is the cue to go back to the raw
    // bytes. A name that really holds U+FFFD comes out the same, its bytes being valid UTF-8.
    return name.contains(QChar::ReplacementCharacter) ? FileNames::fromSystem(bytes) : name;
#endif
}

class DropFilter : public QObject
{
public:
    DropFilter(QWidget *target, FileDrops::Opener open, FileDrops::Text text)
        : QObject(target)
        , m_open(std::move(open))
        , m_takesText(text == FileDrops::Text::Taken)
    { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
            return QObject::eventFilter(watched, event);
        // The cast holds for all three types: Qt's drag enter and move events derive from
        // QDropEvent.
        auto *drop = static_cast<QDropEvent *>(event);
        const QMimeData *data = drop->mimeData();
        const QStringList files = FileDrops::LocalFiles(data);
        const QStringList elsewhere = FileDrops::OtherAddresses(data);
        // Qt counts addresses alone as text; a text of their own comes as text/plain.
        const bool text = data->hasFormat(QStringLiteral("text/plain"));
        // An https link with text/plain passes on to a target that takes text but is claimed for
        // one that doesn't; one local file is enough to claim the drop for either.
        if (files.isEmpty() && (elsewhere.isEmpty() || (m_takesText && text)))
            return QObject::eventFilter(watched, event);
        // Enter and move must be accepted as well, or Qt never delivers the drop.
        drop->acceptProposedAction();
        if (type == QEvent::Drop) {
            // The program that dragged waits until the drop returns; messages about the files
            // come after it.
            QTimer::singleShot(
                0, this, [open = m_open, files, elsewhere] { open(files, elsewhere); });
        }
        return true;
    }

private:
    FileDrops::Opener m_open;
    bool m_takesText;
};

} // namespace

void FileDrops::Accept(QWidget *target, Opener open, Text text)
{
    target->setAcceptDrops(true);
    // As its parent, the target deletes the filter. A second call adds another filter, which sees
    // the events first.
    target->installEventFilter(new DropFilter(target, std::move(open), text));
}

QStringList FileDrops::LocalFiles(const QMimeData *data)
{
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    const QList<QUrl> urls = data->urls();
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            files << QDir::toNativeSeparators(localFile(url));
    }
    return files;
}

QStringList FileDrops::OtherAddresses(const QMimeData *data)
{
    QStringList addresses;
    if (!data || !data->hasUrls())
        return addresses;
    const QList<QUrl> urls = data->urls();
    for (const QUrl &url : urls) {
        // Invalid URLs land in neither list. toDisplayString leaves out a password, so the result
        // is for showing, not for connecting.
        if (url.isValid() && !url.isLocalFile())
            addresses << url.toDisplayString();
    }
    return addresses;
}
