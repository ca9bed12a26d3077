/*
 * Opens files handed to the running frame. Receive only queues the paths and posts openPending to
 * the event loop; openPending passes the whole queue to Open, or tries again every 100 ms while a
 * modal dialog is up. Open is static and needs no queue, so it can also be called directly.
 */
#include "app/FileArrivals.h"

#include "app/frmMDI.h"
#include "documents/model/DocumentTable.h"
#include "documents/window/DocumentWindows.h"
#include "documents/window/FileCommands.h"
#include "documents/window/frmNotePad.h"
#include "platform/desktop/Program.h"
#include "platform/text/TextBox.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

// The document the program starts with, while nobody has used it.
frmNotePad *untouchedStartDocument()
{
    const QList<frmNotePad *> documents = OpenDocuments();
    for (frmNotePad *document : documents) {
        if (document->Caption() == QLatin1String("Untitled")
            && !DocStates[document->slot()].Modified && document->Text1->textLength() == 0)
            return document;
    }
    return nullptr;
}

void bringToFront(frmMDI *frame)
{
    // Clears only the minimized bit, so a maximized frame comes back maximized.
    frame->setWindowState((frame->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    frame->show();
    frame->raise();
    frame->activateWindow();
}

} // namespace

FileArrivals::FileArrivals(QObject *parent)
    : QObject(parent)
{
    m_retry.setInterval(100);
    connect(&m_retry, &QTimer::timeout, this, &FileArrivals::openPending);
}

void FileArrivals::Open(const QStringList &paths)
{
    frmMDI *frame = frmMDI::instance();
    if (!frame || paths.isEmpty())
        return;
    // Both are taken before opening: an unchanged document count afterwards means nothing new
    // opened, and the start document then stays.
    frmNotePad *start = untouchedStartDocument();
    const int before = OpenDocuments().size();
    FileCommands::OpenNamedFiles(paths);
    if (!start || OpenDocuments().size() == before)
        return;
    // Noted before the close, which can activate another window, so that the window opened last
    // ends up active.
    QMdiSubWindow *last = frame->workspace()->currentSubWindow();
    start->closeWindow();
    if (last)
        frame->workspace()->setActiveSubWindow(last);
}

bool FileArrivals::IsTaking() const
{
    const frmMDI *frame = frmMDI::instance();
    return frame && !Program::isEnding() && !frame->isClosing();
}

bool FileArrivals::Receive(const QStringList &paths)
{
    frmMDI *frame = frmMDI::instance();
    if (!IsTaking())
        return false;
    m_pending << paths;
    bringToFront(frame);
    // Opening can show messages; the other start is waiting for the answer meanwhile.
    QTimer::singleShot(0, this, &FileArrivals::openPending);
    return true;
}

void FileArrivals::openPending()
{
    if (m_pending.isEmpty())
        return;
    if (QApplication::activeModalWidget()) {
        m_retry.start();
        return;
    }
    m_retry.stop();
    // The queue is emptied before Open, which can show messages and so run the event loop: paths
    // received meanwhile start a new queue, and none opens twice.
    const QStringList paths = std::exchange(m_pending, {});
    Open(paths);
}
