/*
 * Drives the whole program and checks that its recent-file list agrees in several places: the
 * settings store, the menu items of the frame and of the open documents, and the desktop's own
 * list. A typical test starts the program, seeds or damages the store, restarts so that start-up
 * meets it, then opens files through a scripted dialog. Answers to dialogs and message boxes have
 * to be queued on the fixture before the action that asks for them; the prompts shown are looked
 * at afterwards. The tests share one fixture, which is ended after each of them.
 */
#include "ProgramFixture.h"

#include "app/frmMDI.h"
#include "documents/model/Document.h"
#include "documents/model/DocumentTable.h"
#include "documents/storage/DocumentFiles.h"
#include "documents/window/DocumentWindows.h"
#include "documents/window/FileCommands.h"
#include "documents/window/frmNotePad.h"
#include "platform/desktop/DesktopRecent.h"
#include "platform/files/SettingsStore.h"
#include "platform/text/TextBox.h"
#include "platform/text/TextLines.h"
#include "recent/RecentFiles.h"
#include "toolbar/Toolbar.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
#include <QMap>
#include <QMenu>
#include <QRandomGenerator>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QToolTip>
#include <QUrl>
#include <QXmlStreamReader>

#include <cerrno>

#include <atomic>
#include <thread>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// Both names have to match what the program passes to the store. They show up again as the file
// name Pelwick.conf and the group [Recent%20Files] in storeLivesInTheSettingsFolder.
const QString Application = QStringLiteral("Pelwick");
const QString Section = QStringLiteral("Recent Files");

// Numbers start at 1. The same text is also the design caption of a menu item, so key(2) serves
// both as a key in the store and as the caption of an item that was not filled yet.
QString key(int number)
{
    return QStringLiteral("RecentFile%1").arg(number);
}

// The result has four items whatever the store holds, and a missing key reads as an empty string.
// Two stored files therefore compare as {b, a, "", ""}. A fifth key would go unnoticed here.
QStringList storedEntries()
{
    QStringList entries;
    for (int i = 1; i <= 4; ++i)
        entries << SettingsStore::Get(Application, Section, key(i));
    return entries;
}

// Writes to the store behind the menus' back, so they show the entries only after a refresh or a
// restart. Only as many keys are written as there are entries: older keys with higher numbers
// stay, and more than four can be written.
void store(const QStringList &entries)
{
    for (qsizetype i = 0; i < entries.size(); ++i)
        SettingsStore::Save(Application, Section, key(int(i) + 1), entries.at(i));
}

// The captions the recent-file items of a window show: separator first.
QStringList shownEntries(const std::array<QAction *, 5> &items)
{
    // An empty result means that the separator is hidden as well. Captions are returned as they
    // are set, so an ampersand in a path is doubled and a long path is shortened.
    QStringList shown;
    for (const QAction *item : items) {
        if (item->isVisible())
            shown << (item->isSeparator() ? QStringLiteral("-") : item->text());
    }
    return shown;
}

// The frame comes first, then the open documents. The arrays point to actions the windows own, so
// the list has to be fetched again after a restart or after a window was closed.
QList<std::array<QAction *, 5>> everyOpenWindowsEntries()
{
    QList<std::array<QAction *, 5>> windows {frmMDI::instance()->mnuRecentFile};
    for (frmNotePad *document : OpenDocuments())
        windows << document->mnuRecentFile;
    return windows;
}

// The files the desktop's recent list names, with the programs that used each.
QMap<QString, QStringList> desktopList()
{
    // The map sorts by path, so keys() gives a fixed order to compare with, whatever order the
    // file lists its bookmarks in.
    QMap<QString, QStringList> entries;
    QFile file(DesktopRecent::ListFile());
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    QXmlStreamReader xml(&file);
    QString current;
    // readNextStartElement() also returns false at an end tag, which is not the end of the file.
    // The second condition carries the loop on through the closing tags, and the check below skips
    // those rounds. A parse error makes atEnd() true and ends the loop.
    while (xml.readNextStartElement() || !xml.atEnd()) {
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("bookmark")) {
            // The list stores file URLs, so the address is decoded to a plain path before it is
            // used as a key.
            current = QUrl(xml.attributes().value("href").toString()).toLocalFile();
            // Creates the entry even if no application follows, so a bookmark without one still
            // appears in keys().
            entries[current];
        } else if (xml.qualifiedName() == QLatin1String("bookmark:application")) {
            // Application elements lie inside their bookmark, so `current` still names the file
            // they belong to.
            entries[current] << xml.attributes().value("name").toString() + '|'
                    + xml.attributes().value("exec").toString();
        }
    }
    return entries;
}

} // namespace

