/*
 * Checks the text made for a date and time, the nesting of the wait pointer and the moving of
 * frames onto device pixels. A test with a _data partner runs once for each row of that table and
 * reads its columns by name. Expected values come from QLocale, from the application's cursor
 * stack or from rectangles written out in the table. The pointer test needs that stack to be empty
 * when it starts, since the stack belongs to the whole application.
 */
#include "platform/desktop/Screen.h"
#include "platform/desktop/ScreenScale.h"
#include "platform/text/TextBox.h"
#include "platform/widgets/FileDialog.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/MessageBox.h"
#include "platform/widgets/Twips.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

class tst_Screen : public QObject
{
    Q_OBJECT

private slots:
    void generalDateTimeHasNoTimeZone();
    void generalDateTimeLeavesNoTraceOfTheZone_data();
    void generalDateTimeLeavesNoTraceOfTheZone();
    void busyPointerStaysBalanced();
    void framesMoveOntoWholeDevicePixels_data();
    void framesMoveOntoWholeDevicePixels();
};

void tst_Screen::generalDateTimeHasNoTimeZone()
{
    const QDateTime when(QDate(2026, 12, 22), QTime(9, 7, 3));
    const QString text = Screen::GeneralDateTime(when);
    const QLocale locale = QLocale::system();
    QVERIFY2(text.startsWith(locale.toString(when.date(), QLocale::ShortFormat) + ' '),
        qPrintable(text));
    // The date, 22 December 2026, has neither 07 nor 03 in its digits, so these can only come from
    // the minutes and seconds.
    QVERIFY2(text.contains(QStringLiteral("07")) && text.contains(QStringLiteral("03")),
        qPrintable(text));
    QVERIFY2(!text.contains(when.timeZoneAbbreviation()), qPrintable(text));
}

void tst_Screen::generalDateTimeLeavesNoTraceOfTheZone_data()
{
    // Long time formats that carry the zone in brackets, after a comma, or first.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("timeFormat");
    QTest::newRow("fa_IR, in round brackets") << "fa_IR"
                                              << "H:mm:ss";
    QTest::newRow("nds_DE, after a quoted word") << "nds_DE"
                                                 << "'Klock' H.mm:ss";
    QTest::newRow("be_BY, after a comma") << "be_BY"
                                          << "HH:mm:ss";
    QTest::newRow("zh_TW, in square brackets") << "zh_TW"
                                               << "Bh:mm:ss";
    QTest::newRow("en_US, after a space") << "en_US"
                                          << "h:mm:ss AP";
    QTest::newRow("fr_CA, quoted letters kept") << "fr_CA"
                                                << "HH 'h' mm 'min' ss 's'";
    QTest::newRow("zh_HK, zone first") << "zh_HK"
                                       << "APh:mm:ss";
}

void tst_Screen::generalDateTimeLeavesNoTraceOfTheZone()
{
    QFETCH(QString, locale);
    QFETCH(QString, timeFormat);
    const QLocale where(locale);
    // Without a zone field (t) in the long format there would be nothing to leave out, and the row
    // would prove nothing.
    QVERIFY(where.timeFormat(QLocale::LongFormat).contains(QLatin1Char('t')));
    const QDateTime when(QDate(2026, 12, 22), QTime(9, 7, 3));
    QCOMPARE(Screen::GeneralDateTime(when, where),
        where.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ')
            + where.toString(when.time(), timeFormat));
}

void tst_Screen::busyPointerStaysBalanced()
{
    QVERIFY(!Screen::BusyPointer::isShowing());
    {
        Screen::BusyPointer outer;
        {
            Screen::BusyPointer inner;
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        // The inner scope has ended but the outer one still holds the pointer.
        QVERIFY(Screen::BusyPointer::isShowing());
    }
    QVERIFY(!Screen::BusyPointer::isShowing());
    QVERIFY(!QApplication::overrideCursor());
}

void tst_Screen::framesMoveOntoWholeDevicePixels_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QRect>("placed");
    // The Find dialog's Direction frame: 1560, 720; 2052 x 612 twips.
    const QRect design(104, 48, 137, 41);
    QTest::newRow("100 %") << 1.0 << design;
    // At 125 % every fourth pixel is whole. Left 104 and top 48 stay (130 and 60 device pixels);
    // right 241 would fall on 301.25 and goes to 240, bottom 89 on 111.25 and goes to 88, which
    // leaves 136 x 40.
    QTest::newRow("125 %") << 1.25 << QRect(104, 48, 136, 40);
    QTest::newRow("150 %") << 1.5 << QRect(104, 48, 136, 40);
    QTest::newRow("175 %") << 1.75 << QRect(104, 48, 136, 40);
    QTest::newRow("200 %") << 2.0 << design;
    // Every tenth pixel is whole: the edges with one near move, the others stay.
    QTest::newRow("110 %") << 1.1 << QRect(104, 50, 136, 39);
}

void tst_Screen::framesMoveOntoWholeDevicePixels()
{
    QFETCH(qreal, ratio);
    QFETCH(QRect, placed);
    // In the 110 % row top 48 goes to 50 (55 device pixels) and right 241 to 240 (264), while left
    // 104 and bottom 89 stay.
    QCOMPARE(ScreenScale::onWholeDevicePixels(QRect(104, 48, 137, 41), ratio), placed);
}

QTEST_MAIN(tst_Screen)
#include "tst_screen.moc"
