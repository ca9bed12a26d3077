/*
 * Offers back the unsaved work found in recovery folders left behind. OfferLeftWork reads every
 * journal first, then asks one question for all documents, and acts on the answer. The old folders
 * are removed last, once recovered documents have been flushed to journals of their own; putting
 * the decision off returns before that step, which is what keeps the work for the next start.
 */
#include "app/Recovery.h"

#include "app/StartDocument.h"

#include "documents/recovery/JournalFile.h"
#include "documents/recovery/RecoveryFolder.h"
#include "documents/recovery/RecoveryJournal.h"
#include "documents/window/DocumentWindows.h"
#include "documents/window/frmNotePad.h"
#include "platform/widgets/MessageBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QSet>

namespace {

struct Found
{
    JournalFile::State state;
    // False when the journal was damaged or cut short; the state then holds what was whole in it.
    bool complete = true;
};

struct Findings
{
    QList<Found> documents;
    // Goes up together with setAside, which gets one entry for each unreadable journal.
    int unreadable = 0;
    // Where the journals that could not be read were set aside.
    QStringList setAside;
};

// Returns the readable journals oldest change first, with each non-empty id once. Unreadable ones
// are set aside during this pass, before the user is asked anything.
Findings readJournals(const std::vector<RecoveryFolder::LeftBehind> &folders)
{
    Findings findings;
    for (const RecoveryFolder::LeftBehind &folder : folders) {
        for (const QString &journal : folder.journals) {
            const std::optional<JournalFile::Contents> contents = JournalFile::readFile(journal);
            if (contents) {
                findings.documents.append({contents->state, contents->complete});
                continue;
            }
            ++findings.unreadable;
            const QString moved = RecoveryFolder::setAside(journal);
            // An empty result gives no new place to name, so the journal's own path is listed.
            findings.setAside << QDir::toNativeSeparators(moved.isEmpty() ? journal : moved);
        }
    }
    // Oldest first: the pass below relies on this to meet the newest copy of an id first, and
    // recovered windows open in this order.
    std::sort(findings.documents.begin(), findings.documents.end(),
        [](const Found &a, const Found &b) { return a.state.changed < b.state.changed; });
    // A recovery cut short leaves a document's journal twice, in the old frame's folder and the
    // new one's: the last written is offered.
    QSet<QByteArray> ids;
    // Runs backwards so that a removal doesn't shift entries still to be visited. With ids A, B,
    // A, the last A and B are recorded and the first A is removed, leaving B, A. Entries without
    // an id can't be matched and all stay.
    for (qsizetype i = findings.documents.size() - 1; i >= 0; --i) {
        const QByteArray &id = findings.documents.at(i).state.id;
        if (id.isEmpty())
            continue;
        if (ids.contains(id))
            findings.documents.removeAt(i);
        else
            ids.insert(id);
    }
    return findings;
}

QString nameOf(const JournalFile::State &state)
{
    return state.path.isEmpty() ? QStringLiteral("Untitled") : QDir::toNativeSeparators(state.path);
}

QString timeOf(const JournalFile::State &state)
{
    return QLocale().toString(state.changed.toLocalTime(), QLocale::ShortFormat);
}

QString journalCount(int count)
{
    return count == 1 ? QStringLiteral("one journal") : QStringLiteral("%1 journals").arg(count);
}

QString unreadableNote(const Findings &findings)
{
    if (findings.unreadable == 0)
        return {};
    return QStringLiteral("\n\n%1 more could not be read at all, and were set aside:\n%2")
        .arg(journalCount(findings.unreadable), findings.setAside.join(QLatin1Char('\n')));
}

enum class Choice { Recover, Discard, Later };

Choice askToRecover(const Findings &findings)
{
    QString prompt = QStringLiteral("The program did not end normally last time. Changes that "
                                    "were not saved were kept for these documents:\n");
    for (const Found &found : findings.documents) {
        prompt += QStringLiteral("\n%1 (last changed %2)")
                      .arg(nameOf(found.state), timeOf(found.state));
        if (!found.complete)
            prompt += QStringLiteral(", damaged");
    }
    prompt += unreadableNote(findings);
    prompt
        += QStringLiteral("\n\nRecover them? Yes opens each with its changes; No discards them.");
    prompt += QLatin1Char(' ')
        + QCoreApplication::translate(
            "Recovery", "Cancel keeps them as they are, to be offered again at the next start.");
    // No removes the journals for good: Enter, pressed by habit, keeps the work instead, and Esc
    // or closing the box decides nothing.
    switch (
        MessageBox(prompt, MessageBoxes::YesNoCancelExclamation, QString(), MessageBoxes::Yes)) {
    case MessageBoxes::Yes:
        return Choice::Recover;
    case MessageBoxes::No:
        return Choice::Discard;
    // Anything but a plain Yes or No puts the decision off, so no journal is lost by dismissing
    // the box.
    default:
        return Choice::Later;
    }
}

void recover(const QList<Found> &documents)
{
    // Collected so that one message, after all the windows have opened, names every damaged
    // journal.
    QStringList damaged;
    for (const Found &found : documents) {
        frmNotePad *window = OpenRecoveredDocument(found.state);
        // On disk in this frame's folder before the old journal goes.
        window->journal()->flush();
        if (!found.complete)
            damaged
                << QStringLiteral("%1 (up to %2)").arg(nameOf(found.state), timeOf(found.state));
    }
    if (damaged.isEmpty())
        return;
    MessageBox(QStringLiteral("These journals were damaged or cut short; what was whole in them "
                              "was recovered, and the changes after it are lost:\n\n")
            + damaged.join(QLatin1Char('\n')),
        MessageBoxes::OkExclamation);
}

} // namespace

void Recovery::OfferLeftWork(QMdiArea *workspace)
{
    std::vector<RecoveryFolder::LeftBehind> folders = RecoveryFolder::findLeftBehind();
    const Findings findings = readJournals(folders);
    // With nothing readable there is no choice to offer, so the user is only told.
    if (findings.documents.isEmpty() && findings.unreadable > 0) {
        MessageBox(
            QStringLiteral("The program did not end normally last time, and the unsaved "
                           "changes it kept could not be read: %1. They were set aside:\n%2")
                .arg(journalCount(findings.unreadable), findings.setAside.join(QLatin1Char('\n'))),
            MessageBoxes::OkExclamation);
    } else if (!findings.documents.isEmpty()) {
        const Choice choice = askToRecover(findings);
        // Skips the removal below: the folders stay as they are and are found again.
        if (choice == Choice::Later)
            return;
        if (choice == Choice::Recover) {
            recover(findings.documents);
            StartDocument::LetGoIfUntouched(workspace);
        }
    }
    // Reached after Yes, after No, and when there was nothing to offer. Older duplicates dropped
    // while reading go with their folders here.
    for (RecoveryFolder::LeftBehind &folder : folders)
        folder.remove();
}
