/*
 * Checks how file names and folders are chosen: the rule that turns a typed name into a file name,
 * the folder a dialog opens in, and what the real Qt dialog does with keystrokes. The rule is
 * called directly on temporary folders. Folder choice runs through the whole program, with answers
 * queued in the fixture and the requests read back afterwards. For the real dialog the handler is
 * cleared first and the steps are scheduled before ShowOpen or ShowSave, because those calls block
 * until the dialog closes.
 */
#include "ProgramFixture.h"
#include "QtTestInternals.h"

#include "app/frmMDI.h"
#include "documents/window/frmNotePad.h"
#include "platform/desktop/Program.h"
#include "platform/qt/QtInternals.h"
#include "platform/widgets/FileDialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace {

const QString Filter = QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*");

// Runs `steps` on the file dialog once it is up, as a user would work it.
void whenDialogShows(std::function<void(QFileDialog *)> steps)
{
    // The timer can only fire once an event loop runs, and that is the dialog's own modal loop. So
    // this is called before ShowOpen or ShowSave. The steps are copied into the timer's function
    // because this function returns before they run.
    QTimer::singleShot(0, [steps] {
        QFileDialog *dialog = nullptr;
        // The wait covers a dialog that is not yet active when the timer fires. If none comes up
        // in time the steps are skipped, and the caller's variables keep their starting values,
        // which are chosen to fail its checks.
        const bool shown = QTest::qWaitFor([&dialog] {
            dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            return dialog != nullptr;
        });
        if (shown)
            steps(dialog);
    });
}

// The names the dialog's list shows in `folder`: the model keeps filtered-out files too, but not
// among the folder's rows.
QStringList listedNames(const QFileSystemModel *model, const QDir &folder)
{
    QStringList names;
    // The model reads folders in the background, so the list can be empty or partial at first; a
    // caller has to poll.
    const QModelIndex parent = model->index(folder.path());
    for (int row = 0; row < model->rowCount(parent); ++row)
        names << model->index(row, 0, parent).data().toString();
    return names;
}

void typeName(QFileDialog *dialog, const QString &name)
{
    QLineEdit *edit = QtInternals::fileNameEdit(dialog);
    // Without the edit the dialog has to be closed here, or the blocked ShowOpen or ShowSave would
    // never return.
    if (!edit) {
        dialog->reject();
        return;
    }
    edit->setFocus();
    edit->clear();
    // Keys go in one at a time, so whatever listens to the edit reacts to each letter as it would
    // to a user's typing.
    QTest::keyClicks(edit, name);
    // The completion list would take the Return.
    if (QCompleter *completer = edit->completer())
        completer->popup()->hide();
    QTest::keyClick(edit, Qt::Key_Return);
}

} // namespace

// Qt Test runs the private slots in the order declared, and a slot ending in _data supplies the
// rows for the slot of the same name.
class tst_FileDialog : public QObject
{
    Q_OBJECT

private slots:
    void typedNames_data();
    void typedNames();
    void caseIsToldHere();
    void realDialogTakesTypedNamesAsWindowsDoes();
    void nextDialogOpensWhereTheLastFileWasChosen();
    void firstDialogFolder_data();
    void firstDialogFolder();
    void realDialogTellsWhyANameIsTooLong();
    void realDialogLeavesQtSettingsAsTheyWere_data();
    void realDialogLeavesQtSettingsAsTheyWere();

private:
    // One folder serves several tests, so README and lower.txt stay in it after the test that
    // writes them. It is removed along with the test object.
    QTemporaryDir files;
};

void tst_FileDialog::typedNames_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("typed");
    // Passed in rather than asked of the disk, so that both kinds of file system are checked on
    // any machine.
    QTest::addColumn<bool>("namesTellCase");
    QTest::addColumn<QString>("file");

    QTest::newRow("existing name without a dot")
        << QStringList {"README"} << "README" << true << "README";
    QTest::newRow("existing Makefile beside Makefile.txt")
        << QStringList {"Makefile", "Makefile.txt"} << "Makefile" << true << "Makefile";
    QTest::newRow("lower finds lower.txt")
        << QStringList {"lower.txt"} << "lower" << true << "lower.txt";
    QTest::newRow("new name gets .txt") << QStringList() << "notes" << true << "notes.txt";
    QTest::newRow("upper-case name gets .txt") << QStringList() << "NOTES" << true << "NOTES.txt";
    QTest::newRow("name with an extension stays")
        << QStringList() << "notes.TXT" << true << "notes.TXT";
    QTest::newRow("other extension stays") << QStringList() << "data.csv" << true << "data.csv";
    QTest::newRow("dot file stays") << QStringList() << ".profile" << true << ".profile";
    // The extension is given as TXT in each row. Where case counts, "notes" becomes notes.txt;
    // where it does not, the extension is added unchanged, giving notes.TXT.
    QTest::newRow("case-blind file system keeps TXT")
        << QStringList() << "notes" << false << "notes.TXT";
    QTest::newRow("case-blind, existing name")
        << QStringList {"README"} << "README" << false << "README";
}

