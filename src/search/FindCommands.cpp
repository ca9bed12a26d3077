#include "search/FindCommands.h"

#include "platform/TextBox.h"
#include "search/Search.h"
#include "search/frmFind.h"

#include <QCheckBox>
#include <QLineEdit>

void FindCommands::ShowFind(const TextBox *text)
{
    if (!text)
        return;
    const QString proposed = text->SelLength() > 0 ? text->SelText() : Search::SearchText;
    frmFind *dialog = frmFind::load();
    dialog->Text1->setText(proposed);
    Search::SearchFromCaret = true;
    if (Search::SearchMatchCase != 0)
        dialog->chkCase->setChecked(true);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void FindCommands::FindNext(const TextBox *text)
{
    if (!Search::SearchText.isEmpty())
        Search::RunSearch();
    else
        ShowFind(text);
}

void FindCommands::DocumentTextFocused()
{
    frmFind *dialog = frmFind::loaded();
    if (dialog && dialog->isVisible())
        dialog->raise();
}

frmFind *FindCommands::FindDialog()
{
    return frmFind::loaded();
}
