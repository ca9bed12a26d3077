#include "documents/FileCommands.h"

#include "documents/DocumentFiles.h"
#include "documents/DocumentFrame.h"
#include "documents/DocumentTable.h"
#include "documents/FileChanges.h"
#include "documents/frmNotePad.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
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
    DocumentFrame *frame = DocumentFrame::running();
    FileDialog &dialog = frame->fileDialog();
    dialog.FileName.clear();
    if (!dialog.ShowOpen())
        return;
    const QString path = dialog.FileName;
    const QFileInfo file(path);
    if (!file.isFile()) {
        MessageBox(QStringLiteral("Can't open file: ") + path, MessageBoxes::OkOnly);
        return;
    }
    if (file.size() > OpenSizeLimit) {
        MessageBox(QStringLiteral("The file is too large to open."), MessageBoxes::OkOnly);
        return;
    }
    DocumentFiles::LoadDocument(path);
    RecentFiles::RecordRecentFile(path);
    if (EditButtonsHidden) {
        frame->SetEditButtonsVisible(true);
        EditButtonsHidden = false;
    }
}

void FileCommands::NewDocument()
{
    const int slot = AllocateSlot();
    frmNotePad *document = SetDocumentTag(slot);
    document->setCaption(QStringLiteral("Untitled:%1").arg(slot));
    DocStates[slot].Modified = false;
    DocumentFrame::running()->SetEditButtonsVisible(true);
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
