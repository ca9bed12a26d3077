#include "documents/FileCommands.h"

#include "documents/DocumentFiles.h"
#include "documents/DocumentFrame.h"
#include "documents/DocumentTable.h"
#include "documents/FileChanges.h"
#include "documents/frmNotePad.h"
#include "platform/desktop/FileNames.h"
#include "platform/widgets/FileDialog.h"
#include "platform/widgets/MessageBox.h"
#include "recent/RecentFiles.h"
#include "toolbar/Toolbar.h"

#include <QFileInfo>

namespace {

// The largest file File > Open takes.
constexpr qint64 OpenSizeLimit = 65000;

bool isUntitled(const frmNotePad *document)
{
    return document->Caption().startsWith(QLatin1String("Untitled"));
}

// The file a titled document is written to: its real path, which its upper-cased caption names
// only where case does not matter.
QString savePath(const frmNotePad *document)
{
    return document->filePath.isEmpty() ? document->Caption() : document->filePath;
}

// Asks for a name when the document has none (proposing `untitledName`) and writes it.
// Returns false when the user cancelled or the write failed.
bool saveDocument(frmNotePad *document, const QString &untitledName)
{
    const QString name
        = isUntitled(document) ? FileCommands::AskSaveName(untitledName) : savePath(document);
    return !name.isEmpty() && FileChanges::MayOverwrite(document, name)
        && DocumentFiles::WriteDocument(document, name);
}

// A new empty document, shown, with the Cut, Copy and Paste buttons back.
frmNotePad *newDocument()
{
    const int slot = AllocateSlot();
    frmNotePad *document = SetDocumentTag(slot);
    document->setCaption(QStringLiteral("Untitled:%1").arg(slot));
    DocStates[slot].Modified = false;
    DocumentFrame::running()->SetEditButtonsVisible(true);
    return document;
}

// The steps of File > Open after the size check.
void openFile(const QString &path)
{
    if (!QFileInfo(path).isFile()) {
        MessageBox(QStringLiteral("Can't open file: ") + path, MessageBoxes::OkOnly);
        return;
    }
    DocumentFiles::LoadDocument(path);
    RecentFiles::RecordRecentFile(path);
    if (EditButtonsHidden) {
        DocumentFrame::running()->SetEditButtonsVisible(true);
        EditButtonsHidden = false;
    }
}

} // namespace

QString FileCommands::AskSaveName(const QString &defaultName)
{
    FileDialog &dialog = DocumentFrame::running()->fileDialog();
    dialog.FileName = defaultName;
    if (!dialog.ShowSave())
        return {};
    return dialog.FileName;
}

void FileCommands::OpenFromDialog()
{
    FileDialog &dialog = DocumentFrame::running()->fileDialog();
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
    // Its bytes can't be given back to the system: it would open, or be saved, as another file.
    if (!FileNames::isUsable(path)) {
        MessageBox(FileNames::unusableText(path), MessageBoxes::OkOnly);
        return;
    }
    const QFileInfo file(path);
    // A dangling symbolic link is no new file: saving would write where it points.
    if (file.exists() || file.isSymLink()) {
        openFile(path);
        return;
    }
    frmNotePad *document = newDocument();
    document->setCaption(path.toUpper());
    document->filePath = path;
}

void FileCommands::OpenNamedFiles(const QStringList &paths)
{
    for (const QString &path : paths)
        OpenNamedFile(path);
}

void FileCommands::OpenRecentFile(const QString &path)
{
    DocumentFiles::LoadDocument(path);
    RecentFiles::RefreshRecentMenus();
}

void FileCommands::Save(frmNotePad *document)
{
    saveDocument(document, QString());
}

void FileCommands::SaveAs(frmNotePad *document)
{
    const QString name
        = AskSaveName(isUntitled(document) ? QStringLiteral("Untitled.txt") : savePath(document));
    if (name.isEmpty() || !FileChanges::MayOverwrite(document, name))
        return;
    DocumentFiles::WriteDocument(document, name);
    RecentFiles::RecordRecentFile(name);
}

bool FileCommands::QueryClose(frmNotePad *document)
{
    if (!DocStates[document->slot()].Modified)
        return true;
    const QString prompt = QStringLiteral("The text in [") + document->Caption()
        + QStringLiteral("] has changed.") + QStringLiteral("\n\r")
        + QStringLiteral("Do you want to save the changes?");
    switch (MessageBox(
        prompt, MessageBoxes::YesNoCancelExclamation, DocumentFrame::running()->Caption())) {
    case MessageBoxes::Yes:
        // A cancelled Save dialog or a failed write keeps the document open: closing would lose it.
        return saveDocument(document, QStringLiteral("untitled.txt"));
    case MessageBoxes::No:
        return true;
    default:
        return false;
    }
}