void tst_FileDialog::typedNames()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, typed);
    QFETCH(bool, namesTellCase);
    QFETCH(QString, file);
    // Each row gets a new folder, since a file left by another row could change which name is
    // found.
    QTemporaryDir folder;
    for (const QString &name : std::as_const(existing))
        writeFile(folder.filePath(name), "x\n");
    QCOMPARE(typedFileName(folder.filePath(typed), QStringLiteral("TXT"), Filter, namesTellCase),
        folder.filePath(file));
}

void tst_FileDialog::caseIsToldHere()
{
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    QVERIFY(!namesTellCase(files.path()));
#else
    // The test folder lies on the usual Linux file systems, which tell case.
    QVERIFY(namesTellCase(files.path()));
    // An ordinary user usually cannot create files in the root folder, so this also asks about a
    // place where nothing can be written.
    QVERIFY(namesTellCase(QDir::rootPath()));
#endif
}

void tst_FileDialog::realDialogTakesTypedNamesAsWindowsDoes()
{
    // With no handler set, ShowOpen and ShowSave bring up the real Qt dialog.
    FileDialog::setHandler({});
    const QDir folder(files.path());
    writeFile(folder.filePath("README"), "read me\n");
    writeFile(folder.filePath("lower.txt"), "lower\n");
    FileDialog dialog;
    dialog.Filter = Filter;
    dialog.DefaultExt = QStringLiteral("TXT");
    // The first dialog opens in the current folder.
    QDir::setCurrent(folder.path());

    bool listsReadme = false;
    QString allFiles;
    QString startFolder;
    whenDialogShows([&](QFileDialog *shown) {
        // The first filter, *.txt, would hide README, so the last one is chosen before the list is
        // read.
        shown->selectNameFilter(shown->nameFilters().last());
        allFiles = shown->selectedNameFilter();
        auto *model = shown->findChild<QFileSystemModel *>();
        // Polls until the background listing has reached README; without a model the result stays
        // false and the test fails.
        listsReadme = model
            && QTest::qWaitFor([&] { return listedNames(model, folder).contains("README"); });
        typeName(shown, QStringLiteral("lower"));
    });
    QVERIFY(dialog.ShowOpen());
    QCOMPARE(allFiles, QStringLiteral("All Files (*.*)"));
    QVERIFY(listsReadme);
    // Where case makes no difference, the default extension is added as it is given, as
    // Windows' own dialog does; the name still names the file.
    const QString lower = namesTellCase(folder.path()) ? "lower.txt" : "lower.TXT";
    QCOMPARE(dialog.FileName, QDir::toNativeSeparators(folder.filePath(lower)));

    whenDialogShows([&](QFileDialog *shown) {
        startFolder = shown->directory().absolutePath();
        typeName(shown, QStringLiteral("README"));
    });
    // The earlier choice is dropped so that the start folder cannot come from a path still held in
    // FileName.
    dialog.FileName.clear();
    QVERIFY(dialog.ShowOpen());
    QCOMPARE(startFolder, folder.absolutePath());
    QCOMPARE(dialog.FileName, QDir::toNativeSeparators(folder.filePath("README")));

    // Emptied so that the value from the previous dialog cannot satisfy the check below if this
    // one never shows.
    startFolder.clear();
    whenDialogShows([&](QFileDialog *shown) {
        startFolder = shown->directory().absolutePath();
        typeName(shown, QStringLiteral("notes"));
    });
    dialog.FileName.clear();
    QVERIFY(dialog.ShowSave());
    QCOMPARE(startFolder, folder.absolutePath());
    QCOMPARE(dialog.FileName,
        QDir::toNativeSeparators(
            folder.filePath(namesTellCase(folder.path()) ? "notes.txt" : "notes.TXT")));
}

