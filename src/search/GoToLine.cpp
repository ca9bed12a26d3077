#include "search/GoToLine.h"

#include "platform/desktop/DesignFonts.h"
#include "platform/text/TextBox.h"
#include "platform/text/TextLines.h"
#include "platform/widgets/FixedDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>

#include <algorithm>
#include <limits>

namespace {

// A line number past the last line stands for the last line. A spin box would refuse the second
// digit of 999 in a text of 41 lines, keeping 9; this one keeps what is typed and reads it as the
// last line.
class LineNumberBox : public QSpinBox
{
public:
    using QSpinBox::QSpinBox;

    QValidator::State validate(QString &input, int &pos) const override
    {
        const QValidator::State state = QSpinBox::validate(input, pos);
        return state == QValidator::Invalid && isNumberPastTheEnd(input) ? QValidator::Acceptable
                                                                         : state;
    }

    int valueFromText(const QString &text) const override
    {
        return isNumberPastTheEnd(text) ? maximum() : QSpinBox::valueFromText(text);
    }

private:
    bool isNumberPastTheEnd(const QString &text) const
    {
        const QString digits = text.trimmed();
        if (digits.isEmpty() || !std::all_of(digits.cbegin(), digits.cend(), [](QChar c) {
                return c >= u'0' && c <= u'9';
            }))
            return false;
        // A number too long for a long long is past every line too.
        bool fits = false;
        const qlonglong number = digits.toLongLong(&fits);
        return !fits || number > maximum();
    }
};

} // namespace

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

    spnLine = new LineNumberBox(this);
    spnLine->setRange(1, lines);
    spnLine->setValue(caret.line);
    spnLine->setAccessibleName(tr("Line number"));
    spnColumn = new QSpinBox(this);
    spnColumn->setRange(1, std::numeric_limits<int>::max());
    spnColumn->setValue(1);
    spnColumn->setAccessibleName(tr("Column"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto *form = new QFormLayout(this);
    form->addRow(tr("&Line (1 to %1):").arg(lines), spnLine);
    form->addRow(tr("C&olumn:"), spnColumn);
    form->addRow(buttons);
    form->setSizeConstraint(QLayout::SetFixedSize);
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
