#include "search/frmFind.h"

#include "platform/desktop/DesignFonts.h"
#include "platform/desktop/ScreenScale.h"
#include "platform/text/TextBox.h"
#include "platform/widgets/FixedDialog.h"
#include "platform/widgets/Twips.h"
#include "search/MatchHighlights.h"
#include "search/Search.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QShortcut>

#include <limits>

namespace {

// The one Find dialog of the program; it clears itself when the dialog is deleted, also when the
// program ends and deletes every window.
QPointer<frmFind> findDialog;

// A one-line box lays out its whole text whenever it draws; beyond this many characters a
// proposal is shown shortened, so the dialog answers at once whatever is selected.
constexpr qsizetype LongestShownProposal = 1000;

} // namespace

frmFind *frmFind::load(QWidget *owner)
{
    // Belonging to the owner's window, the dialog is kept above that window by the window
    // manager, however often the user clicks into it.
    if (!findDialog)
        findDialog = new frmFind(owner ? owner->window() : nullptr);
    return findDialog;
}

frmFind *frmFind::loaded()
{
    return findDialog;
}

frmFind::frmFind(QWidget *parent)
    : QDialog(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
            | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(tr("Find"));
    setFont(DesignFonts::sansSerif());
    move(Twips::point(3840, 2610));
    setFixedSize(Twips::size(4950, 1395));
    FixedDialog::refuseMinimising(this);
    createControls();
    setTabStops();
    connectHandlers();
    Form_Load();
}

frmFind::~frmFind()
{
    // Also when the program ends and deletes the dialog without unloading it.
    MatchHighlights::SetPreview(std::nullopt);
}

void frmFind::createControls()
{
    Label1 = new QLabel(tr("Fi&nd What:"), this);
    Label1->setGeometry(Twips::rect(120, 240, 975, 255));
    Text1 = new QLineEdit(this);
    Text1->setGeometry(Twips::rect(1200, 120, 2415, 500));
    // A line edit holds 32,767 characters unless told otherwise; a proposed selection may be
    // longer and must not be cut short.
    Text1->setMaxLength(std::numeric_limits<int>::max());
    Label1->setBuddy(Text1);

    Frame1 = new QGroupBox(tr("Direction"), this);
    // Its lines on whole device pixels, as the dialog's position on the screen is one too.
    Frame1->setGeometry(
        ScreenScale::onWholeDevicePixels(Twips::rect(1560, 720, 2052, 612), devicePixelRatioF()));
    optDirection[0] = new QRadioButton(tr("&Up"), Frame1);
    optDirection[0]->setGeometry(Twips::rect(240, 240, 612, 252));
    optDirection[1] = new QRadioButton(tr("&Down"), Frame1);
    optDirection[1]->setGeometry(Twips::rect(960, 240, 852, 252));
    optDirection[1]->setChecked(true);

    chkCase = new QCheckBox(tr("Match &Case"), this);
    chkCase->setGeometry(Twips::rect(120, 720, 1335, 495));

    cmdFind = new QPushButton(tr("&Find"), this);
    cmdFind->setGeometry(Twips::rect(3720, 120, 1092, 372));
    cmdFind->setDefault(true);
    cmdcancel = new QPushButton(tr("Cancel"), this);
    cmdcancel->setGeometry(Twips::rect(3720, 600, 1092, 372));
}

void frmFind::setTabStops()
{
    // The label and the frame take no focus; the rest follow the design's order.
    QWidget::setTabOrder(Text1, chkCase);
    QWidget::setTabOrder(chkCase, optDirection[0]);
    QWidget::setTabOrder(optDirection[0], optDirection[1]);
    QWidget::setTabOrder(optDirection[1], cmdFind);
    QWidget::setTabOrder(cmdFind, cmdcancel);
}

void frmFind::connectHandlers()
{
    connect(Text1, &QLineEdit::textChanged, this, &frmFind::Text1_Change);
    // Once the user edits the box, its text is the search text.
    connect(Text1, &QLineEdit::textEdited, this, [this] {
        m_wholeProposal.clear();
        findAsTyped();
    });
    connect(chkCase, &QCheckBox::toggled, this, &frmFind::chkCase_Click);
    for (int i = 0; i < int(optDirection.size()); ++i) {
        connect(optDirection[i], &QRadioButton::toggled, this, [this, i](bool checked) {
            if (checked)
                optDirection_Click(i);
            showChosenDirectionAsTabStop();
            // Another direction finds what was typed again, from where the typing began.
            if (checked && m_asTyped)
                findAsTyped();
        });
    }
    // So does another case.
    connect(chkCase, &QCheckBox::toggled, this, [this] {
        if (m_asTyped)
            findAsTyped();
    });
    connect(new QShortcut(QKeySequence(Qt::Key_F3), this), &QShortcut::activated, this,
        &frmFind::FindNextKey);
    connect(new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), this), &QShortcut::activated, this,
        &frmFind::FindPreviousKey);
    connect(cmdFind, &QPushButton::clicked, this, &frmFind::cmdFind_Click);
    connect(cmdcancel, &QPushButton::clicked, this, &frmFind::cmdcancel_Click);
}