// Qt Test runs the private slots by name: each is a test, apart from cleanup() and the _data
// slots, which supply the rows of the test they are named after. The helpers stand outside the
// slots section so that they are not run as tests.
class tst_Recent : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void fiveFilesThroughTheDialogLeaveTheLastFour();
    void storeHoldsExactlyTheFourKeys();
    void reopeningAListedFileLeavesTheStoreAlone();
    void comparisonIsExactAndCaseSignificant();
    void oneStoredEntryShowsOneItem();
    void frameMenuShowsTwoSeparatorsInARow();
    void nothingIsEverHiddenOrReset();
    void emptyFirstEntryStopsTheRefresh();
    void newDocumentShowsNoEntriesUntilARefresh();
    void clickingAnEntryReopensTheFile_data();
    void clickingAnEntryReopensTheFile();
    void goneFileKeepsItsEntry();
    void ampersandInAPathIsShownAsItIs();
    void largeFileOpensFromTheList();
    void longEntryIsElidedInTheMiddle();
    void desktopListHoldsOpenedAndSavedFiles();
    void unreadableDesktopListIsLeftAsItIs();
    void storeKeepsTheOrderOfCreation();
    void moreThanFourKeysShowTheFirstFour();
    void storeLivesInTheSettingsFolder();
    void storeLivesInTheRegistry();
    void damagedStoreIsLeftAsItIs();
    void unwritableStoreIsReported();
    void failedPushLeavesTheListAsItWas();
    void storeThatIsNoSettingsFileIsLeftAsItIs_data();
    void storeThatIsNoSettingsFileIsLeftAsItIs();
    void textLikeATypedValueIsKept();
    void storeThatIsNoRegularFileIsNotOpened_data();
    void storeThatIsNoRegularFileIsNotOpened();

private:
    QString fileWith(const QString &name, const QByteArray &bytes);
    void openThroughTheDialog(const QString &path);

    // Shared by all tests, so state left behind by one could reach the next. Tests that skip
    // before start() still pass through cleanup(), which calls end() on it.
    ProgramFixture program;
};

// Runs after each test. The windows are counted only after end(), since the program's own windows
// may be visible until then.
void tst_Recent::cleanup()
{
    QVERIFY(!program.unexpectedDialog);
    program.end();
    QVERIFY(ProgramFixture::visibleTopLevels().isEmpty());
}

QString tst_Recent::fileWith(const QString &name, const QByteArray &bytes)
{
    const QString path = program.tempPath(name);
    writeFile(path, bytes);
    return path;
}

// The file name is queued first because the command asks for it while it runs. If the push is
// expected to fail, the caller also has to queue the answer to the message box beforehand.
void tst_Recent::openThroughTheDialog(const QString &path)
{
    program.fileAnswers << path;
    FileCommands::OpenFromDialog();
}

void tst_Recent::fiveFilesThroughTheDialogLeaveTheLastFour()
{
    program.start();
    QStringList paths;
    for (const QString name : {"A.txt", "B.txt", "C.txt", "D.txt", "E.txt"}) {
        paths << fileWith(name, name.toLatin1());
        openThroughTheDialog(paths.last());
    }
    // Each file goes in at the front and pushes the others down. With the fifth, E, the oldest
    // entry A drops off the end, leaving E, D, C, B.
    QCOMPARE(storedEntries(), (QStringList {paths[4], paths[3], paths[2], paths[1]}));
    const QStringList shown {"-", paths[4], paths[3], paths[2], paths[1]};
    const auto windows = everyOpenWindowsEntries();
    // The frame, the document that start-up opens, and the five files: 1 + 1 + 5.
    QCOMPARE(windows.size(), 7);
    for (const auto &items : windows)
        QCOMPARE(shownEntries(items), shown);
    QVERIFY(program.messages.isEmpty());
}

// GetAll() is used instead of storedEntries() because it would also show a leftover fifth or sixth
// key. The keys are sorted as the test is about which exist, not about their order.
void tst_Recent::storeHoldsExactlyTheFourKeys()
{
    program.start();
    for (const QString name : {"A.txt", "B.txt", "C.txt", "D.txt", "E.txt", "F.txt"})
        RecentFiles::RecordRecentFile(fileWith(name, name.toLatin1()));
    QStringList keys;
    for (const auto &pair : SettingsStore::GetAll(Application, Section))
        keys << pair.first;
    keys.sort();
    QCOMPARE(keys, (QStringList {key(1), key(2), key(3), key(4)}));
}

