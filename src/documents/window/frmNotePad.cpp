/*
 * Builds one document's window and turns what the user does there into changes of the document.
 * The constructor makes the text box, then the menus, whose actions pass work to the command
 * namespaces or change the document's view. Changes of caption and view travel one way: the window
 * writes them to the document, whose signals call showCaption and showView to bring the window
 * into line. Checks in the menus are mostly set as a menu is opened, from the state at that
 * moment. Closing runs through closeEvent, which may refuse, to Form_Unload, after which
 * m_unloaded keeps late events from touching the document's record.
 */
#include "documents/window/frmNotePad.h"

#include "about/About.h"
#include "documents/marks/StrayByteMarks.h"
#include "documents/model/Document.h"
#include "documents/model/DocumentTable.h"
#include "documents/model/ViewOptions.h"
#include "documents/recovery/RecoveryJournal.h"
#include "documents/storage/DocumentFiles.h"
#include "documents/window/DocumentWindows.h"
#include "documents/window/EditCommands.h"
#include "documents/window/EncodingCommands.h"
#include "documents/window/FileCommands.h"
#include "documents/window/Printing.h"
#include "documents/window/ReopenOption.h"
#include "documents/window/StatusBar.h"
#include "platform/desktop/DesignFonts.h"
#include "platform/desktop/FileDrops.h"
#include "platform/desktop/Screen.h"
#include "platform/text/LineNumberArea.h"
#include "platform/text/TextBox.h"
#include "platform/widgets/MessageBox.h"
#include "platform/widgets/Twips.h"
#include "platform/widgets/WindowArrange.h"
#include "platform/widgets/Workspace.h"
#include "recent/RecentFiles.h"
#include "search/FindCommands.h"
#include "search/GoToLine.h"
#include "search/MatchHighlights.h"
#include "toolbar/Toolbar.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrintDialog>
#include <QPrinter>

// The order matters. The tag's slot must already hold a document, since the first line asks for
// it. captionChanged is connected before the caption is set, so that the title follows. The
// journal and the menus use Text1, and Form_Load fills a font menu that createMenus has made. The
// first view is set before viewChanged is connected, hence the direct call of showView at the end.
frmNotePad::frmNotePad(const QString &tag, QWidget *parent)
    : QWidget(parent)
    , m_tag(tag)
{
    connect(&document(), &Document::captionChanged, this, &frmNotePad::showCaption);
    setCaption(tr("Untitled"));
    setFont(DesignFonts::sansSerif());
    resize(Twips::size(5670, 3990));
    createText1();
    m_journal = new RecoveryJournal(document(), Text1, this);
    createMenus();
    Form_Load();
    document().setView(ViewOptions::ForNewDocument());
    connect(&document(), &Document::viewChanged, this, &frmNotePad::showView);
    showView();
}

// Looked up in the table on each call instead of being kept. A tag that is not a number reads as
// slot 0, because toInt() gives 0 when it fails.
Document &frmNotePad::document() const
{
    return DocStates[slot()].document();
}

QString frmNotePad::Caption() const
{
    return document().caption();
}

// Writes to the document alone; the window's title changes when captionChanged comes back to
// showCaption.
void frmNotePad::setCaption(const QString &caption)
{
    document().setCaption(caption);
}

void frmNotePad::showCaption(const QString &caption)
{
    // "[*]" would be taken for Qt's modified-marker placeholder; doubled it shows as itself.
    QString title = caption;
    // A file "a[*].txt" gets the title "a[*][*].txt", which Qt displays as "a[*].txt".
    title.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
    setWindowTitle(title);
}

void frmNotePad::createText1()
{
    Text1 = new TextBox(this);
    // A starting size, 15 twips less each way than the window's own; Form_Resize later fits the
    // text box to the whole window.
    Text1->setGeometry(QRect(QPoint(0, 0), Twips::size(5655, 3975)));
    Text1->setFont(font());
    connect(Text1, &TextBox::changed, this, &frmNotePad::Text1_Change);
    connect(Text1, &TextBox::focusReceived, this, [] { FindCommands::DocumentTextFocused(); });
    // Focus given to the window lands in the text box, so activating the window is enough to type
    // in it.
    setFocusProxy(Text1);
    new StrayByteMarks(Text1);
    new MatchHighlights(Text1);
    // Drops are taken on the viewport because a scroll area such as QPlainTextEdit receives its
    // drag and drop events there, not on its outer frame.
    FileDrops::Accept(Text1->viewport(), FileCommands::OpenDroppedFiles, FileDrops::Text::Taken);
    m_lineNumbers = new LineNumberArea(Text1);
    connect(Text1, &TextBox::zoomRequested, this, &frmNotePad::zoomBy);
}

