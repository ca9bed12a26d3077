#include "app/Session.h"

#include "app/StartDocument.h"
#include "documents/model/Document.h"
#include "documents/model/ViewOptions.h"
#include "documents/window/DocumentWindows.h"
#include "documents/window/ReopenOption.h"
#include "documents/window/frmNotePad.h"
#include "platform/desktop/FileNames.h"
#include "platform/desktop/Program.h"
#include "platform/files/SettingsStore.h"
#include "platform/text/TextBox.h"
#include "platform/widgets/Workspace.h"

#include <QEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSet>
#include <QTimer>

namespace {

const QString Application = QStringLiteral("Pelwick");
const QString Section = QStringLiteral("Session");
const QString FrameKey = QStringLiteral("Frame");
const QString CountKey = QStringLiteral("Documents");

QString key(const char *what, int number)
{
    return QLatin1String(what) + QString::number(number);
}

QString get(const QString &key)
{
    return SettingsStore::Get(Application, Section, key);
}

// The frame's place when the program started, before any remembered one was given it.
QString designPlace;

// The frame's outer top-left, its size and "maximized" when it is: what placing it takes.
QString frameText(const QWidget *frame)
{
    const bool maximized = frame->isMaximized();
    const QRect normal = maximized ? frame->normalGeometry() : frame->geometry();
    // The outer top-left of the normal place: the window frame lies around the geometry.
    const QPoint outer = normal.topLeft() - (frame->geometry().topLeft() - frame->pos());
    QString text = QStringLiteral("%1 %2 %3 %4")
                       .arg(outer.x())
                       .arg(outer.y())
                       .arg(normal.width())
                       .arg(normal.height());
    if (maximized)
        text += QStringLiteral(" maximized");
    return text;
}

// A child window's place: "x y width height" and "minimized" or "maximized" when it is.
QString placeOf(const QMdiSubWindow *window)
{
    const QRect place = Workspace::normalPlace(window);
    QString text = QStringLiteral("%1 %2 %3 %4")
                       .arg(place.x())
                       .arg(place.y())
                       .arg(place.width())
                       .arg(place.height());
    if (window->isMinimized())
        text += QStringLiteral(" minimized");
    else if (window->isMaximized())
        text += QStringLiteral(" maximized");
    return text;
}

void place(QMdiSubWindow *window, const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() < 4)
        return;
    const QRect rect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
    // A place from a bigger screen is still reachable: the window is moved into the workspace.
    const QRect area = window->mdiArea() ? window->mdiArea()->viewport()->rect() : rect;
    if (rect.width() > 0 && rect.height() > 0)
        window->setGeometry(rect.intersects(area) ? rect : QRect(area.topLeft(), rect.size()));
    if (parts.value(4) == QLatin1String("minimized"))
        window->showMinimized();
    else if (parts.value(4) == QLatin1String("maximized"))
        window->showMaximized();
}

// Files are remembered in the workspace's stacking order, so the one on top comes back on top.
QList<frmNotePad *> windowsToRemember(const QMdiArea *workspace)
{
    QList<frmNotePad *> windows;
    const QList<QMdiSubWindow *> stacked = workspace->subWindowList(QMdiArea::StackingOrder);
    for (QMdiSubWindow *child : stacked) {
        auto *window = qobject_cast<frmNotePad *>(child->widget());
        if (window && !window->isUnloaded() && !window->document().isUntitled()
            && QFileInfo(window->document().path()).isFile())
            windows << window;
    }
    return windows;
}

frmNotePad *openWindowOf(const QString &path)
{
    const QList<frmNotePad *> open = OpenDocuments();
    for (frmNotePad *window : open) {
        if (window->document().path() == path)
            return window;
    }
    return nullptr;
}

void restoreState(frmNotePad *window, int number)
{
    QFont font;
    if (font.fromString(get(key("Font", number))))
        window->Text1->setFont(font);
    // The font's size is the zoomed one, and the zoom scales the window's own size: the same.
    if (const int zoom = get(key("Zoom", number)).toInt(); zoom > 0) {
        Document::View view = window->document().view();
        view.zoom = std::clamp(zoom, ViewOptions::SmallestZoom, ViewOptions::LargestZoom);
        window->document().setView(view);
    }
    const int caret = get(key("Caret", number)).toInt();
    window->Text1->setSelStart(std::clamp(caret, 0, window->Text1->textLength()));
    window->Text1->ensureCursorVisible();
    if (QMdiSubWindow *child = window->subWindow())
        place(child, get(key("Window", number)));
}

