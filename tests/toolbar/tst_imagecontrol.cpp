/*
 * Tests ImageControl by itself with generated pictures: it takes the size of its picture, reports
 * mouse events as a mask of buttons with positions in twips, 15 to a pixel, and paints each
 * picture pixel as a whole block of device pixels. The mouse tests show the control, wait until it
 * is exposed, send events at pixel positions and then read what the signal spies recorded. Tests
 * with a _data function run once for each row it adds.
 */
#include "platform/widgets/ImageControl.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// A picture whose every pixel differs from its neighbours, so that any blur or shift shows.
QImage checkerPicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, (x + y) % 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    }
    // A checker moved one pixel right and one down falls on itself; the grey corner makes even
    // that shift show.
    picture.setPixel(0, 0, qRgb(128, 128, 128));
    return picture;
}

// The arguments of one mouse signal in the order they are sent: the button mask, then the position
// in twips.
struct Event
{
    int button;
    qreal x;
    qreal y;
};

Event eventAt(const QSignalSpy &spy, int index)
{
    // The index must lie within the spy, so the tests compare its size before they read an event.
    const QList<QVariant> arguments = spy.at(index);
    return {arguments.at(0).toInt(), arguments.at(1).toReal(), arguments.at(2).toReal()};
}

} // namespace

class tst_ImageControl : public QObject
{
    Q_OBJECT

private slots:
    void takesThePictureSize();
    void reportsButtonsAndTwips_data();
    void reportsButtonsAndTwips();
    void moveReportsEveryButtonHeld();
    void clickNeedsLeftPressAndReleaseOverIt_data();
    void clickNeedsLeftPressAndReleaseOverIt();
    void scalesByWholePixels_data();
    void scalesByWholePixels();
};

void tst_ImageControl::takesThePictureSize()
{
    ImageControl image;
    // The sizes in twips are the pixels times 15: 24 gives 360, 22 gives 330 and 25 gives 375.
    // Setting a second picture shows that the control follows a change and not just its first
    // picture.
    image.setPicture(checkerPicture(24, 22));
    QCOMPARE(image.size(), QSize(24, 22));
    QCOMPARE(image.Width(), 360);
    QCOMPARE(image.Height(), 330);
    image.setPicture(checkerPicture(25, 22));
    QCOMPARE(image.size(), QSize(25, 22));
    QCOMPARE(image.Width(), 375);
    QCOMPARE(image.focusPolicy(), Qt::NoFocus);
}

void tst_ImageControl::reportsButtonsAndTwips_data()
{
    QTest::addColumn<Qt::MouseButton>("mouseButton");
    QTest::addColumn<int>("state");
    // Each button has a bit of its own, so that a move can report several held buttons as a sum.
    QTest::newRow("left") << Qt::LeftButton << 1;
    QTest::newRow("right") << Qt::RightButton << 2;
    QTest::newRow("middle") << Qt::MiddleButton << 4;
}

void tst_ImageControl::reportsButtonsAndTwips()
{
    QFETCH(Qt::MouseButton, mouseButton);
    QFETCH(int, state);

    ImageControl image;
    image.setPicture(checkerPicture(24, 22));
    image.show();
    QVERIFY(QTest::qWaitForWindowExposed(&image));
    QSignalSpy downs(&image, &ImageControl::MouseDown);
    QSignalSpy ups(&image, &ImageControl::MouseUp);

    QTest::mousePress(&image, mouseButton, {}, QPoint(3, 4));
    // The release lies off the 24 x 22 picture on purpose. The control must still report it, with
    // a position that is not clamped to its edges: 30 x 15 = 450 and -2 x 15 = -30.
    QTest::mouseRelease(&image, mouseButton, {}, QPoint(30, -2));
    QCOMPARE(downs.size(), 1);
    QCOMPARE(ups.size(), 1);
    const Event down = eventAt(downs, 0);
    QCOMPARE(down.button, state);
    QCOMPARE(down.x, 45.0);
    QCOMPARE(down.y, 60.0);
    const Event up = eventAt(ups, 0);
    QCOMPARE(up.button, state);
    QCOMPARE(up.x, 450.0);
    QCOMPARE(up.y, -30.0);
}

