#pragma once

#include "documents/codec/LegacyEncodings.h"
#include "documents/model/DocumentView.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/WindowArrange.h"
#include "recent/RecentFiles.h"

#include <QList>
#include <QWidget>

#include <array>
#include <functional>

class LineNumberArea;
class Document;
class QActionGroup;
class QMdiArea;
class QMdiSubWindow;
class RecoveryJournal;
class TextBox;

// A document window: a child window of the frame that edits one document in one text box.
// Its slot in the document table is written in its Tag; the slot's record holds the document,
// whose caption the window shows.
class frmNotePad : public QWidget
{
    Q_OBJECT

public:
    explicit frmNotePad(const QString &tag, QWidget *parent = nullptr);

    const QString &Tag() const { return m_tag; }
    int slot() const { return m_tag.toInt(); }

    // The document this window shows: its slot's.
    Document &document() const;

    QString Caption() const;
    void setCaption(const QString &caption);

    // The menus the frame shows while this window is active.
    const QList<QMenu *> &menus() const { return m_menus; }

    // Builds the font menu: one item per screen font, in the screen's order.
    void Form_Load();

    // Closes this window with its child window of the workspace; the close request runs first
    // and may refuse.
    bool closeWindow();
    // Closes without asking again: the frame has already asked (its close protocol).
    void unloadAfterAsking();
    bool isUnloaded() const { return m_unloaded; }

    QMdiSubWindow *subWindow() const;

    // Keeps the document's unsaved changes for recovery after a crash.
    RecoveryJournal *journal() const { return m_journal; }

    TextBox *Text1 = nullptr;

    QMenu *mnuFile = nullptr;
    QAction *mnuFNew = nullptr;
    QAction *mnuFOpen = nullptr;
    QAction *mnuFClose = nullptr;
    QAction *mnuFSave = nullptr;
    QAction *mnuFSaveAs = nullptr;
    QAction *mnuFSaveAll = nullptr;
    QAction *mnuFSepPrint = nullptr;
    QAction *mnuFReload = nullptr;
    QAction *mnuFPrint = nullptr;
    QAction *mnuFSep = nullptr;
    QAction *mnuFExit = nullptr;
    RecentFiles::MenuItems mnuRecentFile {};
    QMenu *mnuEdit = nullptr;
    QAction *mnuEUndo = nullptr;
    QAction *mnuERedo = nullptr;
    QAction *mnuESep0 = nullptr;
    QAction *mnuECut = nullptr;
    QAction *mnuECopy = nullptr;
    QAction *mnuEPaste = nullptr;
    QAction *mnuEDelete = nullptr;
    QAction *mnuESep1 = nullptr;
    QAction *mnuESelectAll = nullptr;
    QAction *mnuETime = nullptr;
    QMenu *mnuSearch = nullptr;
    QAction *mnuSFind = nullptr;
    QAction *mnuSFindNext = nullptr;
    QAction *mnuSFindPrevious = nullptr;
    QAction *mnuSReplace = nullptr;
    QAction *mnuSGoTo = nullptr;
    QMenu *mnuOptions = nullptr;
    QAction *mnuOToolbar = nullptr;
    QMenu *mnuFont = nullptr;
    QList<QAction *> mnuFontName;
    QAction *mnuOSepView = nullptr;
    QAction *mnuOStatusBar = nullptr;
    QAction *mnuOWordWrap = nullptr;
    QAction *mnuOLineNumbers = nullptr;
    QMenu *mnuOTabWidth = nullptr;
    QList<QAction *> mnuOTabWidthItem;
    QAction *mnuOAutoIndent = nullptr;
    QMenu *mnuOZoom = nullptr;
    QAction *mnuOZoomIn = nullptr;
    QAction *mnuOZoomOut = nullptr;
    QAction *mnuOZoomReset = nullptr;
    // How the document goes into its file: the encoding and line breaks of the next save, and
    // reading it again in another encoding.
    QMenu *mnuOEncoding = nullptr;
    QList<QAction *> mnuOEncodingName;
    QMenu *mnuOReopen = nullptr;
    QList<QAction *> mnuOReopenName;
    // The legacy code pages of Options > Encoding, in a submenu for each family (as in Reopen
    // with Encoding); each item's data is its encoding.
    QList<QAction *> mnuOEncodingLegacy;
    QMenu *mnuOLineBreaks = nullptr;
    QList<QAction *> mnuOLineBreakName;
    QAction *mnuOReopenAtStart = nullptr;
    QMenu *mnuWindow = nullptr;
    QAction *mnuWCascade = nullptr;
    QAction *mnuWTile = nullptr;
    QAction *mnuWArrange = nullptr;
    QAction *mnuWSepTabs = nullptr;
    QAction *mnuWTabbed = nullptr;
    QMenu *H = nullptr;
    QAction *Ab1 = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void createText1();
    void createMenus();
    void createFileMenu();
    void createEditMenu();
    void createSearchMenu();
    void createOptionsMenu();
    void createViewItems();
    void createZoomMenu();
    void createEncodingMenus();
    // Adds a submenu of each family of legacy code pages to `menu`; choosing one calls `chosen`.
    // Where `checked` is given, the items are checkable choices of it (mnuOEncodingLegacy).
    void addFamilyMenus(
        QMenu *menu, QActionGroup *checked, const std::function<void(TextFile::Encoding)> &chosen);
    static QString familyName(LegacyEncodings::Family family);
    void markCurrentEncoding();
    void markCurrentLineBreaks();
    void createWindowMenu();
    void createHelpMenu();

    void showCaption(const QString &caption);
    // The menus that act on the text take no choice while the window is an icon.
    void holdTextMenus();
    void Form_Resize();
    void Form_Unload();
    void Text1_Change();
    void mnuFExit_Click();
    void mnuRecentFile_Click(int index);
    void mnuFontName_Click(int index);
    void markCurrentFont();

    void mnuFReload_Click();
    void mnuFPrint_Click();
    // The view items: each changes this document's view and is remembered for new documents.
    void changeView(const std::function<void(DocumentView &)> &change);
    void markViewItems();
    void zoomBy(int steps);
    // Shows the text as the document's view says.
    void showView();

    // The Window menu's commands, on the workspace this window sits in. Arranging shows the
    // windows as windows again, not as tabs.
    void arrange(WindowArrange::Mode mode);
    void mnuWTabbed_Click(bool tabbed);
    QMdiArea *workspace() const;
    // Text1 while the window is loaded, otherwise nullptr.
    TextBox *loadedText() const;

    QString m_tag;
    QList<QMenu *> m_menus;
    LineNumberArea *m_lineNumbers = nullptr;
    bool m_closeAgreed = false;
    bool m_unloaded = false;
    RecoveryJournal *m_journal = nullptr;
};