void tst_Recent::reopeningAListedFileLeavesTheStoreAlone()
{
    program.start();
    const QString a = fileWith("A.txt", "a");
    const QString b = fileWith("B.txt", "b");
    openThroughTheDialog(a);
    openThroughTheDialog(b);
    // The raw bytes are kept, so even a rewrite with the same entries in another order would be
    // noticed.
    const QByteArray before = readFile(SettingsStore::Location(Application));

    // This document is created after both pushes and starts with no entries shown, so whatever it
    // shows later must come from the refresh that reopening A causes.
    FileCommands::NewDocument();
    frmNotePad *fresh = program.activeDocument();
    QCOMPARE(shownEntries(fresh->mnuRecentFile), QStringList());
    openThroughTheDialog(a);
    QCOMPARE(readFile(SettingsStore::Location(Application)), before);
    // A reopened file keeps its place: A was opened last, yet B stays in front.
    QCOMPARE(storedEntries(), (QStringList {b, a, "", ""}));
    // The menus were still refreshed.
    QCOMPARE(shownEntries(fresh->mnuRecentFile), (QStringList {"-", b, a}));
    QCOMPARE(program.activeDocument()->Caption(), a.toUpper());
}

void tst_Recent::comparisonIsExactAndCaseSignificant()
{
    program.start();
    // The path need not exist; recording treats it as plain text.
    RecentFiles::RecordRecentFile("c:\\a.txt");
    QVERIFY(RecentFiles::IsRecentFile("c:\\a.txt"));
    QVERIFY(!RecentFiles::IsRecentFile("C:\\A.TXT"));
    QVERIFY(!RecentFiles::IsRecentFile("c:\\a.txt "));
    RecentFiles::RecordRecentFile("C:\\A.TXT");
    // The second path differs only in case, so it counts as a new file and goes in front of the
    // first.
    QCOMPARE(storedEntries(), (QStringList {"C:\\A.TXT", "c:\\a.txt", "", ""}));
    // The captions are compared, so an item never filled matches its design caption; the dialog
    // returns full paths, which never look like that.
    QVERIFY(RecentFiles::IsRecentFile("RecentFile4"));
}

void tst_Recent::oneStoredEntryShowsOneItem()
{
    program.start();
    store({"/only/one.txt"});
    program.restart();
    for (const auto &items : everyOpenWindowsEntries()) {
        QCOMPARE(shownEntries(items), (QStringList {"-", "/only/one.txt"}));
        // Items 2 to 4 are hidden and were never filled, so they still carry their design
        // captions.
        for (int i = 2; i <= 4; ++i)
            QCOMPARE(items[i]->text(), key(i));
    }
}

// One of the two separators is the first of the frame's recent-file items, which is shown as soon
// as there is an entry. It directly follows one that the File menu shows anyway.
void tst_Recent::frameMenuShowsTwoSeparatorsInARow()
{
    frmMDI *frame = program.start();
    store({"/only/one.txt"});
    frame = program.restart();
    QVERIFY(program.activeDocument()->closeWindow());
    QCOMPARE(visibleCaptions(frame->mnuFile),
        (QStringList {"&New", "&Open", "E&xit", "-", "-", "/only/one.txt"}));
}

void tst_Recent::nothingIsEverHiddenOrReset()
{
    program.start();
    store({"/one", "/two", "/three"});
    program.restart();
    // Another writer leaves one entry in the store.
    {
        // The block ends the life of this QSettings object before store() runs. Its destructor
        // writes the removal out, so the old group is gone before the new entry goes in.
        QSettings settings(SettingsStore::Location(Application), QSettings::NativeFormat);
        settings.remove(Section);
    }
    store({"/new"});
    RecentFiles::RefreshRecentMenus();
    // The store now holds RecentFile1 alone. The refresh fills the first item with /new and does
    // not touch the other two, which go on showing /two and /three.
    for (const auto &items : everyOpenWindowsEntries())
        QCOMPARE(shownEntries(items), (QStringList {"-", "/new", "/two", "/three"}));
}

// The second key holds a path, but with an empty first one not even the separator is shown.
void tst_Recent::emptyFirstEntryStopsTheRefresh()
{
    program.start();
    store({"", "/second"});
    program.restart();
    for (const auto &items : everyOpenWindowsEntries())
        QCOMPARE(shownEntries(items), QStringList());
}

void tst_Recent::newDocumentShowsNoEntriesUntilARefresh()
{
    program.start();
    store({"/listed"});
    program.restart();
    FileCommands::NewDocument();
    frmNotePad *fresh = program.activeDocument();
    QCOMPARE(shownEntries(fresh->mnuRecentFile), QStringList());
    // The path is already in the list, so this call serves only to refresh the menus.
    RecentFiles::RecordRecentFile("/listed");
    QCOMPARE(shownEntries(fresh->mnuRecentFile), (QStringList {"-", "/listed"}));
}

void tst_Recent::clickingAnEntryReopensTheFile_data()
{
    QTest::addColumn<bool>("fromFrame");
    QTest::newRow("frame") << true;
    QTest::newRow("document") << false;
}