// Text1 must exist by now, as the Edit menu connects to its signals. createEncodingMenus adds to
// the Options menu and so has to come after createOptionsMenu.
void frmNotePad::createMenus()
{
    createFileMenu();
    createEditMenu();
    createSearchMenu();
    createOptionsMenu();
    createEncodingMenus();
    createWindowMenu();
    createHelpMenu();

    // The text box leaves the menus' own shortcuts to the menus, those of submenus too.
    QList<QKeySequence> shortcuts;
    QList<QAction *> onTheText;
    // These concern windows and not the text, so their keys are left out of the hold below and
    // still work while this window is an icon.
    const QList<QAction *> windowItems {mnuFNew, mnuFOpen, mnuFClose, mnuFExit};
    QList<QMenu *> menus = m_menus;
    // Walks the menus level by level: a menu is taken from the front and its submenus join the
    // back, so the Zoom keys are reached through Options. The list is a copy, which leaves m_menus
    // whole.
    while (!menus.isEmpty()) {
        const QList<QAction *> items = menus.takeFirst()->actions();
        for (QAction *item : items) {
            shortcuts << item->shortcuts();
            if (!item->shortcuts().isEmpty() && !windowItems.contains(item))
                onTheText << item;
            if (item->menu())
                menus << item->menu();
        }
    }
    // Collected once, here. Items added afterwards, such as the fonts of Form_Load, are not in the
    // list, so an item with a shortcut has to be made before this point.
    Text1->setReservedShortcuts(shortcuts);
    // An icon's text is not shown: no key acts on it (the window list and the switch keys
    // restore it first).
    Menus::holdShortcuts(onTheText, this, [this] { return isHidden(); });
}

void frmNotePad::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    holdTextMenus();
}

void frmNotePad::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    holdTextMenus();
}

void frmNotePad::holdTextMenus()
{
    // Hidden by its child window, which is an icon now; a frame minimised hides it without that.
    const bool shown = !isHidden();
    // Encoding and Line Breaks are submenus of Options and are disabled one by one, so that the
    // rest of Options stays usable for an icon.
    for (QMenu *menu : {mnuEdit, mnuSearch, mnuOEncoding, mnuOLineBreaks})
        menu->menuAction()->setEnabled(shown);
}