void tst_FileDialog::nextDialogOpensWhereTheLastFileWasChosen()
{
    ProgramFixture program;
    program.start();
    const QString first = program.tempPath(QStringLiteral("first"));
    const QString second = program.tempPath(QStringLiteral("second"));
    QDir().mkpath(first);
    QDir().mkpath(second);
    writeFile(first + QStringLiteral("/a.txt"), "a\n");

    // Each answer is queued before its trigger, because the menu action asks for the file at once.
    // The folder should move from the program's to "first" after the open, then to "second" after
    // the save.
    program.fileAnswers.enqueue(first + QStringLiteral("/a.txt"));
    program.activeDocument()->mnuFOpen->trigger();
    program.fileAnswers.enqueue(second + QStringLiteral("/b.txt"));
    program.activeDocument()->mnuFSaveAs->trigger();
    // An empty answer cancels the dialog; its request is still recorded, and that is all the third
    // step needs.
    program.fileAnswers.enqueue(std::nullopt);
    program.activeDocument()->mnuFOpen->trigger();

    QCOMPARE(program.fileRequests.size(), 3);
    // The first dialog opens in the program's folder, the current one after start-up.
    QCOMPARE(program.fileRequests.at(0).folder, QDir::currentPath());
    // Also shows that choosing files elsewhere has not moved the current folder. Going through
    // QDir evens out differences in how the path is written.
    QCOMPARE(QDir::currentPath(), QDir(Program::Folder()).absolutePath());
    QCOMPARE(program.fileRequests.at(1).folder, first);
    QCOMPARE(program.fileRequests.at(2).folder, second);
    QVERIFY(QFile::exists(second + QStringLiteral("/b.txt")));
    program.end();
}

void tst_FileDialog::firstDialogFolder_data()
{
    QTest::addColumn<QString>("programFolder");
    QTest::addColumn<bool>("documentsFolder");
    // Holds a keyword, not a path, because the temporary folders are only known once the program
    // has started; the test turns it into a path.
    QTest::addColumn<QString>("expected");
    // A copy of the program in a folder of the user's keeps the dialog there.
    QTest::newRow("a folder of the user's") << "mine" << true << "mine";
#ifdef Q_OS_LINUX
    // As for /usr/bin: a folder where the user may make no files, the superuser neither.
    QTest::newRow("a system folder") << "/proc" << true << "documents";
    QTest::newRow("a system folder, no documents folder") << "/proc" << false << "home";
#endif
#ifdef Q_OS_UNIX
    QTest::newRow("a folder without write permission") << "read-only" << true << "documents";
#endif
}

// The first dialog after start-up, which start-up points at the program's folder.
void tst_FileDialog::firstDialogFolder()
{
    QFETCH(QString, programFolder);
    QFETCH(bool, documentsFolder);
    QFETCH(QString, expected);
    ProgramFixture program;
    program.start();
    const QString home = program.tempPath(QStringLiteral("home"));
    // HOME is pointed into the temporary folder before the documents folder is looked up, so the
    // lookup on Unix does not reach the user's real one. The old value is kept to be put back.
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.toLocal8Bit());
    QDir().mkpath(home);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Without this the path is known but the folder does not exist, which is the case where home
    // is expected instead.
    if (documentsFolder)
        QDir().mkpath(documents);
    // Windows has only the "mine" row, where the documents folder plays no part, so its place is
    // not checked there.
    if (expected != QLatin1String("mine"))
        QVERIFY(documents.startsWith(home));
    QString folder = programFolder;
    if (!QDir::isAbsolutePath(folder)) {
        folder = program.tempPath(programFolder);
        QDir().mkpath(folder);
    }
    if (programFolder == QLatin1String("read-only")) {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        // Permission bits do not stop the superuser. If a file can be made here after all, the row
        // would prove nothing, so permissions and HOME are restored and the row is skipped.
        QTemporaryFile probe(folder + QStringLiteral("/probe-XXXXXX"));
        if (probe.open()) {
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            qputenv("HOME", oldHome);
            QSKIP("The superuser makes files in any folder");
        }
    }
    // Where start-up would have gone for a program file in that folder.
    QDir::setCurrent(folder);

    program.fileAnswers.enqueue(std::nullopt);
    program.activeDocument()->mnuFOpen->trigger();
    // Current folder, permissions and HOME are put back before the comparisons, since a failing
    // QCOMPARE leaves the function at once. The temporary folder also needs its write permission
    // back to be cleared.
    QDir::setCurrent(Program::Folder());
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", oldHome);
    QCOMPARE(program.fileRequests.size(), 1);
    const QString wanted = expected == QLatin1String("documents") ? documents
        : expected == QLatin1String("home")                       ? home
                                                                  : folder;
    QCOMPARE(QDir(program.fileRequests.first().folder).absolutePath(), QDir(wanted).absolutePath());
    // No file with this text in its name may be left in the folder, hidden ones included.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).filter("pelwick-"), QStringList());
    program.end();
}