void tst_Recent::clickingAnEntryReopensTheFile()
{
    QFETCH(bool, fromFrame);

    program.start();
    // Over the Open dialog's limit: the list applies none.
    const QString big = fileWith("big.txt", QByteArray(70000, 'b'));
    // The big file is the second entry, so its item has index 2; index 0 is the separator.
    store({"/first", big});
    frmMDI *frame = program.restart();
    const QByteArray before = readFile(SettingsStore::Location(Application));
    if (fromFrame) {
        // Closing the only document leaves the frame's own menu in use and hides the edit buttons,
        // which is the state the checks at the end depend on.
        QVERIFY(program.activeDocument()->closeWindow());
        QVERIFY(EditButtonsHidden);
        frame->mnuRecentFile[2]->trigger();
    } else {
        program.activeDocument()->mnuRecentFile[2]->trigger();
    }
    frmNotePad *document = program.activeDocument();
    QCOMPARE(document->Caption(), big.toUpper());
    QCOMPARE(document->Text1->textLength(), 70000);
    QVERIFY(!DocStates[document->slot()].Modified);
    QCOMPARE(readFile(SettingsStore::Location(Application)), before);
    // Opening from the list does not move the entry to the front, but the new document's menu is
    // filled.
    QCOMPARE(shownEntries(document->mnuRecentFile), (QStringList {"-", "/first", big}));
    // Only File > Open through the dialog brings hidden edit buttons back.
    QCOMPARE(EditButtonsHidden, fromFrame);
    QCOMPARE(frame->picToolbar->findChild<QWidget *>("imgCutButton")->isVisible(), !fromFrame);
    QVERIFY(program.messages.isEmpty());
}

// A file that can't be opened gets one message and stays listed, both in the store and in the
// menus. The table's bound of 1 shows that no document was added to the one from start-up.
void tst_Recent::goneFileKeepsItsEntry()
{
    program.start();
    const QString gone = program.tempPath("gone.txt");
    store({gone});
    program.restart();
    program.messageAnswers << MessageBoxes::Ok;
    program.activeDocument()->mnuRecentFile[1]->trigger();
    QCOMPARE(program.messages.size(), 1);
    QCOMPARE(program.messages[0].prompt, "Can't open file: " + gone + "\nThere is no such file.");
    QCOMPARE(DocumentTableBound(), 1);
    QCOMPARE(storedEntries(), (QStringList {gone, "", "", ""}));
    QCOMPARE(shownEntries(program.activeDocument()->mnuRecentFile), (QStringList {"-", gone}));
}

void tst_Recent::ampersandInAPathIsShownAsItIs()
{
    program.start();
    const QString path = fileWith("R&D.txt", "research\n");
    openThroughTheDialog(path);
    frmNotePad *document = program.activeDocument();
    // A single ampersand in a menu caption would be taken as the mark of a shortcut key, so it is
    // doubled. IsRecentFile() and the click below still have to arrive at the path with one
    // ampersand.
    QCOMPARE(document->mnuRecentFile[1]->text(), program.tempFolder() + "/R&&D.txt");
    QVERIFY(RecentFiles::IsRecentFile(path));
    document->mnuRecentFile[1]->trigger();
    QCOMPARE(program.activeDocument()->Caption(), path.toUpper());
    QCOMPARE(program.activeDocument()->Text1->Text(), QStringLiteral("research\n"));
}

void tst_Recent::longEntryIsElidedInTheMiddle()
{
    program.start();
    QString path = program.tempFolder();
    // Each round adds 201 characters, a slash and 200 letters, until the path has at least 4000.
    // The file is not created, since nothing here opens it.
    while (path.size() < 4000)
        path += QLatin1Char('/') + QString(200, QLatin1Char('d'));
    path += QStringLiteral("/the end.txt");
    store({path, program.tempPath("short.txt")});
    program.restart();
    frmNotePad *document = program.activeDocument();
    QMenu *menu = document->mnuFile;
    // The menu has to be open before its width and the places of its items can be measured.
    dropDown(menu);
    QAction *entry = document->mnuRecentFile[1];
    // The beginning and the end, the middle elided, in a menu that fits on the screen.
    const QString text = entry->text();
    QVERIFY2(text.size() < 300, qPrintable(text));
    QVERIFY(text.startsWith(program.tempFolder() + "/ddd"));
    QVERIFY(text.endsWith(QStringLiteral("/the end.txt")));
    QVERIFY(text.contains(QChar(0x2026)));
    QVERIFY(menu->width() <= menu->screen()->availableGeometry().width());
    QCOMPARE(document->mnuRecentFile[2]->text(), program.tempPath("short.txt"));
    // Matching still works on the whole path although the caption shows only part of it.
    QVERIFY(RecentFiles::IsRecentFile(path));

    // The whole path shows in the entry's tooltip; other items have none.
    const auto askToolTip = [menu](QAction *item) {
        // The event is sent straight to the menu, with the item's centre in both menu and screen
        // coordinates, so the test does not depend on where the real pointer is.
        const QPoint at = menu->actionGeometry(item).center();
        QHelpEvent help(QEvent::ToolTip, at, menu->mapToGlobal(at));
        QApplication::sendEvent(menu, &help);
    };
    askToolTip(entry);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), path);
    QToolTip::hideText();
    // hideText() may take a moment to act. Without the wait, the old tooltip could be mistaken for
    // one that belongs to the New item.
    QTRY_VERIFY(!QToolTip::isVisible());
    askToolTip(document->mnuFNew);
    // Gives a wrongly shown tooltip time to appear before its absence is checked.
    QTest::qWait(50);
    QVERIFY(!QToolTip::isVisible());
    menu->close();
}

