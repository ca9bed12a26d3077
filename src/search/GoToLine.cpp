/*
 * Moves the caret to a line and column chosen in a small dialog. Ask creates the dialog, whose
 * constructor reads the caret's line and the line count once; OK turns the two numbers into a text
 * position, puts the caret there and centres the view on it.
 */
#include "search/GoToLine.h"

#include "platform/desktop/DesignFonts.h"
#include "platform/text/TextBox.h"
#include "platform/text/TextLines.h"
#include "platform/widgets/FixedDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>

#include <limits>

frmGoTo::frmGoTo(TextBox *text, QWidget *parent)
    : QDialog(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
            | Qt::MSWindowsFixedSizeDialogHint)
    , m_text(text)
{
    setWindowTitle(tr("Go To"));
    setFont(DesignFonts::sansSerif());
    FixedDialog::refuseMinimising(this);
    const TextLines::Place caret = TextLines::caretPlace(text);
    const int lines = TextLines::lineCount(text);

    spnLine = new QSpinBox(this);
    spnLine->setRange(1, lines);
    spnLine->setValue(caret.line);
    spnLine->setAccessibleName(tr("Line number"));
    spnColumn = new QSpinBox(this);
    spnColumn->setRange(1, std::numeric_limits<int>::max());
    // Column 1 rather than the caret's column, so typing a line number alone leads to that line's
    // beginning.
    spnColumn->setValue(1);
    spnColumn->setAccessibleName(tr("Column"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto *form = new QFormLayout(this);
    form->addRow(tr("&Line (1 to %1):").arg(lines), spnLine);
    form->addRow(tr("C&olumn:"), spnColumn);
    form->addRow(buttons);
    form->setSizeConstraint(QLayout::SetFixedSize);
    // accept is virtual, so OK reaches frmGoTo::accept, which moves the caret before closing.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    spnLine->selectAll();
}

void frmGoTo::accept()
{
    // A column past the line's end goes to its end.
    const int position = TextLines::textPositionOf(m_text, {spnLine->value(), spnColumn->value()});
    // A negative position leaves the caret alone; the dialog closes either way.
    if (position >= 0) {
        m_text->setSelStart(position);
        m_text->centerCursor();
    }
    QDialog::accept();
}

void GoToLine::Ask(TextBox *text)
{
    if (!text)
        return;
    // On the heap because open() returns at once, while the dialog is still in use.
    auto *dialog = new frmGoTo(text, text->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    dialog->spnLine->setFocus();
}
