/*
 * Carries out the find and replace commands through two dialogs and the state shared in Search.
 * Repeating a search uses Search::SearchText and opens the Find dialog while that is empty. The
 * Find dialog's own repeat keys come back to the same functions.
 */
#include "search/FindCommands.h"

#include "platform/text/TextBox.h"
#include "search/Search.h"
#include "search/frmFind.h"
#include "search/frmReplace.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QScopedValueRollback>

namespace {

// The dialog, loaded as one of the window that holds `text`.
frmFind *loadDialog(const TextBox *text)
{
    // A dialog already loaded is returned before the connections below, as a second pair would run
    // each search twice.
    if (frmFind *dialog = frmFind::loaded())
        return dialog;
    frmFind *dialog = frmFind::load(text->window());
    // F3 in the dialog repeats the search as it does from the document's text.
    QObject::connect(dialog, &frmFind::FindNextKey, dialog,
        [] { FindCommands::FindNext(Search::ActiveText()); });
    // The active text is looked up at each key press, so the repeat isn't tied to the document the
    // dialog was loaded from.
    QObject::connect(dialog, &frmFind::FindPreviousKey, dialog,
        [] { FindCommands::FindPrevious(Search::ActiveText()); });
    return dialog;
}

} // namespace

void FindCommands::ShowFind(const TextBox *text)
{
    if (!text)
        return;
    const QString proposed = text->SelLength() > 0 ? text->SelText() : Search::SearchText;
    frmFind *dialog = loadDialog(text);
    dialog->Propose(proposed);
    Search::SearchFromCaret = true;
    if (Search::SearchMatchCase != 0)
        dialog->chkCase->setChecked(true);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    dialog->Text1->setFocus();
}

void FindCommands::FindNext(const TextBox *text)
{
    if (!Search::SearchText.isEmpty())
        Search::RunSearch();
    else
        ShowFind(text);
}

void FindCommands::FindPrevious(const TextBox *text)
{
    if (Search::SearchText.isEmpty()) {
        ShowFind(text);
        return;
    }
    // The flip lasts until this function returns: Down searches Up, Up searches Down, and the next
    // Find Next has the old direction again.
    const QScopedValueRollback direction(Search::SearchDirection,
        Search::SearchDirection == Search::Down ? Search::Up : Search::Down);
    Search::RunSearch();
}

void FindCommands::ShowReplace(const TextBox *text)
{
    if (!text)
        return;
    frmReplace *dialog = frmReplace::load(text->window());
    // A selection of one line is what the user most likely wants to replace.
    const QString selected = text->SelText();
    if (!selected.isEmpty() && !selected.contains(QLatin1Char('\n')))
        dialog->txtFind->setText(selected);
    dialog->txtFind->selectAll();
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    dialog->txtFind->setFocus();
}

void FindCommands::DocumentTextFocused()
{
    frmFind *dialog = frmFind::loaded();
    // Done for a hidden dialog too; only raising needs it visible.
    if (dialog)
        dialog->KeepFoundAsTyped();
    if (dialog && dialog->isVisible())
        dialog->raise();
    // Raised last, so Replace ends above Find when both show.
    if (frmReplace *replace = frmReplace::loaded(); replace && replace->isVisible())
        replace->raise();
}

frmFind *FindCommands::FindDialog()
{
    return frmFind::loaded();
}