// The two direction buttons are one tab stop, entered at the chosen one; the arrow keys move
// between them.
void frmFind::showChosenDirectionAsTabStop()
{
    for (QRadioButton *button : optDirection)
        button->setFocusPolicy(button->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
}

void frmFind::Propose(const QString &text)
{
    // A new proposal begins a new search where the selection is now.
    m_asTyped.reset();
    showFoundAsTyped(true);
    MatchHighlights::SetPreview(std::nullopt);
    if (text.size() > LongestShownProposal) {
        m_wholeProposal = text;
        Text1->setText(text.left(LongestShownProposal) + QChar(0x2026));
    } else {
        m_wholeProposal.clear();
        Text1->setText(text);
    }
    Text1->selectAll();
}

QString frmFind::SearchTextOfBox() const
{
    return m_wholeProposal.isEmpty() ? Text1->text() : m_wholeProposal;
}

void frmFind::KeepFoundAsTyped()
{
    m_asTyped.reset();
}

void frmFind::findAsTyped()
{
    TextBox *box = Search::ActiveText();
    if (!box)
        return;
    // The typing goes on from a match it found, or begins where the selection is now.
    if (!m_asTyped || m_asTyped->box != box || box->textCursor() != m_asTyped->shown) {
        m_asTyped = AsTyped {box, box->textCursor(),
            {box->horizontalScrollBar()->value(), box->verticalScrollBar()->value()}, {}};
    }
    const QString text = SearchTextOfBox();
    MatchHighlights::SetPreview(text);
    const int origin = box->textPosition(m_asTyped->origin.selectionStart());
    const qsizetype found = text.isEmpty() ? -1 : Search::NextMatch(box, text, origin);
    if (found >= 0) {
        box->setSelStart(int(found));
        box->setSelLength(int(text.size()));
    } else {
        goBack(*m_asTyped);
    }
    m_asTyped->shown = box->textCursor();
    showFoundAsTyped(found >= 0 || text.isEmpty());
}

void frmFind::goBack(const AsTyped &asTyped)
{
    TextBox *box = asTyped.box;
    box->setTextCursor(asTyped.origin);
    box->horizontalScrollBar()->setValue(asTyped.scrolled.x());
    box->verticalScrollBar()->setValue(asTyped.scrolled.y());
}

// While the match found as the user typed is still selected, the selection goes back where the
// typing began.
void frmFind::takeBackFoundAsTyped()
{
    if (m_asTyped && m_asTyped->box && m_asTyped->box->textCursor() == m_asTyped->shown)
        goBack(*m_asTyped);
    m_asTyped.reset();
    showFoundAsTyped(true);
}

// A text that is nowhere to be found turns the box's background red, as in other editors' find
// bars; a screen reader hears it in the box's description.
void frmFind::showFoundAsTyped(bool found)
{
    if (found) {
        Text1->setPalette(QPalette());
        Text1->setAccessibleDescription(QString());
        return;
    }
    QPalette colours = Text1->palette();
    colours.setColor(QPalette::Base, QColor(0xff, 0xcc, 0xcc));
    colours.setColor(QPalette::Text, Qt::black);
    Text1->setPalette(colours);
    Text1->setAccessibleDescription(tr("Not found"));
}

void frmFind::Form_Load()
{
    cmdFind->setEnabled(false);
    // Any direction other than downward searches upward.
    optDirection[Search::SearchDirection == Search::Down ? Search::Down : Search::Up]->setChecked(
        true);
    showChosenDirectionAsTabStop();
}

void frmFind::Form_Unload()
{
    if (findDialog == this)
        findDialog = nullptr;
    MatchHighlights::SetPreview(std::nullopt);
    hide();
    // Later, because the unload runs inside the dialog's own event handlers.
    deleteLater();
}

void frmFind::Text1_Change()
{
    cmdFind->setEnabled(!Text1->text().isEmpty());
}

void frmFind::chkCase_Click()
{
    Search::SearchMatchCase = chkCase->isChecked() ? 1 : 0;
    MatchHighlights::Refresh();
}

void frmFind::optDirection_Click(int index)
{
    Search::SearchDirection = Search::Direction(index);
}

void frmFind::cmdFind_Click()
{
    // A match found as the user typed is the one Find goes to, from where the typing began.
    takeBackFoundAsTyped();
    MatchHighlights::SetPreview(std::nullopt);
    Search::SearchText = SearchTextOfBox();
    Search::RunSearch();
}

void frmFind::cmdcancel_Click()
{
    takeBackFoundAsTyped();
    Search::SearchText = SearchTextOfBox();
    Search::SearchMatchCase = chkCase->isChecked() ? 1 : 0;
    MatchHighlights::Refresh();
    Form_Unload();
}

void frmFind::reject()
{
    cmdcancel->click();
}

void frmFind::closeEvent(QCloseEvent *event)
{
    takeBackFoundAsTyped();
    event->accept();
    Form_Unload();
}
