/*
 * Runs a modeless find-and-replace dialog over the active text box. Each command fetches that box
 * afresh, turns the boxes and checks into a pattern, and does nothing further when there is no box
 * or the pattern is invalid. Find Next selects a match, Replace swaps the selection if it is one
 * and then moves on as Find Next does, and Replace All passes a whole range to Replacing with a
 * progress callback. One shared pointer keeps the dialog single, and two shared strings carry its
 * texts from one dialog to the next.
 */
#include "search/frmReplace.h"

#include "platform/desktop/DesignFonts.h"
#include "platform/text/TextBox.h"
#include "platform/widgets/FixedDialog.h"
#include "search/Search.h"
#include "search/SearchableText.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

namespace {

// Becomes null by itself when the dialog is deleted along with its owner, so load() then creates a
// new one instead of returning a dead pointer.
QPointer<frmReplace> replaceDialog;

// What the boxes held when the dialog last closed, shown again when it is next loaded.
QString lastFind;
QString lastReplace;

} // namespace

frmReplace *frmReplace::load(QWidget *owner)
{
    // Belonging to the owner's window keeps it above that window, as the Find dialog is kept.
    if (!replaceDialog)
        replaceDialog = new frmReplace(owner ? owner->window() : nullptr);
    return replaceDialog;
}

frmReplace *frmReplace::loaded()
{
    return replaceDialog;
}

frmReplace::frmReplace(QWidget *parent)
    : QDialog(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
            | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(tr("Replace"));
    setFont(DesignFonts::sansSerif());
    FixedDialog::refuseMinimising(this);
    createControls();
    // The remembered texts go in before the handlers are connected, so no handler runs for them;
    // that is why txtFind_Change() is called by hand below to set the buttons.
    txtFind->setText(lastFind);
    txtReplace->setText(lastReplace);
    connectHandlers();
    txtFind_Change();
    // The dialog keeps to the size its layout asks for, so the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void frmReplace::createControls()
{
    auto *findLabel = new QLabel(tr("Fi&nd what:"), this);
    txtFind = new QLineEdit(this);
    // A line edit stops at 32,767 characters by default, which would cut a longer text short.
    txtFind->setMaxLength(std::numeric_limits<int>::max());
    txtFind->setMinimumWidth(fontMetrics().averageCharWidth() * 30);
    findLabel->setBuddy(txtFind);
    auto *replaceLabel = new QLabel(tr("Re&place with:"), this);
    txtReplace = new QLineEdit(this);
    txtReplace->setMaxLength(std::numeric_limits<int>::max());
    replaceLabel->setBuddy(txtReplace);

    chkCase = new QCheckBox(tr("Match &case"), this);
    chkWord = new QCheckBox(tr("&Whole word"), this);
    chkRegex = new QCheckBox(tr("Regular e&xpression"), this);
    chkRegex->setToolTip(tr("In Replace with, \\1 to \\9 stand for the groups, \\0 for the "
                            "whole match."));
    chkSelection = new QCheckBox(tr("In s&election"), this);
    chkSelection->setToolTip(tr("Replace All replaces only inside the selected text."));
    chkWrap = new QCheckBox(tr("Wrap aro&und"), this);
    // Wrapping is on in each newly loaded dialog; unlike the two texts, the checks are not
    // remembered.
    chkWrap->setChecked(true);

    cmdFindNext = new QPushButton(tr("&Find Next"), this);
    cmdFindNext->setDefault(true);
    cmdReplace = new QPushButton(tr("&Replace"), this);
    cmdReplaceAll = new QPushButton(tr("Replace &All"), this);
    cmdClose = new QPushButton(tr("Close"), this);
    lblResult = new QLabel(this);
    lblResult->setAccessibleName(tr("Result"));
    lblResult->setWordWrap(true);

    auto *grid = new QGridLayout(this);
    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(txtFind, 0, 1);
    grid->addWidget(replaceLabel, 1, 0);
    grid->addWidget(txtReplace, 1, 1);
    auto *options = new QVBoxLayout;
    for (QCheckBox *box : {chkCase, chkWord, chkRegex, chkSelection, chkWrap})
        options->addWidget(box);
    grid->addLayout(options, 2, 1);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *button : {cmdFindNext, cmdReplace, cmdReplaceAll, cmdClose})
        buttons->addWidget(button);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2, 3, 1);
    grid->addWidget(lblResult, 3, 0, 1, 3);
}

