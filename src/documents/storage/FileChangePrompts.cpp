/*
 * Compares a document's file with the disk state noted when it was last read or written, and asks
 * or tells the user where the two differ. The functions share that state, kept in the document:
 * `reported` is the identity of the change last told, and `reportedGone` whether a loss was told.
 * A check at activation deals with a missing file first and compares contents only after that. A
 * reload or a save gives the document a new state.
 */
#include "documents/storage/FileChangePrompts.h"

#include "documents/model/Document.h"
#include "documents/model/FileChanges.h"
#include "documents/storage/DocumentFiles.h"
#include "platform/files/FileIdentity.h"
#include "platform/widgets/MessageBox.h"

#include <QCoreApplication>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("FileChangePrompts", text);
}

QString changedText(const QString &path)
{
    return QStringLiteral("The file [") + path
        + QStringLiteral(
            "] has been changed by another program since it was opened or saved here.");
}

} // namespace

bool FileChangePrompts::MayOverwrite(Document &document, const QString &path)
{
    // `reported` plays no part here, so after a No the next save to the same path asks again while
    // the file still differs.
    if (path != document.path()
        || FileChanges::Compare(document.diskState(), path) != FileChanges::Change::Changed)
        return true;
    // Told once: answered No, the change is not reported again when the window is active next.
    document.diskState().reported = FileIdentity::of(path);
    const int answer
        = MessageBox(changedText(path) + QStringLiteral("\nDo you want to overwrite it?"),
            MessageBoxes::YesNoExclamation);
    return answer == MessageBoxes::Yes;
}

bool FileChangePrompts::KeepTextOfGoneFile(Document &document)
{
    if (!FileChanges::IsGone(document.diskState(), document.path()))
        return false;
    document.setModified(true);
    return true;
}

void FileChangePrompts::CheckOnDisk(Document &document, TextBox *text)
{
    if (document.path().isEmpty())
        return;
    FileChanges::DiskState &state = document.diskState();
    const QString path = document.path();
    // Taken before KeepTextOfGoneFile, which sets the modified flag; read later, it would pick the
    // wrong message for an untouched document.
    const bool wasModified = document.isModified();
    if (KeepTextOfGoneFile(document)) {
        if (state.reportedGone)
            return;
        state.reportedGone = true;
        MessageBox(
            tr("The file [%1] no longer exists.\n%2")
                .arg(path,
                    wasModified ? tr("Your changes here are kept; saving them writes the file "
                                     "again.")
                                : tr("Its text is kept here as a change not saved yet; saving "
                                     "it writes the file again.")),
            MessageBoxes::OkExclamation);
        return;
    }
    // A file back in its place is told of again should it go once more.
    state.reportedGone = false;
    // A change already reported is not looked into again at every activation.
    const FileIdentity now = FileIdentity::of(path);
    // Told of identity B, the user hears nothing while the file stays B; a further change to C is
    // compared anew.
    if (now == state.reported || FileChanges::Compare(state, path) != FileChanges::Change::Changed)
        return;
    // Noted before asking: the question itself moves the focus, which checks again.
    state.reported = now;
    // A document marked modified because its file was gone comes here too once a different file is
    // back.
    if (document.isModified()) {
        MessageBox(changedText(path)
                + QStringLiteral("\nYour changes here are kept; saving them will ask before it "
                                 "overwrites the file."),
            MessageBoxes::OkExclamation);
        return;
    }
    // After a No the old disk state stays, so a later save still asks before overwriting.
    if (MessageBox(changedText(path) + QStringLiteral("\nDo you want to reload it?"),
            MessageBoxes::YesNoExclamation)
        == MessageBoxes::Yes)
        DocumentFiles::ReloadDocument(document, text);
}
