#include "platform/desktop/LaunchFeedback.h"

#include <QTest>

class tst_LaunchFeedback : public QObject
{
    Q_OBJECT

private slots:
    void removeMessage_data();
    void removeMessage();
    void startupIdComesFromTheLauncher();
};

void tst_LaunchFeedback::removeMessage_data()
{
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("a launcher's id") << QByteArray("openbox-42-host_TIME1234")
                                     << QByteArray("remove: ID=\"openbox-42-host_TIME1234\"");
    QTest::newRow("quotes and backslashes")
        << QByteArray("a \"b\" \\c") << QByteArray("remove: ID=\"a \\\"b\\\" \\\\c\"");
    // With its NUL the message fills one piece exactly: no empty piece follows.
    QTest::newRow("one whole piece") << QByteArray("ab") << QByteArray("remove: ID=\"ab\"");
    QTest::newRow("empty") << QByteArray() << QByteArray("remove: ID=\"\"");
}

// What a launcher reads back: the pieces joined, up to the NUL, are the message.
void tst_LaunchFeedback::removeMessage()
{
    QFETCH(QByteArray, id);
    QFETCH(QByteArray, message);
    const QList<QByteArray> pieces = LaunchFeedback::RemoveMessagePieces(id);
    QByteArray joined;
    for (const QByteArray &piece : pieces) {
        QCOMPARE(piece.size(), LaunchFeedback::PieceSize);
        joined += piece;
    }
    QCOMPARE(pieces.size(),
        (message.size() + 1 + LaunchFeedback::PieceSize - 1) / LaunchFeedback::PieceSize);
    QCOMPARE(joined.left(message.size()), message);
    QCOMPARE(joined.mid(message.size()), QByteArray(joined.size() - message.size(), '\0'));
}

void tst_LaunchFeedback::startupIdComesFromTheLauncher()
{
    const QByteArray old = qgetenv("DESKTOP_STARTUP_ID");
    qputenv("DESKTOP_STARTUP_ID", "launcher-7_TIME99");
    QCOMPARE(LaunchFeedback::StartupId(), QByteArray("launcher-7_TIME99"));
    qunsetenv("DESKTOP_STARTUP_ID");
    QVERIFY(LaunchFeedback::StartupId().isEmpty());
    if (!old.isNull())
        qputenv("DESKTOP_STARTUP_ID", old);
    // Off X11 (these tests run offscreen), ending a launch does nothing.
    LaunchFeedback::End("launcher-7_TIME99");
}

QTEST_MAIN(tst_LaunchFeedback)
#include "tst_launchfeedback.moc"