void frmReplace::connectHandlers()
{
    connect(txtFind, &QLineEdit::textChanged, this, &frmReplace::txtFind_Change);
    // Kept as they change, so every way the dialog goes (Close, Esc, its owner closing) keeps them.
    connect(txtFind, &QLineEdit::textChanged, this, [](const QString &text) { lastFind = text; });
    connect(
        txtReplace, &QLineEdit::textChanged, this, [](const QString &text) { lastReplace = text; });
    connect(cmdFindNext, &QPushButton::clicked, this, &frmReplace::cmdFindNext_Click);
    connect(cmdReplace, &QPushButton::clicked, this, &frmReplace::cmdReplace_Click);
    connect(cmdReplaceAll, &QPushButton::clicked, this, &frmReplace::cmdReplaceAll_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmReplace::Form_Unload);
}

// The three commands need a text to look for, so they are enabled only while the box holds one.
void frmReplace::txtFind_Change()
{
    const bool any = !txtFind->text().isEmpty();
    for (QPushButton *button : {cmdFindNext, cmdReplace, cmdReplaceAll})
        button->setEnabled(any);
}

std::optional<Replacing::Pattern> frmReplace::readPattern()
{
    Replacing::Pattern pattern(
        txtFind->text(), {chkCase->isChecked(), chkWord->isChecked(), chkRegex->isChecked()});
    // Reported before the validity check, so the last command's message is replaced either way.
    report(pattern.error());
    if (!pattern.isValid())
        return std::nullopt;
    return pattern;
}

bool frmReplace::findNext(TextBox *box, const Replacing::Pattern &pattern)
{
    // The search starts where the selection ends: with 3 characters selected at 10 it starts at
    // 13, past the match shown now.
    const qsizetype caret = box->SelStart() + box->SelLength();
    const qsizetype length = box->textLength();
    // An empty match at the caret itself would be found again and again: the next is the one a
    // Replace All comes to after it. (Plain text is never empty.)
    Replacing::Match match = Replacing::FindIn(box, pattern, caret, length);
    if (match.found() && match.length == 0 && match.start == caret && box->SelLength() == 0)
        match = pattern.findAfterEmpty(SearchableText::of(box)->text(), caret, length);
    // The second search covers the whole text, not just the part before the caret, so a sole match
    // that is already selected is found again.
    if (!match.found() && chkWrap->isChecked())
        match = Replacing::FindIn(box, pattern, 0, length);
    if (!match.found()) {
        report(tr("Cannot find \"%1\".").arg(txtFind->text()));
        return false;
    }
    box->setSelStart(int(match.start));
    box->setSelLength(int(match.length));
    return true;
}

void frmReplace::cmdFindNext_Click()
{
    TextBox *box = Search::ActiveText();
    // Without a text box no pattern is read, so the one test below covers both cases.
    const std::optional<Replacing::Pattern> pattern = box ? readPattern() : std::nullopt;
    if (!pattern)
        return;
    findNext(box, *pattern);
}