void tst_Recent::desktopListHoldsOpenedAndSavedFiles()
{
    if (!DesktopRecent::IsKept())
        QSKIP("this build keeps no desktop list of recent files");
    program.start();
    // Makes sure that the list under test is the one in the test's settings folder and not the
    // user's own.
    QVERIFY(DesktopRecent::ListFile().startsWith(program.settingsFolder()));
    const QString opened = fileWith("opened.txt", "opened\n");
    openThroughTheDialog(opened);
    // The underscore keeps the name apart from the fixture member `program`, which is still needed
    // below.
    const QString program_ = QCoreApplication::applicationName();
    QCOMPARE(desktopList().keys(), QStringList {opened});
    // GLib keeps the command quoted as the shell would take it.
    QCOMPARE(desktopList().value(opened), QStringList {program_ + "|'" + program_ + " %u'"});
    // Readable by the user alone, as the desktop keeps it.
    QCOMPARE(QFileInfo(DesktopRecent::ListFile()).permissions() & 0x0077, QFile::Permissions());

    // Save As and the first Save of a new document go in too, beside the entries there.
    const QString saved = program.tempPath("saved.txt");
    program.fileAnswers << saved;
    program.activeDocument()->mnuFSaveAs->trigger();
    QCOMPARE(desktopList().keys(), (QStringList {opened, saved}));
    FileCommands::NewDocument();
    const QString third = program.tempPath("third.txt");
    // A new document has no file name yet, so its first Save asks for one just as Save As does.
    program.fileAnswers << third;
    program.activeDocument()->mnuFSave->trigger();
    QCOMPARE(desktopList().keys(), (QStringList {opened, saved, third}));
    QVERIFY(QFileInfo(third).isFile());
}

void tst_Recent::unreadableDesktopListIsLeftAsItIs()
{
    if (!DesktopRecent::IsKept())
        QSKIP("this build keeps no desktop list of recent files");
    program.start();
    // Nothing was opened yet, so the folder for the list may not exist and has to be made before
    // the file can be written.
    QDir().mkpath(QFileInfo(DesktopRecent::ListFile()).absolutePath());
    // The XML breaks off inside a tag, so it can't be parsed. The file still has to open, and the
    // list must keep exactly these bytes.
    const QByteArray damaged = "<?xml version=\"1.0\"?><xbel version=\"1.0\"><bookmark";
    QFile list(DesktopRecent::ListFile());
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write(damaged);
    list.close();
    const QString opened = fileWith("opened.txt", "opened\n");
    openThroughTheDialog(opened);
    QCOMPARE(program.activeDocument()->Caption(), opened.toUpper());
    QVERIFY(list.open(QIODevice::ReadOnly));
    QCOMPARE(list.readAll(), damaged);
}

void tst_Recent::largeFileOpensFromTheList()
{
    program.start();
    QByteArray bytes;
    bytes.reserve(20 * 1024 * 1024 + 100);
    // Each line is 78 characters and a CR LF, 80 bytes, so the loop stops after 262144 lines at
    // exactly 20 MiB. The line number makes each line different, so lost or swapped parts would
    // show in the comparison.
    for (int line = 0; bytes.size() < 20 * 1024 * 1024; ++line)
        bytes += QByteArray::number(line).rightJustified(78, '.') + "\r\n";
    const QString path = fileWith("large.txt", bytes);
    store({path});
    program.restart();
    program.activeDocument()->mnuRecentFile[1]->trigger();
    frmNotePad *document = program.activeDocument();
    QCOMPARE(document->Caption(), path.toUpper());
    // The beginning shows at once; the rest comes in from the event loop.
    QVERIFY(document->Text1->isLoading());
    QVERIFY(document->Text1->document()->characterCount() < bytes.size() / 2);
    // The macro runs the event loop while it waits, and that is what lets the rest of the file
    // come in.
    QTRY_VERIFY_WITH_TIMEOUT(!document->Text1->isLoading(), 30000);
    // The text ends with a line break, so an empty last line follows it: 262144 + 1.
    QCOMPARE(TextLines::lineCount(document->Text1), bytes.count('\n') + 1);
    QVERIFY(!DocStates[document->slot()].Modified);
    // Writing back over the same file shows that loading in parts lost nothing and that the CR LF
    // line ends are kept.
    QVERIFY(DocumentFiles::WriteDocument(document->document(), document->Text1, path));
    QVERIFY(readFile(path) == bytes);
    QVERIFY(program.messages.isEmpty());
}