void tst_FileDialog::realDialogLeavesQtSettingsAsTheyWere_data()
{
    // The contents of Qt's settings file before the dialog; empty means that the file does not
    // exist.
    QTest::addColumn<QByteArray>("before");
    QTest::newRow("none") << QByteArray();
    QTest::newRow("another program's") << QByteArray("[Other]\nkey=value\n");
    QTest::newRow("another program's dialog state") << QByteArray("[FileDialog]\nviewMode=List\n");
}

// Qt's dialog stores its history and last folder as it closes; only what the user chose is kept.
void tst_FileDialog::realDialogLeavesQtSettingsAsTheyWere()
{
#ifdef Q_OS_WIN
    QSKIP("Qt keeps them in the registry there, outside the test's own settings store");
#endif
    QFETCH(QByteArray, before);
    ProgramFixture program;
    program.start();
    const QString store = QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
    // In the test's own settings folder.
    QVERIFY(store.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
    if (!before.isEmpty())
        writeFile(store, before);
    // Cleared after start-up, so that the real dialog appears instead of the fixture's queued
    // answers.
    FileDialog::setHandler({});
    whenDialogShows([](QFileDialog *shown) { shown->reject(); });
    FileDialog dialog;
    dialog.Filter = Filter;
    QVERIFY(!dialog.ShowOpen());
    program.end();

    if (before.isEmpty()) {
        // The file was not there before, so it must not be there now; its contents are printed if
        // it is.
        QVERIFY2(!QFile::exists(store), readFile(store).constData());
        return;
    }
    QSettings qt(QSettings::UserScope, QStringLiteral("QtProject"));
    if (before.contains("[Other]")) {
        // An exact match: the other program's group is still there and no FileDialog group has
        // joined it.
        QCOMPARE(qt.childGroups(), QStringList {QStringLiteral("Other")});
        QCOMPARE(qt.value("Other/key").toString(), QStringLiteral("value"));
    } else {
        // This group was there before the dialog ran, so clearing away the dialog's own entries
        // must not take the whole group with it.
        QVERIFY(qt.childGroups().contains(QStringLiteral("FileDialog")));
    }
}

void tst_FileDialog::realDialogTellsWhyANameIsTooLong()
{
    FileDialog::setHandler({});
    QDir::setCurrent(files.path());
#ifdef Q_OS_WIN
    const long longest = 255;
#else
    // The limit belongs to the file system that holds the folder, so it is asked for there.
    // pathconf gives -1 when there is no limit or the call fails, and the test is then skipped.
    const long longest = ::pathconf(QFile::encodeName(files.path()).constData(), _PC_NAME_MAX);
#endif
    if (longest <= 0 || longest > 1000)
        QSKIP("the file system names no longest name");
    bool refused = false;
    bool told = false;
    QString why;
    // Starts as true so that the last check fails if the steps never get that far.
    bool toldOfAShortName = true;
    whenDialogShows([&](QFileDialog *shown) {
        QLineEdit *edit = QtInternals::fileNameEdit(shown);
        auto *buttons = shown->findChild<QDialogButtonBox *>(QtTestInternals::FileDialogButtons);
        auto *line = shown->findChild<QLabel *>(QStringLiteral("nameProblem"));
        if (!edit || !buttons || !line) {
            shown->reject();
            return;
        }
        edit->setFocus();
        edit->clear();
        // Each n is one byte, so characters and bytes agree. With a limit of 255 this types 256,
        // and the message must say 256 and 255; the .txt that may be added is not counted.
        QTest::keyClicks(edit, QString(int(longest) + 1, QLatin1Char('n')));
        refused = !buttons->button(QDialogButtonBox::Save)->isEnabled();
        told = line->isVisible();
        why = line->text();
        // One letter fewer is exactly the limit, which must be accepted, so the message has to go
        // away.
        QTest::keyClick(edit, Qt::Key_Backspace);
        toldOfAShortName = line->isVisible();
        shown->reject();
    });
    FileDialog dialog;
    dialog.Filter = Filter;
    dialog.DefaultExt = QStringLiteral("TXT");
    QVERIFY(!dialog.ShowSave());
    QVERIFY(refused);
    QVERIFY(told);
    QCOMPARE(why,
        QStringLiteral("This name is %1 bytes long; a file name here can be at most %2 bytes long.")
            .arg(longest + 1)
            .arg(longest));
    QVERIFY(!toldOfAShortName);
}

// Supplies main with a QApplication. The moc file is included after it because the Q_OBJECT class
// is defined in this source file and not in a header.
QTEST_MAIN(tst_FileDialog)
#include "tst_filedialog.moc"