void frmNotePad::createFileMenu()
{
    mnuFile = Menus::addMenu(m_menus, this, tr("&File"));
    mnuFNew = Menus::addItem(mnuFile, tr("&New"), QKeySequence(Qt::CTRL | Qt::Key_N));
    mnuFOpen = Menus::addItem(mnuFile, tr("&Open..."), QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuFClose = Menus::addItem(mnuFile, tr("&Close"));
    // Sets both keys at once, since setShortcuts replaces the whole list; the first is the primary
    // one.
    mnuFClose->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::CTRL | Qt::Key_F4)});
    mnuFSave = Menus::addItem(mnuFile, tr("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuFSaveAs = Menus::addItem(
        mnuFile, tr("Save &As..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    mnuFSaveAll
        = Menus::addItem(mnuFile, tr("Save A&ll"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
    mnuFSepPrint = Menus::addItem(mnuFile, QStringLiteral("-"));
    mnuFReload = Menus::addItem(mnuFile, tr("&Reload"), QKeySequence(Qt::Key_F5));
    mnuFPrint = Menus::addItem(mnuFile, tr("&Print..."), QKeySequence(Qt::CTRL | Qt::Key_P));
    mnuFSep = Menus::addItem(mnuFile, QStringLiteral("-"));
    mnuFExit = Menus::addItem(mnuFile, tr("E&xit"), QKeySequence(Qt::CTRL | Qt::Key_Q));
    RecentFiles::AddMenuItems(mnuFile, mnuRecentFile, RecentFiles::Owner::Document);
    Menus::listWindowsAtEnd(mnuFile, this);

    // Passing `this` as the context ends the connection with the window, so no handler runs on a
    // window that has been destroyed. The same holds for the other menus' handlers.
    connect(mnuFNew, &QAction::triggered, this, [] { FileCommands::NewDocument(); });
    connect(mnuFOpen, &QAction::triggered, this, [] { FileCommands::OpenFromDialog(); });
    connect(mnuFClose, &QAction::triggered, this, [this] { closeWindow(); });
    connect(mnuFSave, &QAction::triggered, this, [this] { FileCommands::Save(document(), Text1); });
    connect(
        mnuFSaveAs, &QAction::triggered, this, [this] { FileCommands::SaveAs(document(), Text1); });
    connect(mnuFSaveAll, &QAction::triggered, this, [] { FileCommands::SaveAll(); });
    connect(mnuFReload, &QAction::triggered, this, [this] { mnuFReload_Click(); });
    connect(mnuFPrint, &QAction::triggered, this, [this] { mnuFPrint_Click(); });
    // Only a document with a file has something to reload, and only into a text that is shown;
    // F5 follows the file as the document gets one.
    const auto enableReload
        = [this] { mnuFReload->setEnabled(!document().path().isEmpty() && !isHidden()); };
    // The state is worked out at three moments: when the File menu is clicked, when the document's
    // path changes, and once now for the start.
    Menus::onClick(mnuFile, this, enableReload);
    connect(&document(), &Document::pathChanged, this, enableReload);
    enableReload();
    connect(mnuFExit, &QAction::triggered, this, [this] { mnuFExit_Click(); });
    // Entry 0 gets no handler here. The captured i is the index that mnuRecentFile_Click looks up
    // again, so it must stay the item's place in mnuRecentFile.
    for (int i = 1; i < int(mnuRecentFile.size()); ++i)
        connect(mnuRecentFile[i], &QAction::triggered, this, [this, i] { mnuRecentFile_Click(i); });
}

void frmNotePad::createEditMenu()
{
    mnuEdit = Menus::addMenu(m_menus, this, tr("&Edit"));
    mnuEUndo = Menus::addItem(mnuEdit, tr("&Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    mnuERedo = Menus::addItem(mnuEdit, tr("&Redo"), QKeySequence(Qt::CTRL | Qt::Key_Y));
    // setShortcuts replaces the list, so Ctrl+Y is read back and put first to remain the primary
    // key. Cut is extended the same way below.
    mnuERedo->setShortcuts({mnuERedo->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    mnuESep0 = Menus::addItem(mnuEdit, QStringLiteral("-"));
    mnuECut = Menus::addItem(mnuEdit, tr("Cu&t"), QKeySequence(Qt::CTRL | Qt::Key_X));
    // Shift+Delete is the platform's other Cut key, beside Ctrl+Insert and Shift+Insert, which
    // the text box takes as Copy and Paste itself.
    mnuECut->setShortcuts({mnuECut->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_Delete)});
    mnuECopy = Menus::addItem(mnuEdit, tr("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C));
    mnuEPaste = Menus::addItem(mnuEdit, tr("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V));
    mnuEDelete = Menus::addItem(mnuEdit, tr("De&lete"), QKeySequence(Qt::Key_Delete));
    mnuESep1 = Menus::addItem(mnuEdit, QStringLiteral("-"));
    mnuESelectAll = Menus::addItem(mnuEdit, tr("Select &All"), QKeySequence(Qt::CTRL | Qt::Key_A));
    mnuETime = Menus::addItem(mnuEdit, tr("Time/&Date"));

    // Both start disabled because the text box signals only changes of availability; without this
    // they would look usable before the first edit.
    mnuEUndo->setEnabled(false);
    mnuERedo->setEnabled(false);
    connect(Text1, &QPlainTextEdit::undoAvailable, mnuEUndo, &QAction::setEnabled);
    connect(Text1, &QPlainTextEdit::redoAvailable, mnuERedo, &QAction::setEnabled);
    connect(mnuEUndo, &QAction::triggered, Text1, &QPlainTextEdit::undo);
    connect(mnuERedo, &QAction::triggered, Text1, &QPlainTextEdit::redo);
    connect(mnuECut, &QAction::triggered, this, [] { EditCommands::CutSelection(); });
    connect(mnuECopy, &QAction::triggered, this, [] { EditCommands::CopySelection(); });
    connect(mnuEPaste, &QAction::triggered, this, [] { EditCommands::PasteClipboard(); });
    connect(mnuEDelete, &QAction::triggered, this, [] { EditCommands::Delete(); });
    connect(mnuESelectAll, &QAction::triggered, this, [] { EditCommands::SelectAll(); });
    connect(mnuETime, &QAction::triggered, this, [this] { EditCommands::InsertTimeDate(Text1); });
}

// The handlers call loadedText() at the moment of the choice, not when the menu is built, so that
// the search commands receive nullptr once the window has been unloaded.
void frmNotePad::createSearchMenu()
{
    mnuSearch = Menus::addMenu(m_menus, this, tr("&Search"));
    mnuSFind = Menus::addItem(mnuSearch, tr("&Find"), QKeySequence(Qt::CTRL | Qt::Key_F));
    mnuSFindNext = Menus::addItem(mnuSearch, tr("Find &Next"), QKeySequence(Qt::Key_F3));
    mnuSFindPrevious
        = Menus::addItem(mnuSearch, tr("Find &Previous"), QKeySequence(Qt::SHIFT | Qt::Key_F3));
    mnuSReplace = Menus::addItem(mnuSearch, tr("&Replace..."), QKeySequence(Qt::CTRL | Qt::Key_H));
    mnuSGoTo = Menus::addItem(mnuSearch, tr("&Go To..."), QKeySequence(Qt::CTRL | Qt::Key_G));

    connect(mnuSFind, &QAction::triggered, this, [this] { FindCommands::ShowFind(loadedText()); });
    connect(
        mnuSFindNext, &QAction::triggered, this, [this] { FindCommands::FindNext(loadedText()); });
    connect(mnuSFindPrevious, &QAction::triggered, this,
        [this] { FindCommands::FindPrevious(loadedText()); });
    connect(mnuSReplace, &QAction::triggered, this,
        [this] { FindCommands::ShowReplace(loadedText()); });
    connect(mnuSGoTo, &QAction::triggered, this, [this] { GoToLine::Ask(loadedText()); });
}

void frmNotePad::createOptionsMenu()
{
    mnuOptions = Menus::addMenu(m_menus, this, tr("&Options"));
    mnuOToolbar = Menus::addItem(mnuOptions, tr("&Toolbar"));
    mnuOToolbar->setCheckable(true);
    mnuFont = mnuOptions->addMenu(tr("&Font"));
    // A placeholder that becomes the first screen font in Form_Load. Its handler is connected
    // below with index 0; the other fonts are connected as they are added. With no screen fonts it
    // keeps this caption.
    mnuFontName.append(Menus::addItem(mnuFont, QStringLiteral("FontName")));
    mnuOReopenAtStart = ReopenOption::AddMenuItem(mnuOptions);
    createViewItems();

    Menus::onClick(mnuOptions, this, [this] { Toolbar::OptionsMenuOpened(mnuOToolbar); });
    Menus::onClick(mnuFont, this, [this] { markCurrentFont(); });
    connect(
        mnuOToolbar, &QAction::triggered, this, [this] { Toolbar::ToggleToolbar(mnuOToolbar); });
    connect(mnuFontName[0], &QAction::triggered, this, [this] { mnuFontName_Click(0); });
}

void frmNotePad::createViewItems()
{
    mnuOSepView = Menus::addItem(mnuOptions, QStringLiteral("-"));
    mnuOStatusBar = Menus::addItem(mnuOptions, tr("&Status Bar"));
    mnuOWordWrap = Menus::addItem(mnuOptions, tr("&Word Wrap"));
    mnuOLineNumbers = Menus::addItem(mnuOptions, tr("Line &Numbers"));
    for (QAction *item : {mnuOStatusBar, mnuOWordWrap, mnuOLineNumbers})
        item->setCheckable(true);
    mnuOTabWidth = mnuOptions->addMenu(tr("T&ab Width"));
    auto *widths = new QActionGroup(mnuOTabWidth);
    for (int width : ViewOptions::TabWidths) {
        // The mark goes before the number, so a width of 4 would read "&4 Characters" and be
        // chosen with the key 4. The data holds the bare number for markViewItems.
        QAction *item = Menus::addItem(mnuOTabWidth, tr("&%1 Characters").arg(width));
        item->setCheckable(true);
        item->setData(width);
        widths->addAction(item);
        mnuOTabWidthItem.append(item);
        connect(item, &QAction::triggered, this, [this, width] {
            changeView([width](Document::View &view) { view.tabWidth = width; });
        });
    }
    mnuOAutoIndent = Menus::addItem(mnuOptions, tr("Auto &Indent"));
    mnuOAutoIndent->setCheckable(true);
    // Auto indent is not part of the document's view, so showView does not set it; a new text box
    // has to take the remembered choice here.
    Text1->setAutoIndent(ViewOptions::AutoIndent());
    createZoomMenu();

    Menus::onClick(mnuOptions, this, [this] { markViewItems(); });
    // triggered carries the item's state after the click, so it can be passed on as the new choice
    // without asking the bar.
    connect(
        mnuOStatusBar, &QAction::triggered, this, [](bool shown) { StatusBar::SetShown(shown); });
    connect(mnuOWordWrap, &QAction::triggered, this,
        [this](bool on) { changeView([on](Document::View &view) { view.wordWrap = on; }); });
    connect(mnuOLineNumbers, &QAction::triggered, this,
        [this](bool on) { changeView([on](Document::View &view) { view.lineNumbers = on; }); });
    // One choice for every document, the open ones too.
    connect(mnuOAutoIndent, &QAction::triggered, this, [](bool on) {
        // Remembered first for windows still to come, then set on the open ones, this window
        // included.
        ViewOptions::RememberAutoIndent(on);
        const QList<frmNotePad *> windows = OpenDocuments();
        for (frmNotePad *window : windows)
            window->Text1->setAutoIndent(on);
    });
}

void frmNotePad::createZoomMenu()
{
    // The keypad's keys zoom too; with Ctrl they never type.
    mnuOZoom = mnuOptions->addMenu(tr("&Zoom"));
    mnuOZoomIn = Menus::addItem(mnuOZoom, tr("Zoom &In"));
    // Ctrl+= is there beside Ctrl++ because on many keyboards the plus sign is typed with Shift on
    // the = key.
    mnuOZoomIn->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal),
            QKeySequence(Qt::ControlModifier | Qt::KeypadModifier | Qt::Key_Plus)});
    mnuOZoomOut = Menus::addItem(mnuOZoom, tr("Zoom &Out"));
    mnuOZoomOut->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Minus),
        QKeySequence(Qt::ControlModifier | Qt::KeypadModifier | Qt::Key_Minus)});
    mnuOZoomReset = Menus::addItem(mnuOZoom, tr("&Normal Size"));
    mnuOZoomReset->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_0),
        QKeySequence(Qt::ControlModifier | Qt::KeypadModifier | Qt::Key_0)});

    connect(mnuOZoomIn, &QAction::triggered, this, [this] { zoomBy(1); });
    connect(mnuOZoomOut, &QAction::triggered, this, [this] { zoomBy(-1); });
    // Goes straight to setView, as zoomBy does, without the ViewOptions::Remember of changeView.
    connect(mnuOZoomReset, &QAction::triggered, this, [this] {
        Document::View view = document().view();
        view.zoom = ViewOptions::NormalZoom;
        document().setView(view);
    });
}

void frmNotePad::createEncodingMenus()
{
    mnuOptions->addSeparator();
    mnuOEncoding = mnuOptions->addMenu(tr("&Encoding"));
    // One group spans the items directly in this menu and those in the family submenus, so
    // choosing an encoding in one place unchecks the one chosen in another.
    auto *encodings = new QActionGroup(mnuOEncoding);
    for (const TextFile::Format &encoding : EncodingCommands::SaveEncodings()) {
        QAction *item = Menus::addItem(mnuOEncoding, TextFile::encodingName(encoding));
        item->setCheckable(true);
        encodings->addAction(item);
        // The format is captured by value, since the loop's reference is gone by the time the item
        // is clicked. Items are appended in the order of SaveEncodings(), which
        // markCurrentEncoding relies on.
        connect(item, &QAction::triggered, this,
            [this, encoding] { EncodingCommands::ChooseEncoding(document(), encoding); });
        mnuOEncodingName.append(item);
    }
    // The legacy items choose their encoding without a byte order mark, which is what the false
    // stands for.
    addFamilyMenus(mnuOEncoding, encodings, [this](TextFile::Encoding encoding) {
        EncodingCommands::ChooseEncoding(document(), {encoding, false});
    });
    mnuOEncoding->addSeparator();
    mnuOReopen = mnuOEncoding->addMenu(tr("&Reopen with Encoding"));
    for (TextFile::Encoding encoding : EncodingCommands::ReadEncodings()) {
        const QString name = TextFile::encodingName({encoding, false});
        QAction *item = Menus::addItem(mnuOReopen, name);
        connect(item, &QAction::triggered, this, [this, encoding] {
            EncodingCommands::ReopenWithEncoding(document(), Text1, encoding);
        });
        mnuOReopenName.append(item);
    }
    mnuOReopen->addSeparator();
    // No group is passed: reopening is an action, not a state, so these items are not checkable
    // and stay out of mnuOEncodingLegacy.
    addFamilyMenus(mnuOReopen, nullptr, [this](TextFile::Encoding encoding) {
        EncodingCommands::ReopenWithEncoding(document(), Text1, encoding);
    });

    mnuOLineBreaks = mnuOptions->addMenu(tr("&Line Breaks"));
    // A file that mixes kinds has none of them checked.
    auto *lineBreaks = new QActionGroup(mnuOLineBreaks);
    // Optional exclusion also lets a click uncheck the kind that is checked. The handler still
    // receives that kind, and markCurrentLineBreaks sets the checks anew when the menu is next
    // opened.
    lineBreaks->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    const std::pair<TextFile::LineBreak, QString> kinds[] = {
        {TextFile::LineBreak::CrLf, tr("CR LF (&Windows)")},
        {TextFile::LineBreak::Lf, tr("LF (&Unix)")},
        {TextFile::LineBreak::Cr, tr("CR (Classic &Mac)")},
    };
    for (const auto &[breakKind, caption] : kinds) {
        // Clang's C++20 can't capture a structured binding yet.
        const TextFile::LineBreak kind = breakKind;
        QAction *item = Menus::addItem(mnuOLineBreaks, caption);
        item->setCheckable(true);
        item->setData(int(kind));
        lineBreaks->addAction(item);
        connect(item, &QAction::triggered, this,
            [this, kind] { EncodingCommands::ChooseLineBreaks(document(), Text1, kind); });
        mnuOLineBreakName.append(item);
    }

    Menus::onClick(mnuOEncoding, this, [this] { markCurrentEncoding(); });
    Menus::onClick(mnuOLineBreaks, this, [this] { markCurrentLineBreaks(); });
}

// `chosen` is copied into each item's handler: callers pass a temporary, which is gone when this
// returns, long before a click. `checked` decides two things together, whether the items are
// checkable and whether they are recorded for markCurrentEncoding.
void frmNotePad::addFamilyMenus(
    QMenu *menu, QActionGroup *checked, const std::function<void(TextFile::Encoding)> &chosen)
{
    for (const EncodingCommands::Family &family : EncodingCommands::LegacyFamilies()) {
        QMenu *submenu = menu->addMenu(familyName(family.family));
        for (TextFile::Encoding encoding : family.encodings) {
            QAction *item
                = Menus::addItem(submenu, Menus::literalCaption(LegacyEncodings::name(encoding)));
            item->setData(int(encoding));
            connect(item, &QAction::triggered, this, [chosen, encoding] { chosen(encoding); });
            if (checked) {
                item->setCheckable(true);
                checked->addAction(item);
                mnuOEncodingLegacy.append(item);
            }
        }
    }
}

// The access keys differ across the families, as these captions share a menu: Thai uses its i
// because Turkish, Hebrew and Arabic have T, H and A. A new family needs a letter that is still
// free; R is taken too, by Reopen with Encoding. A value without a case gives an empty caption.
QString frmNotePad::familyName(LegacyEncodings::Family family)
{
    using Family = LegacyEncodings::Family;
    switch (family) {
    case Family::Unicode:
        return tr("&Unicode");
    case Family::WesternEuropean:
        return tr("&Western European");
    case Family::CentralEuropean:
        return tr("&Central European");
    case Family::SouthEuropean:
        return tr("&South European");
    case Family::Baltic:
        return tr("&Baltic");
    case Family::Cyrillic:
        return tr("C&yrillic");
    case Family::Greek:
        return tr("&Greek");
    case Family::Turkish:
        return tr("&Turkish");
    case Family::Hebrew:
        return tr("&Hebrew");
    case Family::Arabic:
        return tr("&Arabic");
    case Family::Thai:
        return tr("Tha&i");
    case Family::Vietnamese:
        return tr("&Vietnamese");
    case Family::ChineseSimplified:
        return tr("Chinese Si&mplified");
    case Family::ChineseTraditional:
        return tr("Chinese Tra&ditional");
    case Family::Japanese:
        return tr("&Japanese");
    case Family::Korean:
        return tr("&Korean");
    }
    return QString();
}

void frmNotePad::markCurrentEncoding()
{
    const TextFile::Format format = document().format();
    const QList<TextFile::Format> encodings = EncodingCommands::SaveEncodings();
    // Items and formats are paired by index, so SaveEncodings() must return the same list in the
    // same order as when the menu was built. The byte order mark is compared too, which tells
    // apart two entries of one encoding that differ only in it.
    for (qsizetype i = 0; i < encodings.size(); ++i) {
        mnuOEncodingName[i]->setChecked(encodings[i].encoding == format.encoding
            && encodings[i].byteOrderMark == format.byteOrderMark);
    }
    for (QAction *item : std::as_const(mnuOEncodingLegacy))
        item->setChecked(TextFile::Encoding(item->data().toInt()) == format.encoding);
    // Only a document that has a file can read it again.
    mnuOReopen->setEnabled(!document().path().isEmpty());
}

void frmNotePad::markCurrentLineBreaks()
{
    for (QAction *item : std::as_const(mnuOLineBreakName)) {
        // With both CR LF and LF in the file, the first test fails for each item and none is
        // checked, even though the format still holds one kind.
        item->setChecked(!document().hasMixedLineBreaks()
            && TextFile::LineBreak(item->data().toInt()) == document().format().lineBreak);
    }
}

void frmNotePad::createWindowMenu()
{
    mnuWindow = Menus::addMenu(m_menus, this, tr("&Window"));
    mnuWCascade = Menus::addItem(mnuWindow, tr("&Cascade"));
    mnuWTile = Menus::addItem(mnuWindow, tr("&Tile"));
    mnuWArrange = Menus::addItem(mnuWindow, tr("&Arrange Icons"));
    mnuWSepTabs = Menus::addItem(mnuWindow, QStringLiteral("-"));
    mnuWTabbed = Menus::addItem(mnuWindow, tr("Ta&bbed View"));
    mnuWTabbed->setCheckable(true);

    connect(mnuWCascade, &QAction::triggered, this, [this] { arrange(WindowArrange::Cascade); });
    connect(
        mnuWTile, &QAction::triggered, this, [this] { arrange(WindowArrange::TileHorizontal); });
    connect(
        mnuWArrange, &QAction::triggered, this, [this] { arrange(WindowArrange::ArrangeIcons); });
    connect(mnuWTabbed, &QAction::triggered, this, &frmNotePad::mnuWTabbed_Click);
    // Read from the workspace each time, since the tabbed view belongs to all its windows and may
    // have been switched from another window's menu.
    Menus::onClick(mnuWindow, this, [this] {
        const QMdiArea *area = workspace();
        mnuWTabbed->setChecked(area && Workspace::isTabbed(area));
    });
}

void frmNotePad::createHelpMenu()
{
    H = Menus::addMenu(m_menus, this, tr("Help"));
    Ab1 = Menus::addItem(H, tr("About"));
    connect(Ab1, &QAction::triggered, this, [] { About::ShowAbout(); });
}

// The first font takes over the placeholder and the others are appended, so a font's index is its
// place in mnuFontName: three fonts give items 0, 1 and 2, two of them new. Meant to run once, as
// a second run would append the fonts from index 1 on again.
void frmNotePad::Form_Load()
{
    const QStringList fonts = Screen::FontNames();
    if (fonts.isEmpty())
        return;
    // The plain name is kept as data, because the caption has passed through literalCaption and
    // need not equal the name. Choosing and checking a font both read the data.
    auto setFontItem = [](QAction *item, const QString &name) {
        item->setText(Menus::literalCaption(name));
        item->setData(name);
    };
    setFontItem(mnuFontName[0], fonts.at(0));
    for (int i = 1; i < fonts.size(); ++i) {
        QAction *item = Menus::addItem(mnuFont, QString());
        setFontItem(item, fonts.at(i));
        connect(item, &QAction::triggered, this, [this, i] { mnuFontName_Click(i); });
        mnuFontName.append(item);
    }
}

// Changes the family alone and leaves the document's view as it is; showView then keeps this
// family, since it starts from the text box's current font.
void frmNotePad::mnuFontName_Click(int index)
{
    QFont font = Text1->font();
    font.setFamily(mnuFontName.at(index)->data().toString());
    Text1->setFont(font);
    // Tab stops are measured in the new font's characters.
    showView();
}

// Checks the font the text box shows: the one chosen, or the one the design font resolved to.
void frmNotePad::markCurrentFont()
{
    const QString chosen = Text1->font().family();
    const QString shown = QFontInfo(Text1->font()).family();
    QAction *current = nullptr;
    for (QAction *item : std::as_const(mnuFontName)) {
        const QString name = item->data().toString();
        // The chosen name wins wherever it stands; the resolved one only fills an empty place. If
        // "B" is shown for a chosen "A", a list of B, A first takes B and then replaces it with A,
        // while a list without A keeps B. With neither listed, `current` stays nullptr.
        if (name == chosen || (!current && name == shown))
            current = item;
    }
    Menus::checkOnly(mnuFontName, current);
}

// Changes a copy, as setView is what announces a change and so leads to showView. The whole view
// is then handed to ViewOptions, not just the changed field. Other open documents keep their own
// views.
void frmNotePad::changeView(const std::function<void(Document::View &)> &change)
{
    Document::View view = document().view();
    change(view);
    document().setView(view);
    ViewOptions::Remember(view);
}

// Gathers the checks from where each state lives: the status bar for the frame, the text box for
// auto indent, and the document's view for the rest. A tab width that is not offered leaves all
// the widths unchecked.
void frmNotePad::markViewItems()
{
    const Document::View &view = document().view();
    mnuOStatusBar->setChecked(StatusBar::IsShown());
    mnuOWordWrap->setChecked(view.wordWrap);
    mnuOLineNumbers->setChecked(view.lineNumbers);
    mnuOAutoIndent->setChecked(Text1->autoIndent());
    for (QAction *item : std::as_const(mnuOTabWidthItem))
        item->setChecked(item->data().toInt() == view.tabWidth);
}

// The sign picks the loop: 2 runs the first one twice and ends at 0, so the second is skipped; -1
// runs only the second, once. setView is called once at the end, so several steps are not shown
// one by one.
void frmNotePad::zoomBy(int steps)
{
    Document::View view = document().view();
    for (; steps > 0; --steps)
        view.zoom = ViewOptions::ZoomedIn(view.zoom);
    for (; steps < 0; ++steps)
        view.zoom = ViewOptions::ZoomedOut(view.zoom);
    document().setView(view);
}

void frmNotePad::showView()
{
    const Document::View &view = document().view();
    // The zoom scales the window's font size; the Font menu changes only the family.
    QFont shown = Text1->font();
    // Worked out from the window's own font, which zooming leaves alone, so repeated zooming
    // doesn't compound: at 10 points, a zoom of one and a half times NormalZoom gives 15, whatever
    // was shown before. The window's font must be sized in points, as pointSizeF() is -1 for one
    // sized in pixels.
    shown.setPointSizeF(font().pointSizeF() * view.zoom / ViewOptions::NormalZoom);
    Text1->setFont(shown);
    Text1->setLineWrapMode(view.wordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    // Wrapped lines fit the width and need no bar. Otherwise the bar is always there, so the
    // text's height doesn't jump as long lines come and go.
    Text1->setHorizontalScrollBarPolicy(
        view.wordWrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    // The distance is in pixels, measured in the font just set: a space 6 pixels wide and a tab
    // width of 8 give 48. It has to be set again whenever the family or the zoom changes.
    Text1->setTabStopDistance(
        QFontMetricsF(shown).horizontalAdvance(QLatin1Char(' ')) * view.tabWidth);
    m_lineNumbers->setShown(view.lineNumbers);
}

void frmNotePad::mnuFReload_Click()
{
    if (document().path().isEmpty())
        return;
    // An unmodified document is reloaded without a question. With changes, any answer but Yes
    // leaves the text as it is.
    if (document().isModified()
        && MessageBox(tr("%1 has changes that are not saved.\nReload it from its file and lose "
                         "them?")
                          .arg(document().path()),
               MessageBoxes::YesNoExclamation)
            != MessageBoxes::Yes)
        return;
    DocumentFiles::ReloadDocument(document(), Text1);
}

void frmNotePad::mnuFPrint_Click()
{
    // The printer is declared before the dialog that points to it, so it outlives the dialog and
    // is still there, with the user's settings, for PrintText.
    const std::unique_ptr<QPrinter> printer = Printing::NewPrinter();
    QPrintDialog dialog(printer.get(), this);
    dialog.setWindowTitle(tr("Print"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Printed in the document's font at its own size, whatever the zoom.
    QFont font = Text1->font();
    // `this->` is needed because the local `font` hides the window's font(). The family remains
    // the text box's and only the size goes back to the one before zooming.
    font.setPointSizeF(this->font().pointSizeF());
    // The file's name without its folders, so "notes/a.txt" prints as "a.txt"; a document without
    // a file goes by its caption. The message on failure uses the same title.
    const QString title
        = document().path().isEmpty() ? Caption() : QFileInfo(document().path()).fileName();
    if (!Printing::PrintText(*printer, Text1->Text(), font, title, document().view().tabWidth))
        MessageBox(tr("Can't print %1.").arg(title), MessageBoxes::OkExclamation);
}

void frmNotePad::mnuFExit_Click()
{
    // The frame is the top-level window this one sits in; closing it asks every document.
    if (QWidget *frame = window(); frame != this)
        frame->close();
}

void frmNotePad::mnuRecentFile_Click(int index)
{
    FileCommands::OpenRecentFile(mnuRecentFile[index]->data().toString());
}

// Leaving the tabs goes through the menu's own handler, so that the change is remembered as if the
// user had switched Tabbed View off. Without a workspace nothing happens.
void frmNotePad::arrange(WindowArrange::Mode mode)
{
    QMdiArea *area = workspace();
    if (!area)
        return;
    if (Workspace::isTabbed(area))
        mnuWTabbed_Click(false);
    WindowArrange::Arrange(area, mode);
}

void frmNotePad::mnuWTabbed_Click(bool tabbed)
{
    if (QMdiArea *area = workspace()) {
        Workspace::setTabbed(area, tabbed);
        ViewOptions::RememberTabbedView(tabbed);
    }
}

QMdiArea *frmNotePad::workspace() const
{
    const QMdiSubWindow *window = subWindow();
    return window ? window->mdiArea() : nullptr;
}

TextBox *frmNotePad::loadedText() const
{
    return m_unloaded ? nullptr : Text1;
}

// A QMdiSubWindow becomes the parent of the widget it holds. The result is nullptr while this
// window sits in none, so callers have to check it.
QMdiSubWindow *frmNotePad::subWindow() const
{
    return qobject_cast<QMdiSubWindow *>(parentWidget());
}

// Closing the child window makes it close this widget in turn, which brings the request to
// closeEvent. A refusal there comes back as false.
bool frmNotePad::closeWindow()
{
    QWidget *window = subWindow();
    return window ? window->close() : close();
}

void frmNotePad::unloadAfterAsking()
{
    // Set before the close, because close() delivers the close event before it returns and
    // closeEvent reads the flag then.
    m_closeAgreed = true;
    closeWindow();
}

void frmNotePad::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmNotePad::Form_Resize()
{
    const QMdiSubWindow *window = subWindow();
    // An icon's size, or none at all, is not passed on, so the text box keeps the geometry it had
    // and its text isn't wrapped again for a tiny width.
    if ((window && window->isMinimized()) || height() == 0)
        return;
    // Updates pause instead of hiding the text box, which would take the focus away from it.
    Text1->setUpdatesEnabled(false);
    Text1->setGeometry(rect());
    Text1->setUpdatesEnabled(true);
}

void frmNotePad::Text1_Change()
{
    // Once Form_Unload has marked the slot's record as closed, a late change of the text must not
    // mark it modified.
    if (!m_unloaded)
        DocStates[slot()].Modified = true;
}

void frmNotePad::closeEvent(QCloseEvent *event)
{
    // A window already unloaded accepts a further close at once, so the user isn't asked twice and
    // Form_Unload doesn't run again.
    if (m_unloaded) {
        event->accept();
        return;
    }
    // An agreed close skips the question, as && stops at the first false. Otherwise a refusal
    // ignores the event, which keeps the window open with its record untouched.
    if (!m_closeAgreed && !FileCommands::QueryClose(document(), Text1)) {
        event->ignore();
        return;
    }
    event->accept();
    Form_Unload();
}

void frmNotePad::Form_Unload()
{
    // Set before anything else, so that loadedText() and Text1_Change already treat the window as
    // gone during the steps below.
    m_unloaded = true;
    // Closed after saving, or after the user chose not to: nothing is left to recover.
    m_journal->discard();
    // Marked before AnyDocumentOpen() is asked, so that the record of this document already says
    // closed by then.
    DocStates[slot()].Closed = true;
    RecentFiles::ForgetMenuItems(mnuRecentFile);
    if (AnyDocumentOpen())
        return;
    // Reached when no document is open any more: the toolbar's edit buttons go, and the recent
    // menus are refreshed after this window's items have been given up above.
    Toolbar::SetEditButtonsVisible(false);
    EditButtonsHidden = true;
    RecentFiles::RefreshRecentMenus();
}