// Writes the session a moment after the last of a burst of changes, as the journals write text.
constexpr int WriteAfterMs = 1000;

class Follower : public QObject
{
public:
    Follower(QWidget *frame, QMdiArea *workspace)
        : QObject(frame)
        , m_frame(frame)
        , m_workspace(workspace)
    {
        m_write.setSingleShot(true);
        m_write.setInterval(WriteAfterMs);
        connect(&m_write, &QTimer::timeout, this, [this] {
            // At the end the frame wrote it itself, before its windows went.
            if (m_workspace && !Program::isEnding())
                Session::Save(m_frame, m_workspace);
        });
        frame->installEventFilter(this);
        connect(workspace, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *window) {
            follow(window);
            m_write.start();
        });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
        case QEvent::WindowTitleChange:
        case QEvent::FontChange:
            m_write.start();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void follow(QMdiSubWindow *window)
    {
        if (!window || m_followed.contains(window))
            return;
        m_followed.insert(window);
        connect(window, &QObject::destroyed, this, [this, window] {
            m_followed.remove(window);
            m_write.start();
        });
        window->installEventFilter(this);
        if (auto *document = qobject_cast<frmNotePad *>(window->widget())) {
            document->Text1->installEventFilter(this);
            connect(document->Text1, &QPlainTextEdit::cursorPositionChanged, &m_write,
                qOverload<>(&QTimer::start));
        }
    }

    QWidget *m_frame;
    QPointer<QMdiArea> m_workspace;
    QTimer m_write;
    QSet<QObject *> m_followed;
};

} // namespace

void Session::Follow(QWidget *frame, QMdiArea *workspace)
{
    new Follower(frame, workspace);
}

void Session::RestoreFrame(QWidget *frame)
{
    designPlace = frameText(frame);
    const QString stored = get(FrameKey);
    const QStringList parts = stored.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() < 4)
        return;
    const QSize size(parts[2].toInt(), parts[3].toInt());
    if (!size.isEmpty())
        frame->resize(size);
    frame->move(parts[0].toInt(), parts[1].toInt());
    if (parts.value(4) == QLatin1String("maximized"))
        frame->setWindowState(frame->windowState() | Qt::WindowMaximized);
}

void Session::Save(const QWidget *frame, const QMdiArea *workspace)
{
    SettingsStore::Pairs pairs {{FrameKey, frameText(frame)}};
    const QList<frmNotePad *> windows
        = ReopenOption::IsOn() ? windowsToRemember(workspace) : QList<frmNotePad *> {};
    pairs.append({CountKey, QString::number(windows.size())});
    for (int i = 0; i < windows.size(); ++i) {
        const frmNotePad *window = windows.at(i);
        const int number = i + 1;
        pairs.append({key("File", number), window->document().path()});
        pairs.append({key("Caret", number), QString::number(window->Text1->SelStart())});
        pairs.append({key("Font", number), window->Text1->font().toString()});
        pairs.append({key("Zoom", number), QString::number(window->document().view().zoom)});
        pairs.append({key("Window", number), placeOf(window->subWindow())});
    }
    // Only what changed is written: a plain run, design place and nothing to reopen, writes
    // nothing at all.
    pairs.removeIf([](const QPair<QString, QString> &pair) {
        const QString stored = get(pair.first);
        if (stored.isEmpty())
            return pair.first == FrameKey ? pair.second == designPlace
                                          : pair.second == QLatin1String("0");
        return stored == pair.second;
    });
    if (pairs.isEmpty())
        return;
    // A store that can't be written only loses the next start's convenience: nothing to tell.
    SettingsStore::Save(Application, Section, pairs);
}

void Session::Reopen(QMdiArea *workspace)
{
    if (!ReopenOption::IsOn())
        return;
    bool reopened = false;
    const int count = get(CountKey).toInt();
    for (int number = 1; number <= count; ++number) {
        const QString path = get(key("File", number));
        // A file gone since is left out; a name that can't be a file is refused by name.
        if (path.isEmpty() || (FileNames::isUsable(path) && !QFileInfo(path).isFile())
            || openWindowOf(path))
            continue;
        LoadDocument(path);
        if (frmNotePad *window = openWindowOf(path)) {
            restoreState(window, number);
            reopened = true;
        }
    }
    if (reopened)
        StartDocument::LetGoIfUntouched(workspace);
}