void tst_Recent::storeKeepsTheOrderOfCreation()
{
    program.start();
    // The names are neither in alphabetical nor in numerical order, so a store that sorts its keys
    // in either way fails the comparison.
    const QStringList created {"RecentFile3", "RecentFile10", "RecentFile1", "b", "A"};
    for (const QString &name : created)
        QCOMPARE(
            SettingsStore::Save(Application, "Order", name, "v" + name), SettingsStore::Status::Ok);
    // Replacing a value keeps the key's place.
    SettingsStore::Save(Application, "Order", "RecentFile10", "again");
    const SettingsStore::Pairs pairs = SettingsStore::GetAll(Application, "Order");
    QStringList keys;
    for (const auto &pair : pairs)
        keys << pair.first;
    QCOMPARE(keys, created);
    QCOMPARE(pairs.at(1).second, QStringLiteral("again"));
    QCOMPARE(pairs.at(0).second, QStringLiteral("vRecentFile3"));
}

void tst_Recent::moreThanFourKeysShowTheFirstFour()
{
    program.start();
    // Writes keys 5 and 6 as well. The menus have four items for files, so the extra keys must be
    // passed over.
    store({"/1", "/2", "/3", "/4", "/5", "/6"});
    program.restart();
    for (const auto &items : everyOpenWindowsEntries())
        QCOMPARE(shownEntries(items), (QStringList {"-", "/1", "/2", "/3", "/4"}));
}

void tst_Recent::storeLivesInTheSettingsFolder()
{
#ifdef Q_OS_WIN
    QSKIP("The Windows store is a registry key (storeLivesInTheRegistry)");
#endif
    program.start();
    RecentFiles::RecordRecentFile("/some/file.txt");
    const QString location = SettingsStore::Location(Application);
    QCOMPARE(location, program.settingsFolder() + "/Pelwick.conf");
    const QByteArray content = readFile(location);
    // The settings format writes the space in the group's name as %20.
    QVERIFY(content.contains("[Recent%20Files]\nRecentFile1=/some/file.txt\n"));
}

void tst_Recent::storeLivesInTheRegistry()
{
#ifndef Q_OS_WIN
    QSKIP("Only Windows keeps the store in the registry");
#else
    program.start();
    RecentFiles::RecordRecentFile("c:\\some\\file.txt");
    // The application's own key, with no organization level under it.
    const QString user = QStringLiteral("\\HKEY_CURRENT_USER\\");
    const QString location = SettingsStore::Location(Application);
    QVERIFY2(location.startsWith(user + "Software\\Pelwick Tests\\"), qPrintable(location));
    QVERIFY2(location.endsWith("\\Pelwick"), qPrintable(location));
    // The location begins with the name of the root key, which the registry call takes as a
    // separate argument, so that part is cut off.
    const std::wstring key = QString(location.mid(user.size()) + "\\Recent Files").toStdWString();
    wchar_t value[MAX_PATH] = {};
    // The call expects the size in bytes, not in characters, which is what sizeof gives for the
    // wchar_t array.
    DWORD size = sizeof value;
    QCOMPARE(RegGetValueW(HKEY_CURRENT_USER, key.c_str(), L"RecentFile1", RRF_RT_REG_SZ, nullptr,
                 value, &size),
        LONG(ERROR_SUCCESS));
    QCOMPARE(QString::fromWCharArray(value), QStringLiteral("c:\\some\\file.txt"));
#endif
}

void tst_Recent::damagedStoreIsLeftAsItIs()
{
#ifdef Q_OS_WIN
    QSKIP("A registry key is no file that a test could damage");
#endif
    program.start();
    const QString location = SettingsStore::Location(Application);
    // The group header lacks its closing bracket, so the file can't be parsed. It is written while
    // the program runs, so it is the push that meets it.
    const QByteArray damaged("[Recent%20Files\nRecentFile1=/old.txt\n");
    writeFile(location, damaged);
    const QString path = fileWith("opened.txt", "opened\n");
    program.messageAnswers << MessageBoxes::Ok;
    openThroughTheDialog(path);

    QCOMPARE(program.activeDocument()->Caption(), path.toUpper());
    QCOMPARE(program.messages.size(), 1);
    QCOMPARE(program.messages[0].prompt,
        "The list of recent files in " + location + " can't be read, so it was left as it is.");
    QCOMPARE(program.messages[0].buttons, int(MessageBoxes::OkExclamation));
    QCOMPARE(program.messages[0].title, QStringLiteral("MDI"));
    QCOMPARE(readFile(location), damaged);
}

