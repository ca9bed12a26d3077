#include "documents/window/FileCommands.h"

#include "documents/model/Document.h"
#include "documents/model/DocumentTable.h"
#include "documents/storage/DocumentFiles.h"
#include "documents/storage/FileChangePrompts.h"
#include "documents/window/DocumentFrame.h"
#include "documents/window/DocumentWindows.h"
#include "documents/window/frmNotePad.h"
#include "platform/desktop/FileNames.h"
#include "platform/files/FileIdentity.h"
#include "platform/files/FileReading.h"
#include "platform/widgets/FileDialog.h"
#include "platform/widgets/MessageBox.h"
#include "platform/widgets/Workspace.h"
#include "recent/RecentFiles.h"
#include "toolbar/Toolbar.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace {

// The largest file File > Open takes.
constexpr qint64 OpenSizeLimit = 65000;

// Asks for a name when the document has none (proposing `untitledName`) and writes it to its
// real path otherwise, which its upper-cased caption names only where case does not matter.
// Returns false when the user cancelled or the write failed.
bool saveDocument(Document &document, TextBox *text, const QString &untitledName)
{
    const QString name
        = document.isUntitled() ? FileCommands::AskSaveName(untitledName) : document.path();
    return !name.isEmpty() && FileChangePrompts::MayOverwrite(document, name)
        && DocumentFiles::WriteDocument(document, text, name);
}

// A new empty document, shown, with the Cut, Copy and Paste buttons back.
Document &newDocument()
{
    const int slot = AllocateSlot();
    Document &document = SetDocumentTag(slot)->document();
    document.setCaption(QStringLiteral("Untitled:%1").arg(slot));
    document.setModified(false);
    Toolbar::SetEditButtonsVisible(true);
    return document;
}

// Whether `path` is a name the system can't be given as it is; the user is told so by name.
bool refusedName(const QString &path)
{
    // Its bytes can't be given back to the system: it would open, or be saved, as another file.
    if (FileNames::isUsable(path))
        return false;
    MessageBox(FileNames::unusableText(path), MessageBoxes::OkOnly);
    return true;
}

// The steps of File > Open after the size check.
void openFile(const QString &path)
{
    if (refusedName(path))
        return;
    if (!QFileInfo(path).isFile()) {
        const QString reason = FileReading::notAFile(path);
        MessageBox(QStringLiteral("Can't open file: ") + path
                + (reason.isEmpty() ? QString() : QLatin1Char('\n') + reason),
            MessageBoxes::OkOnly);
        return;
    }
    LoadDocument(path);
    RecentFiles::RecordRecentFile(path);
    if (EditButtonsHidden) {
        Toolbar::SetEditButtonsVisible(true);
        EditButtonsHidden = false;
    }
}

// Where `path` leads: through links and ".." to the file itself, or, for a file not written yet,
// its place spelt plainly.
QString plainPath(const QString &path)
{
    const QFileInfo file(path);
    const QString canonical = file.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(file.absoluteFilePath()) : canonical;
}

// Whether `a` and `b` name one file: the same file on disk, however each is spelt or linked, or
// the same place for a file not written yet.
bool sameFile(const QString &a, const QString &b)
{
    const FileIdentity first = FileIdentity::of(a);
    const FileIdentity second = FileIdentity::of(b);
    if (first.isFile && second.isFile && first.inode != 0)
        return first.device == second.device && first.inode == second.inode;
    return plainPath(a) == plainPath(b);
}

// The open window of the file at `path`, or nullptr.
frmNotePad *windowOfFile(const QString &path)
{
    const QList<frmNotePad *> windows = OpenDocuments();
    for (frmNotePad *window : windows) {
        const QString own = window->document().path();
        if (!own.isEmpty() && sameFile(own, path))
            return window;
    }
    return nullptr;
}

void bringForward(frmNotePad *window)
{
    QMdiSubWindow *child = window->subWindow();
    if (child && child->mdiArea())
        Workspace::activate(child->mdiArea(), child);
}

} // namespace

QString FileCommands::AskSaveName(const QString &defaultName)
{
    DocumentFrame *frame = DocumentFrame::running();
    if (!frame)
        return {};
    FileDialog &dialog = frame->fileDialog();
    dialog.FileName = defaultName;
    if (!dialog.ShowSave())
        return {};
    if (!FileNames::isUsable(dialog.FileName)) {
        MessageBox(FileNames::unsavableText(dialog.FileName), MessageBoxes::OkOnly);
        return {};
    }
    return dialog.FileName;
}

