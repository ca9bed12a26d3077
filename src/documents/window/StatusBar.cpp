/*
 * Shows the caret, selection, zoom and format of one document at a time. Calling follow() switches
 * the bar to another document: it drops the old signal connections, makes new ones and fills the
 * fields once, after which the document's and text box's signals keep them current. Whether the
 * bar is visible is held in ViewOptions, which the static functions reach without needing a bar.
 */
#include "documents/window/StatusBar.h"

#include "documents/model/Document.h"
#include "documents/model/ViewOptions.h"
#include "platform/text/TextBox.h"
#include "platform/text/TextLines.h"

#include <QLabel>
#include <QMenu>
#include <QToolButton>

namespace {

// A guarded pointer, so it turns to nullptr by itself when the bar is destroyed.
QPointer<StatusBar> runningBar;

// A field's text is what a screen reader reads as its name ("Ln 3, Col 40", "UTF-8"); what the
// field is goes into its description, so it never stands in for the text.
QToolButton *fieldButton(const QString &description, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setAccessibleDescription(description);
    return button;
}

QLabel *fieldLabel(const QString &description, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setAccessibleDescription(description);
    return label;
}

} // namespace

StatusBar::StatusBar(QWidget *parent)
    : QStatusBar(parent)
{
    setObjectName(QStringLiteral("StatusBar1"));
    setSizeGripEnabled(false);
    lblPosition = fieldLabel(tr("Caret position"), this);
    lblSelection = fieldLabel(tr("Selection length"), this);
    lblZoom = fieldLabel(tr("Zoom"), this);
    cmdEncoding = fieldButton(tr("Encoding"), this);
    cmdLineBreaks = fieldButton(tr("Line breaks"), this);
    addPermanentWidget(lblPosition);
    addPermanentWidget(lblSelection);
    addPermanentWidget(lblZoom);
    addPermanentWidget(cmdEncoding);
    addPermanentWidget(cmdLineBreaks);
    // The menu is looked up at the click, not now, so one connection serves whichever document is
    // being followed.
    connect(cmdEncoding, &QToolButton::clicked, this, [this] { popUp(m_encodings, cmdEncoding); });
    connect(
        cmdLineBreaks, &QToolButton::clicked, this, [this] { popUp(m_lineBreaks, cmdLineBreaks); });
    runningBar = this;
    // Starts with the fields hidden until a document is followed.
    follow(nullptr, nullptr);
}

StatusBar *StatusBar::running()
{
    return runningBar;
}

void StatusBar::SetShown(bool shown)
{
    // Stored first, because applyShown() reads the value back from there. Without a running bar
    // the choice is still remembered.
    ViewOptions::RememberStatusBar(shown);
    if (runningBar)
        runningBar->applyShown();
}

bool StatusBar::IsShown()
{
    return ViewOptions::StatusBarShown();
}

void StatusBar::applyShown()
{
    setVisible(ViewOptions::StatusBarShown());
}

void StatusBar::follow(Document *document, TextBox *text, QMenu *encodings, QMenu *lineBreaks)
{
    // Without this, the document followed before would go on updating the fields, and following
    // the same one twice would run each update twice.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_document = document;
    // A text box without a document is dropped, so testing m_text below covers both.
    m_text = document ? text : nullptr;
    m_encodings = encodings;
    m_lineBreaks = lineBreaks;
    applyShown();
    // With no document the bar stays, empty, so that the workspace keeps its size.
    const QList<QWidget *> fields {lblPosition, lblSelection, lblZoom, cmdEncoding, cmdLineBreaks};
    for (QWidget *field : fields)
        field->setVisible(m_text);
    if (!m_text)
        return;
    m_connections << connect(
        text, &QPlainTextEdit::cursorPositionChanged, this, &StatusBar::showPosition);
    // The selection can change while the caret stays put, as when it is cleared in place, so the
    // caret's signal alone would miss it.
    m_connections << connect(
        text, &QPlainTextEdit::selectionChanged, this, &StatusBar::showPosition);
    m_connections << connect(document, &Document::formatChanged, this, &StatusBar::showFormat);
    m_connections << connect(document, &Document::viewChanged, this, &StatusBar::showZoom);
    // The signals tell only of later changes, so the fields are filled here. This must follow the
    // loop that shows every field, since the selection and zoom fields may hide themselves again.
    showPosition();
    showFormat();
    showZoom();
}

void StatusBar::popUp(QMenu *menu, QWidget *field)
{
    // Above the field and ending with it, the bar being at the bottom right of the frame.
    if (!menu)
        return;
    const QSize size = menu->sizeHint();
    // With a field 80 wide and a menu 200 by 150, the menu's corner goes to (-120, -150) from the
    // field's, so their right edges meet and the menu ends at the field's top.
    menu->popup(field->mapToGlobal(QPoint(field->width() - size.width(), -size.height())));
}

void StatusBar::showPosition()
{
    if (!m_text)
        return;
    const TextLines::Place place = TextLines::caretPlace(m_text);
    lblPosition->setText(tr("Ln %1, Col %2").arg(place.line).arg(place.column));
    const int selected = m_text->SelLength();
    // Hidden while nothing is selected, so "Sel 0" is never seen.
    lblSelection->setVisible(selected > 0);
    lblSelection->setText(tr("Sel %1").arg(selected));
}

void StatusBar::showFormat()
{
    if (!m_document)
        return;
    cmdEncoding->setText(m_document->encodingName());
    cmdLineBreaks->setText(m_document->lineBreaksName());
}

void StatusBar::showZoom()
{
    if (!m_document)
        return;
    const int zoom = m_document->view().zoom;
    // Only a zoom that differs from the normal one is shown.
    lblZoom->setVisible(zoom != ViewOptions::NormalZoom);
    lblZoom->setText(tr("%1 %").arg(zoom));
}
