/*
 * Runs the whole program inside a test process, as often as a test needs. A start clears the
 * recorded requests and queued answers, points the stores at a new temporary folder and hands over
 * to restart, which launches again on the same stores. Message boxes and file dialogs go to
 * handlers that record each request and answer from queues, so a test fills those queues after
 * start.
 */
#include "ProgramFixture.h"

#include "app/frmMDI.h"
#include "documents/model/DocumentTable.h"
#include "documents/window/DocumentWindows.h"
#include "documents/window/frmNotePad.h"
#include "platform/desktop/Program.h"
#include "platform/desktop/Screen.h"
#include "platform/files/CacheFolder.h"
#include "platform/files/SettingsStore.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QSettings>
#include <QTest>
#include <QUuid>

namespace {

const QString TestsRegistryKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\Pelwick Tests");

} // namespace

ProgramFixture::ProgramFixture()
{
    installHandlers();
}

ProgramFixture::~ProgramFixture()
{
    // Windows close while the handlers are still installed. The handlers capture this object, so
    // they must be gone before it is.
    end();
    MessageBoxes::setHandler({});
    FileDialog::setHandler({});
    Program::setStartHandler({});
    Screen::setFontsForTesting({});
    CacheFolder::setRootForTesting({});
    removeRegistryStores();
}

void ProgramFixture::installHandlers()
{
    // The request is recorded before the callback runs, and the queue is read after it, so the
    // callback can inspect the request and still queue its answer. With one answer queued and two
    // boxes shown, the second gets Ok and sets unexpectedDialog.
    MessageBoxes::setHandler([this](const MessageBoxes::Request &request) {
        messages.append(request);
        if (whileMessageShown)
            whileMessageShown();
        if (messageAnswers.isEmpty()) {
            unexpectedDialog = true;
            return int(MessageBoxes::Ok);
        }
        return messageAnswers.dequeue();
    });
    FileDialog::setHandler([this](const FileDialog::Request &request) {
        fileRequests.append(request);
        if (fileAnswers.isEmpty()) {
            unexpectedDialog = true;
            return std::optional<QString>();
        }
        return fileAnswers.dequeue();
    });
}

void ProgramFixture::useRealMessageBoxes()
{
    // Lasts until the next start, which installs the handlers again; restart leaves them off.
    MessageBoxes::setHandler({});
}

frmMDI *ProgramFixture::start()
{
    end();
    installHandlers();
    messages.clear();
    whileMessageShown = nullptr;
    fileRequests.clear();
    messageAnswers.clear();
    fileAnswers.clear();
    unexpectedDialog = false;
    // Replacing the pointer deletes the previous start's folder, so the old program has to be
    // ended first.
    m_settings = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CONFIG_HOME", m_settings->path().toLocal8Bit());
    // Recovery journals and backups go to the cache, which is the test's own too.
    qputenv("XDG_CACHE_HOME", (m_settings->path() + QStringLiteral("/cache")).toLocal8Bit());
    // So does the desktop's list of recent files.
    qputenv("XDG_DATA_HOME", (m_settings->path() + QStringLiteral("/data")).toLocal8Bit());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings->path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings->path());
    // Must run before m_registryKey is overwritten, or the previous key's name would be lost.
    removeRegistryStores();
#ifdef Q_OS_WIN
    // The registry knows no folders: each start gets a key of its own.
    m_registryKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
    SettingsStore::setRegistryRootForTesting(TestsRegistryKey + '\\' + m_registryKey);
    // Nor does %LOCALAPPDATA% follow the environment: the cache gets the start's folder here.
    CacheFolder::setRootForTesting(m_settings->path() + QStringLiteral("/cache"));
#endif
    return restart();
}

void ProgramFixture::removeRegistryStores()
{
    // QSettings::remove with an empty name would clear everything under TestsRegistryKey.
    if (m_registryKey.isEmpty())
        return;
    QSettings(TestsRegistryKey, QSettings::NativeFormat).remove(m_registryKey);
    m_registryKey.clear();
}

frmMDI *ProgramFixture::restart()
{
    // The settings folder is kept, so the new run finds what the last one saved.
    end();
    frmMDI *started = StartProgram();
    if (!QTest::qWaitForWindowExposed(started))
        qWarning("the frame was not exposed");
    return started;
}

void ProgramFixture::end()
{
    // A QPointer turns null when its widget is destroyed, and deleting null does nothing.
    QList<QPointer<QWidget>> windows;
    const QWidgetList topLevels = QApplication::topLevelWidgets();
    for (QWidget *window : topLevels) {
        if (!window->parentWidget())
            windows.append(window);
    }
    // Deleting one window can delete others in the list.
    for (const QPointer<QWidget> &window : std::as_const(windows))
        delete window.data();
    // processEvents alone does not reliably deliver deferred deletes, so they are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

frmMDI *ProgramFixture::frame() const
{
    return frmMDI::instance();
}

frmNotePad *ProgramFixture::activeDocument() const
{
    return frame() ? frame()->activeDocument() : nullptr;
}

QList<QWidget *> ProgramFixture::visibleTopLevels()
{
    QList<QWidget *> visible;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->isVisible())
            visible.append(window);
    }
    return visible;
}

void closeEveryDocument()
{
    // Iterates over a copy, as closing changes which documents are open.
    const QList<frmNotePad *> documents = OpenDocuments();
    for (frmNotePad *document : documents)
        QVERIFY(document->closeWindow());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!AnyDocumentOpen());
}

void dropDown(QMenu *menu)
{
    // popup returns at once; the short wait lets the event loop run before the menu hides.
    menu->popup(QPoint(0, 0));
    QTest::qWait(1);
    menu->hide();
}

QStringList visibleCaptions(QMenu *menu)
{
    QStringList captions;
    const QList<QAction *> items = menu->actions();
    for (QAction *item : items) {
        // Visible Cut, a hidden item, a separator and Copy give "Cut", "-", "Copy".
        if (item->isVisible())
            captions << (item->isSeparator() ? QStringLiteral("-") : item->text());
    }
    return captions;
}