void tst_Recent::unwritableStoreIsReported()
{
#ifdef Q_OS_WIN
    QSKIP("A registry key can't be blocked by a file where the settings folder should be");
#endif
    program.start();
    // A file where the settings folder should be: nothing can be written there, not even by the
    // superuser.
    const QString folder = program.settingsFolder();
    // The folder has to go first, because a file can't be created under a name that a folder
    // holds.
    QVERIFY(QDir(folder).removeRecursively());
    writeFile(folder, "not a folder");
    const QString path = fileWith("opened.txt", "opened\n");
    program.messageAnswers << MessageBoxes::Ok;
    openThroughTheDialog(path);
    // The folder is put back before the first check: a failed check leaves the test at once, and
    // the clean-up would then find a file in its place.
    QFile::remove(folder);
    QDir().mkpath(folder);

    QCOMPARE(program.activeDocument()->Caption(), path.toUpper());
    QCOMPARE(program.messages.size(), 1);
    // With the system's reason on a line of its own.
    QCOMPARE(program.messages[0].prompt,
        "The list of recent files can't be saved in " + folder + "/Pelwick.conf.\n"
            + qt_error_string(ENOTDIR));
    QCOMPARE(program.messages[0].buttons, int(MessageBoxes::OkExclamation));
}

void tst_Recent::failedPushLeavesTheListAsItWas()
{
#ifdef Q_OS_UNIX
    program.start();
    QStringList paths;
    for (const QString name : {"A.txt", "B.txt", "C.txt", "D.txt", "E.txt"})
        paths << fileWith(name, name.toLatin1());
    // The files and the store have to be written before the limit is set, as it holds for the
    // whole process.
    store({paths[3], paths[2], paths[1], paths[0]});
    const QString location = SettingsStore::Location(Application);
    const QByteArray before = readFile(location);

    // No file may grow beyond 0 bytes: every write of the store fails, also for the superuser.
    rlimit limit {};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &limit) == 0);
    const rlimit unlimited = limit;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards.
    limit.rlim_cur = 0;
    // Writing beyond the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write fails with EFBIG instead, the reason the message has to give.
    const auto signalHandler = std::signal(SIGXFSZ, SIG_IGN);
    QVERIFY(setrlimit(RLIMIT_FSIZE, &limit) == 0);
    program.messageAnswers << MessageBoxes::Ok;
    openThroughTheDialog(paths[4]);
    // Limit and signal handler are restored before the first check, since a failed one would
    // return and leave the limit on for the tests that follow.
    setrlimit(RLIMIT_FSIZE, &unlimited);
    std::signal(SIGXFSZ, signalHandler);

    QCOMPARE(program.messages.size(), 1);
    QCOMPARE(program.messages[0].prompt,
        "The list of recent files can't be saved in " + location + ".\n" + qt_error_string(EFBIG));
    QCOMPARE(readFile(location), before);
    // The menus and the store agree on what the store holds.
    const QStringList stored {paths[3], paths[2], paths[1], paths[0]};
    QCOMPARE(storedEntries(), stored);
    for (const auto &items : everyOpenWindowsEntries())
        QCOMPARE(shownEntries(items), QStringList {"-"} + stored);

    // The next push that can be written starts from what is stored.
    openThroughTheDialog(paths[4]);
    QCOMPARE(storedEntries(), (QStringList {paths[4], paths[3], paths[2], paths[1]}));
    // Still one message, the one from the failed push: the second push succeeded silently.
    QCOMPARE(program.messages.size(), 1);
#else
    QSKIP("needs a limit on file sizes");
#endif
}

void tst_Recent::storeThatIsNoSettingsFileIsLeftAsItIs_data()
{
    QTest::addColumn<QByteArray>("content");
    // The fixed seed gives the same bytes in each run, so a failure can be repeated.
    QRandomGenerator random(4711);
    QByteArray noise(600, Qt::Uninitialized);
    for (char &c : noise)
        c = char(random.bounded(256));
    QTest::newRow("random bytes") << noise;
    QTest::newRow("text that holds no settings")
        << QByteArray("Dear diary,\ntoday I opened a file.\n");
    // The length is passed because without it the array would end before the first NUL.
    QTest::newRow("settings with NUL bytes")
        << QByteArray("[Recent%20Files]\nRecentFile1=/a.txt\0\0\0\n", 36);
    // Values of a type of their own, which the store never writes and which QSettings would
    // read as whatever size they claim.
    QTest::newRow("a typed value")
        << QByteArray("[Recent%20Files]\nRecentFile1=@Variant(\\0\\0\\0\\v11111111)\n");
    QTest::newRow("a byte array") << QByteArray("[Recent%20Files]\nRecentFile1=@ByteArray(abc)\n");
    // The typed value is the second item of a list here, so a look at the start of the value alone
    // would not find it.
    QTest::newRow("a typed item of a list")
        << QByteArray("[Key%20Order]\nRecent%20Files=RecentFile1, \"@Rect(1 2 3 4)\"\n");
}