void FileCommands::OpenFromDialog()
{
    DocumentFrame *frame = DocumentFrame::running();
    if (!frame)
        return;
    FileDialog &dialog = frame->fileDialog();
    dialog.FileName.clear();
    if (!dialog.ShowOpen())
        return;
    const QString path = dialog.FileName;
    const QFileInfo file(path);
    if (file.isFile() && file.size() > OpenSizeLimit) {
        MessageBox(QStringLiteral("The file is too large to open."), MessageBoxes::OkOnly);
        return;
    }
    openFile(path);
}

void FileCommands::NewDocument()
{
    newDocument();
}

void FileCommands::OpenNamedFile(const QString &path)
{
    if (refusedName(path))
        return;
    if (frmNotePad *open = windowOfFile(path)) {
        bringForward(open);
        return;
    }
    const QFileInfo file(path);
    // A dangling symbolic link is no new file: saving would write where it points.
    if (file.exists() || file.isSymLink()) {
        openFile(path);
        return;
    }
    Document &document = newDocument();
    document.setCaption(path.toUpper());
    document.setPath(path);
}

void FileCommands::OpenNamedFiles(const QStringList &paths)
{
    for (const QString &path : paths)
        OpenNamedFile(path);
}

void FileCommands::OpenDroppedFiles(const QStringList &paths, const QStringList &elsewhere)
{
    for (const QString &address : elsewhere)
        MessageBox(QStringLiteral("Can't open file: ") + address
                + QStringLiteral(
                    "\nOnly files on this computer can be opened; copy it here first."),
            MessageBoxes::OkOnly);
    OpenNamedFiles(paths);
}

void FileCommands::OpenRecentFile(const QString &path)
{
    LoadDocument(path);
    RecentFiles::RefreshRecentMenus();
}

void FileCommands::Save(Document &document, TextBox *text)
{
    saveDocument(document, text, QString());
}

FileCommands::Saved FileCommands::SaveAs(Document &document, TextBox *text)
{
    const QString name
        = AskSaveName(document.isUntitled() ? QStringLiteral("Untitled.txt") : document.path());
    if (name.isEmpty())
        return Saved::Cancelled;
    if (!FileChangePrompts::MayOverwrite(document, name))
        return Saved::NotWritten;
    const bool written = DocumentFiles::WriteDocument(document, text, name);
    RecentFiles::RecordRecentFile(name);
    return written ? Saved::Written : Saved::NotWritten;
}

void FileCommands::SaveAll()
{
    const QList<frmNotePad *> windows = OpenDocuments();
    for (const QPointer<frmNotePad> window : windows) {
        // The dialogs of each save run the event loop: a window gone meanwhile is passed over.
        if (!window || window->isUnloaded() || !window->document().isModified())
            continue;
        if (!window->document().isUntitled()) {
            Save(window->document(), window->Text1);
            continue;
        }
        // The user sees which document the Save dialog names.
        bringForward(window);
        if (SaveAs(window->document(), window->Text1) == Saved::Cancelled)
            return;
    }
}

bool FileCommands::QueryClose(Document &document, TextBox *text)
{
    // Another program may have deleted the file since the window was last active: then the text
    // held here is its only copy.
    const bool gone = FileChangePrompts::KeepTextOfGoneFile(document);
    if (!gone && !document.isModified())
        return true;
    // The question tells that the file is gone, changed here or not (the change may be the
    // notice's own): the activation after it need not tell again.
    if (gone)
        document.diskState().reportedGone = true;
    const DocumentFrame *frame = DocumentFrame::running();
    const QString prompt = !gone
        ? QStringLiteral("The text in [") + document.caption() + QStringLiteral("] has changed.")
            + QStringLiteral("\n\r") + QStringLiteral("Do you want to save the changes?")
        : QCoreApplication::translate("FileCommands", "The file [%1] no longer exists.")
                .arg(document.path())
            + QStringLiteral("\n\r")
            + QCoreApplication::translate("FileCommands", "Do you want to save its text again?");
    switch (MessageBox(
        prompt, MessageBoxes::YesNoCancelExclamation, frame ? frame->Caption() : QString())) {
    case MessageBoxes::Yes:
        // A cancelled Save dialog or a failed write keeps the document open: closing would lose it.
        return saveDocument(document, text, QStringLiteral("untitled.txt"));
    case MessageBoxes::No:
        return true;
    default:
        return false;
    }
}
