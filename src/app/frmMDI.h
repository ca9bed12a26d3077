#pragma once

#include "documents/recovery/RecoveryFolder.h"
#include "documents/window/DocumentFrame.h"
#include "platform/widgets/FileDialog.h"
#include "platform/widgets/Menus.h"
#include "recent/RecentFiles.h"

#include <QMainWindow>

#include <array>
#include <memory>

class QFrame;
class QMdiArea;
class QMdiSubWindow;
class StatusBar;
class frmNotePad;

// The program's frame: holds every document window, the toolbar strip and the file dialog, shows
// its own short menu while no document window is open, and ends the program when it closes.
class frmMDI : public QMainWindow, public DocumentFrame
{
    Q_OBJECT

public:
    explicit frmMDI(QWidget *parent = nullptr);
    ~frmMDI() override;

    // The running program's frame, or nullptr before start-up and after the end. The code below
    // the frame reaches it only as a DocumentFrame.
    static frmMDI *instance();

    // Runs the start-up sequence.
    void Form_Load();
    // Before Form_Load: the frame starts beside another one (see FramePlace).
    void startBesideAnother() { m_besideAnother = true; }

    void addDocumentWindow(frmNotePad *document) override;
    frmNotePad *activeDocument() const override;
    QString Caption() const override;
    FileDialog &fileDialog() override { return CMDialog1; }
    // Whether the frame is asking its documents to close.
    bool isClosing() const { return m_closing; }

    // The session ends (a logout, SIGTERM): the session is written and the program ends at once,
    // asking nothing, every unsaved change on disk in its journal, to be offered back at the
    // next start.
    void endKeepingWork();
    // The session manager asks the program to keep its data, as the session may end: everything
    // is written as endKeepingWork() writes it, and the close that ends the session then asks
    // nothing. A close by the user still asks.
    void keepWorkForSessionEnd();
    QMdiArea *workspace() const { return m_area; }

    QFrame *picToolbar = nullptr;
    StatusBar *StatusBar1 = nullptr;
    FileDialog CMDialog1;

    QMenu *mnuFile = nullptr;
    QAction *mnuFNew = nullptr;
    QAction *mnuFOpen = nullptr;
    QAction *mnuFExit = nullptr;
    QAction *mnuSeparator = nullptr;
    RecentFiles::MenuItems mnuRecentFile {};
    QMenu *mnuOptions = nullptr;
    QAction *mnuOToolbar = nullptr;
    QAction *mnuOStatusBar = nullptr;
    QAction *mnuOReopenAtStart = nullptr;
    QMenu *H = nullptr;
    QAction *Ab = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createToolbarStrip();
    void createMenus();
    void placeOnScreen();
    void stepAsideFromAnotherFrame();
    void updateMenuBar();
    void fitMenuBar();
    void checkActiveFile();
    bool askDocumentsToClose();
    void Form_Unload();
    void endNormally();

    void mnuFNew_Click();
    void mnuFOpen_Click();
    void mnuFExit_Click();
    void mnuRecentFile_Click(int index);
    void mnuOptions_Click();
    void mnuOToolbar_Click();
    void Ab_Click();

    QMdiArea *m_area = nullptr;
    QList<QMenu *> m_menus;
    MenuBarHost *m_menuHost = nullptr;
    bool m_closing = false;
    bool m_sessionEnding = false;
    bool m_besideAnother = false;
    // This run's recovery journals; left as they are unless the program ends normally.
    std::unique_ptr<RecoveryFolder::Own> m_recovery;
};

// Where a frame starts: in its own place (the remembered one, or the design's), or, when another
// frame of the program is on the display already, a title bar's height down and right of it, so
// that it does not hide that one exactly.
enum class FramePlace { Own, BesideAnother };

// Starts the program: creates the frame and runs its start-up sequence.
frmMDI *StartProgram(FramePlace place = FramePlace::Own);