void tst_ImageControl::moveReportsEveryButtonHeld()
{
    ImageControl image;
    image.setPicture(checkerPicture(24, 22));
    image.show();
    QVERIFY(QTest::qWaitForWindowExposed(&image));
    QSignalSpy moves(&image, &ImageControl::MouseMove);

    // Each later press and release repeats the position of the last move, so the pointer moves
    // just three times. The masks follow the buttons held at each move: 1 for left, 1 + 2 = 3 for
    // both, then 2 once left is up.
    QTest::mousePress(&image, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(&image, QPoint(-2, 7));
    QTest::mousePress(&image, Qt::RightButton, {}, QPoint(-2, 7));
    QTest::mouseMove(&image, QPoint(6, 0));
    QTest::mouseRelease(&image, Qt::LeftButton, {}, QPoint(6, 0));
    QTest::mouseMove(&image, QPoint(7, 1));
    QTest::mouseRelease(&image, Qt::RightButton, {}, QPoint(7, 1));

    QCOMPARE(moves.size(), 3);
    QCOMPARE(eventAt(moves, 0).button, 1);
    QCOMPARE(eventAt(moves, 0).x, -30.0);
    QCOMPARE(eventAt(moves, 0).y, 105.0);
    QCOMPARE(eventAt(moves, 1).button, 3);
    QCOMPARE(eventAt(moves, 2).button, 2);
}

void tst_ImageControl::clickNeedsLeftPressAndReleaseOverIt_data()
{
    QTest::addColumn<Qt::MouseButton>("mouseButton");
    QTest::addColumn<QPoint>("releaseAt");
    QTest::addColumn<bool>("click");
    // The picture is 24 x 22 pixels, so its last pixel is 23, 21, and x = 24 or y = 22 is the
    // first position off it.
    QTest::newRow("left, released inside") << Qt::LeftButton << QPoint(10, 10) << true;
    QTest::newRow("left, released on the first pixel") << Qt::LeftButton << QPoint(0, 0) << true;
    QTest::newRow("left, released on the last pixel") << Qt::LeftButton << QPoint(23, 21) << true;
    QTest::newRow("left, released just right of it") << Qt::LeftButton << QPoint(24, 10) << false;
    QTest::newRow("left, released just below it") << Qt::LeftButton << QPoint(10, 22) << false;
    QTest::newRow("left, released left of it") << Qt::LeftButton << QPoint(-1, 10) << false;
    QTest::newRow("right, released inside") << Qt::RightButton << QPoint(10, 10) << false;
}

void tst_ImageControl::clickNeedsLeftPressAndReleaseOverIt()
{
    QFETCH(Qt::MouseButton, mouseButton);
    QFETCH(QPoint, releaseAt);
    QFETCH(bool, click);

    ImageControl image;
    image.setPicture(checkerPicture(24, 22));
    image.show();
    QVERIFY(QTest::qWaitForWindowExposed(&image));
    QSignalSpy ups(&image, &ImageControl::MouseUp);
    QSignalSpy clicks(&image, &ImageControl::Click);
    // The click comes after the release.
    connect(&image, &ImageControl::Click, this, [&] { QCOMPARE(ups.size(), 1); });

    QTest::mousePress(&image, mouseButton, {}, QPoint(5, 5));
    QTest::mouseMove(&image, releaseAt);
    QTest::mouseRelease(&image, mouseButton, {}, releaseAt);
    QCOMPARE(clicks.size(), click ? 1 : 0);
}

void tst_ImageControl::scalesByWholePixels_data()
{
    QTest::addColumn<int>("ratio");
    QTest::newRow("1") << 1;
    QTest::newRow("2") << 2;
    QTest::newRow("3") << 3;
}

void tst_ImageControl::scalesByWholePixels()
{
    QFETCH(int, ratio);

    const QImage picture = checkerPicture(25, 22);
    ImageControl image;
    image.setPicture(picture);
    // The image has ratio times as many pixels each way and says so through its device pixel
    // ratio, so the control still paints in its own 25 x 22 coordinates. Red is not in the
    // picture, so any place left unpainted fails the comparison.
    QImage screen(picture.size() * ratio, QImage::Format_RGB32);
    screen.setDevicePixelRatio(ratio);
    screen.fill(Qt::red);
    image.render(&screen);

    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            // The integer division leads each block of device pixels back to one picture pixel: at
            // ratio 3, columns 3 to 5 all belong to picture column 1.
            if (screen.pixel(x, y) != picture.pixel(x / ratio, y / ratio))
                QFAIL(qPrintable(QStringLiteral("device pixel %1, %2").arg(x).arg(y)));
        }
    }
}

QTEST_MAIN(tst_ImageControl)
#include "tst_imagecontrol.moc"
