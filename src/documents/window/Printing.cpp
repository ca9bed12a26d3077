#include "documents/window/Printing.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>

namespace {

// Margins most printers can print within, and that leave room to hold a page.
constexpr qreal MarginMillimetres = 15;

// Qt scales a tab stop distance by the paint device's resolution over the screen's, as if it
// were given in screen pixels; the factor is read back from a line laid out with a known one.
qreal tabStopScale(QPrinter &printer, const QFont &font)
{
    constexpr qreal Given = 100;
    QTextDocument probe;
    probe.documentLayout()->setPaintDevice(&printer);
    probe.setDefaultFont(font);
    probe.setDocumentMargin(0);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(Given);
    probe.setDefaultTextOption(option);
    probe.setPlainText(QStringLiteral("\tx"));
    probe.documentLayout()->documentSize();
    const QTextLayout *layout = probe.firstBlock().layout();
    const qreal laidOut = layout && layout->lineCount() > 0 ? layout->lineAt(0).cursorToX(1) : 0;
    return laidOut > 0 ? laidOut / Given : 1;
}

// The text laid out in pages of `pageSize`, measured on the printer, so that its fonts come out
// in their point sizes whatever the printer's resolution.
void layOut(QTextDocument &document, QPrinter &printer, const QString &text, const QFont &font,
    int tabWidth, const QSizeF &pageSize)
{
    document.documentLayout()->setPaintDevice(&printer);
    document.setDefaultFont(font);
    document.setDocumentMargin(0);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // `tabWidth` spaces of the font as the printer has it, as the text box has them on the screen.
    const qreal spaces
        = QFontMetricsF(font, &printer).horizontalAdvance(QLatin1Char(' ')) * tabWidth;
    option.setTabStopDistance(spaces / tabStopScale(printer, font));
    document.setDefaultTextOption(option);
    document.setPlainText(text);
    document.setPageSize(pageSize);
}

void drawHeader(QPainter &painter, const QRectF &area, const QString &title, int page, int pages)
{
    const QString number
        = QCoreApplication::translate("Printing", "Page %1 of %2").arg(page).arg(pages);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignTop, title);
    painter.drawText(area, Qt::AlignRight | Qt::AlignTop, number);
    painter.drawLine(area.bottomLeft(), area.bottomRight());
}

} // namespace

std::unique_ptr<QPrinter> Printing::NewPrinter()
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // Where the printer can't print that close to the edge, its own margins stay.
    const qreal margin = MarginMillimetres;
    printer->setPageMargins(QMarginsF(margin, margin, margin, margin), QPageLayout::Millimeter);
    return printer;
}

bool Printing::PrintText(
    QPrinter &printer, const QString &text, const QFont &font, const QString &title, int tabWidth)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QRectF page(QPointF(0, 0), printer.pageRect(QPrinter::DevicePixel).size());
    const QFontMetricsF metrics(font, &printer);
    // The header's line, then a blank line's height before the text.
    const QRectF header(0, 0, page.width(), metrics.height() * 1.2);
    const qreal bodyTop = header.height() + metrics.height();
    const QSizeF body(page.width(), page.height() - bodyTop);

    QTextDocument document;
    layOut(document, printer, text, font, tabWidth, body);
    const int pages = document.pageCount();
    const int first = qMax(1, printer.fromPage());
    const int last = printer.toPage() > 0 ? qMin(pages, printer.toPage()) : pages;

    painter.setFont(font);
    for (int number = first; number <= last; ++number) {
        if (number > first)
            printer.newPage();
        drawHeader(painter, header, title, number, pages);
        const qreal offset = (number - 1) * body.height();
        painter.save();
        painter.translate(0, bodyTop - offset);
        document.drawContents(&painter, QRectF(QPointF(0, offset), body));
        painter.restore();
    }
    return painter.end();
}
