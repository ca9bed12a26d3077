#include "platform/text/LinePieces.h"

#include <QTest>
#include <QTextDocument>

namespace {

constexpr int Piece = LinePieces::MaxBlockLength;

// Three lines: one in three pieces, one exactly a piece long, one a character longer.
QString threeLines()
{
    return QString(2 * Piece + 452, QLatin1Char('a')) + QLatin1Char('\n') + QStringLiteral("short")
        + QLatin1Char('\n') + QString(Piece, QLatin1Char('b')) + QLatin1Char('\n')
        + QString(Piece + 1, QLatin1Char('c'));
}

} // namespace

class tst_LinePieces : public QObject
{
    Q_OBJECT

private slots:
    void positionsConvertAtPieceBoundaries_data();
    void positionsConvertAtPieceBoundaries();
};

void tst_LinePieces::positionsConvertAtPieceBoundaries_data()
{
    QTest::addColumn<int>("documentPosition");
    QTest::addColumn<int>("textPosition");
    // A document position on a display break (the end of a piece) has the text position of the
    // piece after it, which is where that text position goes back to.
    QTest::addColumn<bool>("onDisplayBreak");

    // The first line: pieces at document 0, 1025 and 2050; its line break at document 2502.
    QTest::newRow("start") << 0 << 0 << false;
    QTest::newRow("last character of the first piece") << Piece - 1 << Piece - 1 << false;
    QTest::newRow("end of the first piece") << Piece << Piece << true;
    QTest::newRow("start of the second piece") << Piece + 1 << Piece << false;
    QTest::newRow("inside the second piece") << Piece + 2 << Piece + 1 << false;
    QTest::newRow("end of the second piece") << 2 * Piece + 1 << 2 * Piece << true;
    QTest::newRow("start of the third piece") << 2 * Piece + 2 << 2 * Piece << false;
    QTest::newRow("real break after the pieces") << 2502 << 2500 << false;
    QTest::newRow("line after the pieces") << 2503 << 2501 << false;
    // A line exactly one piece long has no display break.
    QTest::newRow("line of one full piece") << 2509 << 2507 << false;
    QTest::newRow("its end, a real break") << 2509 + Piece << 2507 + Piece << false;
    // The last line: a full piece and one character.
    QTest::newRow("last line") << 3534 << 3532 << false;
    QTest::newRow("last display break") << 3534 + Piece << 3532 + Piece << true;
    QTest::newRow("last character") << 3535 + Piece << 3532 + Piece << false;
    QTest::newRow("end of the text") << 3536 + Piece << 3533 + Piece << false;
}

void tst_LinePieces::positionsConvertAtPieceBoundaries()
{
    QFETCH(int, documentPosition);
    QFETCH(int, textPosition);
    QFETCH(bool, onDisplayBreak);

    const QString text = threeLines();
    const LinePieces::Cut cut = LinePieces::cut(text);
    QCOMPARE(cut.pieceBlocks, (QList<int> {1, 2, 6}));
    QTextDocument document;
    document.setPlainText(cut.shown);
    LinePieces::markDisplayBreaks(&document, cut.pieceBlocks);
    PieceIndex pieces(&document);
    pieces.setHasDisplayBreaks(true);
    QCOMPARE(document.characterCount() - 1, text.size() + 3);

    QCOMPARE(pieces.toText(documentPosition), textPosition);
    if (!onDisplayBreak)
        QCOMPARE(pieces.toDocument(textPosition), documentPosition);
    else
        QCOMPARE(pieces.toDocument(textPosition), documentPosition + 1);
}

QTEST_MAIN(tst_LinePieces)
#include "tst_linepieces.moc"