void frmReplace::cmdReplace_Click()
{
    TextBox *box = Search::ActiveText();
    const std::optional<Replacing::Pattern> pattern = box ? readPattern() : std::nullopt;
    if (!pattern)
        return;
    // The selection is replaced only when it is a match itself; then the next one is found.
    const int start = box->SelStart();
    const int end = start + box->SelLength();
    // Searching only inside the selection and comparing both ends tells whether it is exactly a
    // match. With "cats" selected and "cat" sought, the match is 3 long against 4, so nothing is
    // replaced.
    const Replacing::Match match = Replacing::FindIn(box, *pattern, start, end);
    if (match.found() && match.start == start && match.length == end - start) {
        // Worked out before the text changes, because the match's positions refer to the text as
        // it stands.
        const QString replacement = pattern->replacement(match, txtReplace->text());
        box->replaceRanges({{start, end - start}}, {replacement});
        // Moving past the new text keeps it from being searched: replacing "a" with "aa" would
        // otherwise find its own result.
        box->setSelStart(start + int(replacement.size()));
    }
    findNext(box, *pattern);
}

void frmReplace::cmdReplaceAll_Click()
{
    TextBox *box = Search::ActiveText();
    const std::optional<Replacing::Pattern> pattern = box ? readPattern() : std::nullopt;
    if (!pattern)
        return;
    const bool inSelection = chkSelection->isChecked();
    if (inSelection && box->SelLength() == 0) {
        report(tr("Select the text to replace in first."));
        return;
    }
    const int start = inSelection ? box->SelStart() : 0;
    const int end = inSelection ? start + box->SelLength() : box->textLength();
    // The text behind the range stays as it is, so its length locates the range's end afterwards.
    // In a text of 100 with 20 to 50 selected it is 50; if the text grows to 106, the new
    // selection is 106 - 50 - 20 = 36 long.
    const int lengthAfter = box->textLength() - end;
    // A long Replace All shows its progress after half a second, with Cancel; until then only
    // input waits, so the windows are still drawn. Cancel stops at once and keeps what is
    // replaced, as one step to undo: bringing the whole text back would take a while itself,
    // and Undo does it when asked.
    QProgressDialog progress(tr("Replacing..."), tr("Cancel"), start, qMax(start + 1, end), this);
    progress.setWindowTitle(tr("Replace All"));
    progress.setAccessibleName(tr("Replace All progress"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(500);
    // Otherwise reaching the maximum would reset and hide the dialog by itself.
    progress.setAutoReset(false);
    // Events run while the replacing goes on and may delete the text box; this pointer then turns
    // null, and the box is not touched again.
    const QPointer<TextBox> replacing = box;
    const int count = Replacing::ReplaceAll(
        box, *pattern, txtReplace->text(), start, end, [&progress, &replacing](qsizetype reached) {
            // Once the modal progress dialog is shown, setValue() handles waiting events itself,
            // which lets a press of Cancel through.
            progress.setValue(int(reached));
            if (!progress.isVisible())
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            return replacing && !progress.wasCanceled();
        });
    if (!replacing)
        return;
    if (progress.wasCanceled()) {
        report(
            tr("Stopped after %1 replacements; Undo brings the text back as it was.").arg(count));
        return;
    }
    if (inSelection && count > 0) {
        // The selection stays on the text it covered, now replaced.
        box->setSelStart(start);
        box->setSelLength(box->textLength() - lengthAfter - start);
    }
    if (count == 0)
        report(tr("Cannot find \"%1\".").arg(txtFind->text()));
    else if (count == 1)
        report(tr("Replaced 1 occurrence."));
    else
        report(tr("Replaced %1 occurrences.").arg(count));
}

void frmReplace::report(const QString &text)
{
    lblResult->setText(text);
}

void frmReplace::Form_Unload()
{
    // Forgotten at once, so that load() creates a fresh dialog while this one still awaits
    // deletion; the test keeps a newer dialog from being forgotten instead.
    if (replaceDialog == this)
        replaceDialog = nullptr;
    hide();
    // Deletion waits for the event loop, as this runs inside handlers of the dialog and its Close
    // button.
    deleteLater();
}

void frmReplace::reject()
{
    // QDialog's own reject() would only hide the dialog and leave it loaded.
    Form_Unload();
}

void frmReplace::closeEvent(QCloseEvent *event)
{
    event->accept();
    Form_Unload();
}
