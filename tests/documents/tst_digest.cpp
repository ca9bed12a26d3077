#include "documents/codec/ContentDigest.h"

#include <QTest>

// The digest of bytes given in pieces, empty pieces among them. This suite is built with the
// undefined-behaviour sanitizer stopping at the first fault (CMakeLists.txt), so a piece with no
// bytes, whose data may be a null pointer, must never reach a copy.
class tst_Digest : public QObject
{
    Q_OBJECT

private slots:
    void emptyPiecesChangeNothing_data();
    void emptyPiecesChangeNothing();
};

void tst_Digest::emptyPiecesChangeNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<int>>("pieces");
    QTest::addColumn<quint64>("digest");
    // Each piece's length; -1 is an empty piece with no data at all.
    const QByteArray line("one\r\ntwo\r\n");
    const QByteArray stripes("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    // The values xxhsum -H1 gives for the same bytes.
    QTest::newRow("nothing but an empty piece")
        << QByteArray() << QList<int> {-1} << Q_UINT64_C(0xef46db3751d8e999);
    QTest::newRow("empty piece first")
        << line << QList<int> {-1, 10} << Q_UINT64_C(0x3e5a96e3722b2ab6);
    QTest::newRow("empty piece last, after a part stripe")
        << line << QList<int> {10, -1} << Q_UINT64_C(0x3e5a96e3722b2ab6);
    QTest::newRow("empty pieces between, across stripes")
        << stripes << QList<int> {5, -1, 0, 40, -1, 17} << Q_UINT64_C(0x7639d419de614eed);
    QTest::newRow("empty piece after whole stripes")
        << stripes.first(32) << QList<int> {32, -1} << ContentDigest::of(stripes.first(32));
}

void tst_Digest::emptyPiecesChangeNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<int>, pieces);
    QFETCH(quint64, digest);
    ContentDigest inPieces;
    qsizetype at = 0;
    for (const int length : pieces) {
        if (length < 0) {
            inPieces.add(QByteArrayView());
            continue;
        }
        inPieces.add(QByteArrayView(bytes).sliced(at, length));
        at += length;
    }
    QCOMPARE(at, bytes.size());
    QCOMPARE(inPieces.result(), digest);
    QCOMPARE(ContentDigest::of(bytes), digest);
}

QTEST_GUILESS_MAIN(tst_Digest)
#include "tst_digest.moc"
