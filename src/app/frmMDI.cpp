#include "app/frmMDI.h"

#include "about/About.h"
#include "app/Recovery.h"
#include "app/Session.h"
#include "documents/model/Document.h"
#include "documents/model/DocumentTable.h"
#include "documents/model/ViewOptions.h"
#include "documents/recovery/RecoveryJournal.h"
#include "documents/storage/FileChangePrompts.h"
#include "documents/window/DocumentWindows.h"
#include "documents/window/EditCommands.h"
#include "documents/window/FileCommands.h"
#include "documents/window/ReopenOption.h"
#include "documents/window/StatusBar.h"
#include "documents/window/frmNotePad.h"
#include "platform/desktop/DesignFonts.h"
#include "platform/desktop/EndRequests.h"
#include "platform/desktop/FileDrops.h"
#include "platform/desktop/Program.h"
#include "platform/widgets/Twips.h"
#include "platform/widgets/TypingKeys.h"
#include "platform/widgets/Workspace.h"
#include "recent/RecentFiles.h"
#include "search/Search.h"
#include "toolbar/Toolbar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QIcon>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSessionManager>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {

const QString FrameCaption = QStringLiteral("Tarmicon MDI Text Editor");

// Every window shows the program's icon, as a program file's icon is its windows' default icon
// on Windows, rather than the toolkit's logo: at every size the icon is drawn in, so that the
// window manager, the task bar and the window switcher each pick a sharp picture rather than
// scaling the 32-pixel one.
QIcon programIcon()
{
    QIcon icon(QStringLiteral(":/resources/pelwick.png"));
    for (int size : {16, 22, 24, 48, 64, 128, 256})
        icon.addFile(
            QStringLiteral(":/resources/icons/pelwick-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace

frmMDI::frmMDI(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(FrameCaption);
    TypingKeys::keepAltFromTyping();

    auto *client = new QWidget(this);
    auto *layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    createToolbarStrip();
    layout->addWidget(picToolbar);
    // The workspace keeps Qt's own background: the system's application-workspace colour.
    m_area = new QMdiArea(client);
    Workspace::setUp(m_area);
    layout->addWidget(m_area, 1);
    setCentralWidget(client);
    StatusBar1 = new StatusBar(this);
    setStatusBar(StatusBar1);
    FileDrops::Accept(this, FileCommands::OpenDroppedFiles);
    FileDrops::Accept(m_area->viewport(), FileCommands::OpenDroppedFiles);

    CMDialog1.Filter = QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
    CMDialog1.DefaultExt = QStringLiteral("TXT");

    m_menuHost = new MenuBarHost(this);
    createMenus();
    Toolbar::Build(picToolbar, mnuOToolbar,
        {FileCommands::NewDocument, FileCommands::OpenFromDialog, EditCommands::CutSelection,
            EditCommands::CopySelection, EditCommands::PasteClipboard});
    Search::SetActiveText(activeDocumentText);
    connect(m_area, &QMdiArea::subWindowActivated, this, &frmMDI::updateMenuBar);
    // A document's file may have been changed meanwhile by another program: look when its
    // window becomes active, and when the frame does (the user coming back from elsewhere).
    connect(m_area, &QMdiArea::subWindowActivated, this, &frmMDI::checkActiveFile);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *window) {
        if (window && window == windowHandle())
            checkActiveFile();
    });
    updateMenuBar();
    placeOnScreen();
}

frmMDI::~frmMDI()
{
    // The workspace still reports activations while its windows are destroyed after this.
    disconnect(m_area, nullptr, this, nullptr);
    delete m_menuHost;
}

QString frmMDI::Caption() const
{
    return FrameCaption;
}

frmMDI *frmMDI::instance()
{
    return static_cast<frmMDI *>(DocumentFrame::running());
}

void frmMDI::createToolbarStrip()
{
    picToolbar = new QFrame;
    picToolbar->setObjectName(QStringLiteral("picToolbar"));
    picToolbar->setFrameShape(QFrame::Box);
    picToolbar->setFrameShadow(QFrame::Plain);
    picToolbar->setFont(DesignFonts::sansSerif());
}

void frmMDI::createMenus()
{
    mnuFile = Menus::addMenu(m_menus, this, tr("&File"));
    mnuFNew = Menus::addItem(mnuFile, tr("&New"), QKeySequence(Qt::CTRL | Qt::Key_N));
    mnuFOpen = Menus::addItem(mnuFile, tr("&Open"), QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuFExit = Menus::addItem(mnuFile, tr("E&xit"), QKeySequence(Qt::CTRL | Qt::Key_Q));
    mnuSeparator = Menus::addItem(mnuFile, QStringLiteral("-"));
    RecentFiles::AddMenuItems(mnuFile, mnuRecentFile, RecentFiles::Owner::Frame);
    for (int i = 1; i < int(mnuRecentFile.size()); ++i)
        connect(mnuRecentFile[i], &QAction::triggered, this, [this, i] { mnuRecentFile_Click(i); });

    mnuOptions = Menus::addMenu(m_menus, this, tr("&Options"));
    mnuOToolbar = Menus::addItem(mnuOptions, tr("&Toolbar"));
    mnuOToolbar->setCheckable(true);
    mnuOReopenAtStart = ReopenOption::AddMenuItem(mnuOptions);
    // The status bar stays, empty, without documents, so its switch applies here too.
    Menus::addItem(mnuOptions, QStringLiteral("-"));
    mnuOStatusBar = Menus::addItem(mnuOptions, tr("&Status Bar"));
    mnuOStatusBar->setCheckable(true);

    H = Menus::addMenu(m_menus, this, tr("Help"));
    Ab = Menus::addItem(H, tr("About"));

    connect(mnuFNew, &QAction::triggered, this, &frmMDI::mnuFNew_Click);
    connect(mnuFOpen, &QAction::triggered, this, &frmMDI::mnuFOpen_Click);
    connect(mnuFExit, &QAction::triggered, this, &frmMDI::mnuFExit_Click);
    Menus::onClick(mnuOptions, this, [this] { mnuOptions_Click(); });
    connect(mnuOToolbar, &QAction::triggered, this, &frmMDI::mnuOToolbar_Click);
    connect(
        mnuOStatusBar, &QAction::triggered, this, [](bool shown) { StatusBar::SetShown(shown); });
    connect(Ab, &QAction::triggered, this, &frmMDI::Ab_Click);
}

void frmMDI::placeOnScreen()
{
    // The design size is the client area: below the menu bar, toolbar strip included. The design
    // position is the outer top-left, window frame included.
    // The status bar, when shown, adds its height below, so the workspace keeps its size.
    const QSize client = Twips::size(5520, 3495);
    const int statusBar = StatusBar::IsShown() ? StatusBar1->sizeHint().height() : 0;
    resize(client.width(), client.height() + menuBar()->sizeHint().height() + statusBar);
    move(Twips::point(2625, 2430));
}

void frmMDI::stepAsideFromAnotherFrame()
{
    // Another frame starts in the same place; this one steps as a cascaded window would, and
    // back to the screen's corner where the step would take it off the screen.
    if (isMaximized())
        return;
    const int step = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    const QRect stepped = geometry().translated(step, step);
    const QRect available = screen()->availableGeometry();
    if (available.contains(stepped))
        move(pos() + QPoint(step, step));
    else
        move(available.topLeft());
}

void frmMDI::Form_Load()
{
    Program::resetEnding();
    EditButtonsHidden = false;
    Search::ResetSearchState();

    Session::RestoreFrame(this);
    if (m_besideAnother)
        stepAsideFromAnotherFrame();
    show();
    QDir::setCurrent(Program::Folder());
    SetUpDocumentWindows();
    SetDocumentTag(1);
    DocStates[1].Modified = false;
    RecentFiles::RefreshRecentMenus();
    m_recovery = std::make_unique<RecoveryFolder::Own>();
    EndRequests::Handle([] {
        // A second request while the end is under way changes nothing.
        if (frmMDI *frame = instance(); frame && !Program::isEnding())
            frame->endKeepingWork();
    });
#if QT_CONFIG(sessionmanager)
    // The journals keep every unsaved change, so the end of a session asks nothing: a question
    // at logout is often never seen (the desktop ends what keeps it waiting), and a Save As box
    // left half answered there would lose more. The next start offers the changes back.
    connect(qApp, &QGuiApplication::commitDataRequest, this,
        [this](QSessionManager &) { keepWorkForSessionEnd(); });
    // The next start is the user's own, with the documents reopened and the changes offered.
    connect(qApp, &QGuiApplication::saveStateRequest, this,
        [](QSessionManager &manager) { manager.setRestartHint(QSessionManager::RestartNever); });
#endif
    Recovery::OfferLeftWork(m_area);
    Session::Reopen(m_area);
    // The windows the recovery offer and the session opened came after the menus were filled.
    RecentFiles::RefreshRecentMenus();
    // Once the reopened windows have their places: the tabs keep them for a return to windows.
    Workspace::setTabbed(m_area, ViewOptions::TabbedView());
    Session::Follow(this, m_area);
    Search::SearchDirection = Search::Down;
}

void frmMDI::addDocumentWindow(frmNotePad *document)
{
    QMdiSubWindow *window = Workspace::addChildWindow(m_area, document);
    window->setWindowIcon(windowIcon());
    connect(window, &QObject::destroyed, this, &frmMDI::updateMenuBar, Qt::QueuedConnection);
    // A maximised window puts its buttons into the menu bar, once its state has changed.
    connect(window, &QMdiSubWindow::windowStateChanged, this, &frmMDI::fitMenuBar,
        Qt::QueuedConnection);
    document->show();
    window->show();
    m_area->setActiveSubWindow(window);
}

frmNotePad *frmMDI::activeDocument() const
{
    QMdiSubWindow *window = m_area->currentSubWindow();
    return window ? qobject_cast<frmNotePad *>(window->widget()) : nullptr;
}

void frmMDI::checkActiveFile()
{
    // Once the activation is over: a question would be a modal box inside it.
    QTimer::singleShot(0, this, [document = QPointer<frmNotePad>(activeDocument())] {
        if (document && !document->isUnloaded())
            FileChangePrompts::CheckOnDisk(document->document(), document->Text1);
    });
}

void frmMDI::updateMenuBar()
{
    frmNotePad *document = activeDocument();
    const bool loaded = document && !document->isUnloaded();
    m_menuHost->show(loaded ? document->menus() : m_menus);
    if (loaded) {
        StatusBar1->follow(&document->document(), document->Text1, document->mnuOEncoding,
            document->mnuOLineBreaks);
    } else {
        StatusBar1->follow(nullptr, nullptr);
    }
    fitMenuBar();
}

void frmMDI::fitMenuBar()
{
    // Every menu shows, never behind an overflow button: the frame is at least as wide as its
    // menus and, with a maximised document, that window's buttons beside them.
    setMinimumWidth(menuBar()->sizeHint().width());
}

void frmMDI::closeEvent(QCloseEvent *event)
{
    if (Program::isEnding()) {
        event->accept();
        return;
    }
    // The session manager ends the session by closing the windows; the window manager's close
    // button, the user's, comes as a spontaneous event.
    if (m_sessionEnding && !event->spontaneous()) {
        event->accept();
        endKeepingWork();
        return;
    }
    const QScopedValueRollback closing(m_closing, true);
    if (!askDocumentsToClose()) {
        event->ignore();
        return;
    }
    Session::Save(this, m_area);
    const QList<frmNotePad *> documents = OpenDocuments();
    for (frmNotePad *document : documents)
        document->unloadAfterAsking();
    event->accept();
    Form_Unload();
}

bool frmMDI::askDocumentsToClose()
{
    // Every document is asked in turn; the first refusal keeps everything open.
    const QList<frmNotePad *> documents = OpenDocuments();
    for (frmNotePad *document : documents) {
        if (!FileCommands::QueryClose(document->document(), document->Text1))
            return false;
    }
    return true;
}

void frmMDI::Form_Unload()
{
    if (!AnyDocumentOpen())
        endNormally();
}

void frmMDI::endNormally()
{
    // Documents that End() closes without asking keep their journals for the next start.
    if (!AnyDocumentOpen())
        m_recovery->remove();
    Program::End();
}

void frmMDI::keepWorkForSessionEnd()
{
    const QList<frmNotePad *> documents = OpenDocuments();
    for (frmNotePad *document : documents) {
        if (RecoveryJournal *journal = document->journal())
            journal->flush();
    }
    Session::Save(this, m_area);
    m_sessionEnding = true;
}

void frmMDI::endKeepingWork()
{
    keepWorkForSessionEnd();
    // Nothing is left to recover: the end is a normal one.
    const QList<frmNotePad *> documents = OpenDocuments();
    if (std::none_of(documents.begin(), documents.end(),
            [](frmNotePad *document) { return document->document().isModified(); }))
        m_recovery->remove();
    // Documents that End() closes keep their journals for the next start.
    Program::End();
}

void frmMDI::mnuFNew_Click()
{
    FileCommands::NewDocument();
}

void frmMDI::mnuFOpen_Click()
{
    FileCommands::OpenFromDialog();
}

void frmMDI::mnuFExit_Click()
{
    Session::Save(this, m_area);
    endNormally();
}

void frmMDI::mnuRecentFile_Click(int index)
{
    FileCommands::OpenRecentFile(mnuRecentFile[index]->data().toString());
}

void frmMDI::mnuOptions_Click()
{
    Toolbar::OptionsMenuOpened(mnuOToolbar);
    mnuOStatusBar->setChecked(StatusBar::IsShown());
}

void frmMDI::mnuOToolbar_Click()
{
    Toolbar::ToggleToolbar(mnuOToolbar);
}

void frmMDI::Ab_Click()
{
    About::ShowAbout();
}

frmMDI *StartProgram(FramePlace place)
{
    QApplication::setWindowIcon(programIcon());
    auto *frame = new frmMDI;
    frame->setAttribute(Qt::WA_DeleteOnClose);
    if (place == FramePlace::BesideAnother)
        frame->startBesideAnother();
    frame->Form_Load();
    return frame;
}
