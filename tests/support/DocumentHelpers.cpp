/*
 * Puts document windows into a known state for tests, working on the running frame. A slot number
 * ties a window to its entry in DocStates, so text and the modified mark are set in two places.
 * The frame must exist before focusText or editButtonsVisible is called, since both use its
 * instance unchecked.
 */
#include "DocumentHelpers.h"

#include "app/frmMDI.h"
#include "documents/model/DocumentTable.h"
#include "documents/window/DocumentWindows.h"
#include "documents/window/frmNotePad.h"
#include "platform/text/TextBox.h"

#include <QApplication>
#include <QFrame>
#include <QMdiArea>
#include <QTest>

frmNotePad *openSlot()
{
    const int slot = AllocateSlot();
    frmNotePad *document = SetDocumentTag(slot);
    document->setCaption(QStringLiteral("Untitled:%1").arg(slot));
    DocStates[slot].Modified = false;
    return document;
}

bool focusText(frmNotePad *document)
{
    frmMDI *frame = frmMDI::instance();
    frame->workspace()->setActiveSubWindow(document->subWindow());
    frame->activateWindow();
    if (!QTest::qWaitForWindowActive(frame))
        return false;
    document->Text1->setFocus();
    return QTest::qWaitFor([document] { return QApplication::focusWidget() == document->Text1; });
}

void setText(frmNotePad *document, const QString &text, int selStart, int selLength)
{
    document->Text1->setText(text);
    // The selection comes after the text because its positions refer to the new text.
    document->Text1->setSelStart(selStart);
    document->Text1->setSelLength(selLength);
    DocStates[document->slot()].Modified = false;
}

bool editButtonsVisible()
{
    const QWidget *strip = frmMDI::instance()->picToolbar;
    for (const char *name : {"imgCutButton", "imgCopyButton", "imgPasteButton"}) {
        // A button that cannot be found counts as hidden.
        const QWidget *button = strip->findChild<QWidget *>(name);
        if (!button || !button->isVisible())
            return false;
    }
    return true;
}