void tst_Recent::storeThatIsNoSettingsFileIsLeftAsItIs()
{
#ifdef Q_OS_WIN
    QSKIP("A registry key is no file whose place other bytes could take");
#endif
    QFETCH(QByteArray, content);

    program.start();
    const QString location = SettingsStore::Location(Application);
    writeFile(location, content);
    // Start-up has to get past the content too. The answer is queued only after the restart, so
    // the single message expected is the one from the push.
    program.restart();
    const QString path = fileWith("opened.txt", "opened\n");
    program.messageAnswers << MessageBoxes::Ok;
    openThroughTheDialog(path);

    QCOMPARE(program.activeDocument()->Caption(), path.toUpper());
    QCOMPARE(program.messages.size(), 1);
    QCOMPARE(program.messages[0].prompt,
        "The list of recent files in " + location + " can't be read, so it was left as it is.");
    QCOMPARE(readFile(location), content);
    for (const auto &items : everyOpenWindowsEntries())
        QVERIFY(shownEntries(items).isEmpty());
}

// The store writes such text escaped ("@@"), and reads it back as the text it was.
void tst_Recent::textLikeATypedValueIsKept()
{
    program.start();
    // Text of the same form as the rows refused above. It is valid here because it goes in through
    // Save().
    const QString text = QStringLiteral("@Variant(\\0\\0\\0\\v1111)");
    QCOMPARE(SettingsStore::Save(Application, "Test", "Text", text), SettingsStore::Status::Ok);
    QCOMPARE(SettingsStore::Save(Application, "Test", "Second", "@ByteArray(abc)"),
        SettingsStore::Status::Ok);
    QCOMPARE(SettingsStore::Get(Application, "Test", "Text"), text);
    QCOMPARE(SettingsStore::Get(Application, "Test", "Second"), QStringLiteral("@ByteArray(abc)"));
}

// Opening a FIFO for reading waits until there is a writer, and /dev/zero has no end, so a program
// that simply read either could hang at start-up.
void tst_Recent::storeThatIsNoRegularFileIsNotOpened_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("link to a device") << "device";
    QTest::newRow("folder") << "folder";
}

void tst_Recent::storeThatIsNoRegularFileIsNotOpened()
{
#ifdef Q_OS_UNIX
    QFETCH(QString, kind);

    program.start();
    const QString location = SettingsStore::Location(Application);
    // The watchdog thread uses these bytes by reference, as it does the two flags below, so it has
    // to be joined before the function returns.
    const QByteArray name = QFile::encodeName(location);
    if (kind == "fifo")
        QVERIFY(mkfifo(name.constData(), 0644) == 0);
    else if (kind == "device")
        QVERIFY(QFile::link("/dev/zero", location));
    else
        QVERIFY(QDir().mkpath(location));

    // Should the program open the FIFO, it waits there for a writer: after a while this gives it
    // one, again and again until the program is through, and the test fails.
    std::atomic<bool> done = false;
    // Set by the watchdog and read after the join. The check is made on the main thread, since a
    // failed one only returns from the function it stands in.
    std::atomic<bool> blocked = false;
    std::thread watchdog;
    if (kind == "fifo") {
        watchdog = std::thread([&] {
            // Allows up to 50 × 100 ms, five seconds, and stops early once the program is through.
            for (int i = 0; i < 50 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            while (!done) {
                // With O_NONBLOCK, opening for writing fails at once if no one has the FIFO open
                // for reading. Success thus proves that the program is waiting there, and closing
                // the descriptor gives it an end of file and lets it go on.
                const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    blocked = true;
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    program.restart();
    const QString path = fileWith("opened.txt", "opened\n");
    program.messageAnswers << MessageBoxes::Ok;
    openThroughTheDialog(path);
    done = true;
    // A thread was started only for the FIFO. It is joined before any further check, because
    // destroying a thread that is still joinable ends the process.
    if (watchdog.joinable())
        watchdog.join();
    QVERIFY2(!blocked, "start-up waited on the FIFO");

    QCOMPARE(program.activeDocument()->Caption(), path.toUpper());
    QCOMPARE(program.messages.size(), 1);
    QCOMPARE(program.messages[0].prompt,
        "The list of recent files in " + location + " can't be read, so it was left as it is.");
    const QFileInfo store(location);
    QCOMPARE(store.isSymLink(), kind == "device");
    // exists() and isFile() follow the link, so the device counts as present but not as a regular
    // file. This shows that the program did not put a new settings file in its place.
    QVERIFY(store.exists() && !store.isFile());
#else
    QSKIP("FIFOs and device links are POSIX things");
#endif
}

// Supplies main() with the QApplication the windows need. The moc include after it is required
// because a class with Q_OBJECT is declared in a source file.
QTEST_MAIN(tst_Recent)
#include "tst_recent.moc"
