/*
 * Checks how text files of many encodings are recognised, shown and written back. The usual path
 * is to write known bytes, open them with loaded(), compare the encoding's name and the text, then
 * save through the menu and compare the file byte by byte. Setting the modified flag by hand gets
 * an untouched text saved. Message boxes are answered from program.messageAnswers and recorded in
 * program.messages, so an answer must be queued before the action that asks. Bytes that don't fit
 * UTF-8 are carried in the text as single surrogates, 0xDC00 plus the byte, which lets a save
 * restore them.
 */
#include "DocumentHelpers.h"
#include "FileBytes.h"
#include "LegacySamples.h"
#include "ProgramFixture.h"

#include "documents/codec/CharsetDetection.h"
#include "documents/codec/LegacyEncodings.h"
#include "documents/codec/TextFile.h"
#include "documents/codec/Windows1252.h"
#include "documents/marks/StrayByteMarks.h"
#include "documents/model/Document.h"
#include "documents/storage/DocumentFiles.h"
#include "documents/window/DocumentWindows.h"
#include "documents/window/frmNotePad.h"
#include "platform/text/TextBox.h"
#include "platform/widgets/MessageBox.h"

#include <QMap>
#include <QMenu>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTest>
#include <QTextDocument>

using TextFile::Encoding;

Q_DECLARE_METATYPE(TextFile::Encoding)

namespace {

// Opens `path` and returns its document, or null if another document is the active one afterwards.
// It doesn't move the focus, so a test that types calls focusText() itself.
frmNotePad *loaded(ProgramFixture &program, const QString &path)
{
    LoadDocument(path);
    frmNotePad *document = program.activeDocument();
    if (!document || document->document().path() != path)
        return nullptr;
    return document;
}

// The submenus of `menu`, by their captions without access keys.
QMap<QString, QMenu *> submenus(QMenu *menu)
{
    QMap<QString, QMenu *> found;
    const QList<QAction *> items = menu->actions();
    for (QAction *item : items) {
        // Plain items are passed over. text() returns a copy, so taking out the ampersands changes
        // the key in the map and not the menu.
        if (item->menu())
            found.insert(item->text().remove('&'), item->menu());
    }
    return found;
}

// The item of `family`'s submenu of `menu` that is captioned `caption`.
QAction *familyItem(QMenu *menu, const QString &family, const QString &caption)
{
    // value() gives null for a family that isn't there, so a missing submenu and a missing item
    // both come back as null.
    QMenu *submenu = submenus(menu).value(family);
    if (!submenu)
        return nullptr;
    const QList<QAction *> items = submenu->actions();
    for (QAction *item : items) {
        if (item->text() == caption)
            return item;
    }
    return nullptr;
}

// Looks only at the menu's own items, not inside its submenus; encodings listed by family need
// familyItem().
QAction *menuItem(QMenu *menu, const QString &caption)
{
    const QList<QAction *> items = menu->actions();
    for (QAction *item : items) {
        if (item->text() == caption)
            return item;
    }
    return nullptr;
}

// The encoder writes no byte order mark by default, so rows that need one put it in front
// themselves.
QByteArray encoded(QStringConverter::Encoding encoding, const QString &text)
{
    return QStringEncoder(encoding).encode(text);
}

// The text box's view of a file read in the code page: every break one line feed.
QString codePageText(const QByteArray &bytes)
{
    // CR LF has to be replaced first; otherwise its CR would become a break of its own.
    // "a\r\nb\rc" gives "a\nb\nc".
    QString text = Windows1252::decode(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// The literal is cut after \x9F because the "e" that follows is a hex digit and would be read as
// part of the escape. Repeated three times, this line gives a file enough valid UTF-8 to be read
// as such despite a stray byte.
const QByteArray Munich("Gr\xC3\xBC\xC3\x9F"
                        "e aus M\xC3\xBC"
                        "nchen\n");

// Samples of legacy multi-byte encodings, in which some byte pairs happen to be valid UTF-8.
const QByteArray Gb2312("\xBD\xF1\xCC\xEC\xCC\xEC\xC6\xF8\xBA\xDC\xBA\xC3\xA3\xAC\xCE\xD2\xC3\xC7"
                        "\xC8\xA5\xB9\xAB\xD4\xB0\xC9\xA2\xB2\xBD\xB0\xC9\xA1\xA3\xD5\xE2\xB8\xF6"
                        "\xCE\xC4\xBC\xFE\xCA\xC7\xD3\xC3\xBE\xC9\xB5\xC4\xB1\xE0\xBC\xAD\xC6\xF7"
                        "\xB1\xA3\xB4\xE6\xB5\xC4\xA1\xA3\r\n");
// Some characters have a second byte in the ASCII range, such as the "y" after \x94, so the bytes
// can only be read right in pairs from the start.
const QByteArray ShiftJis("\x8C\xE1\x94y\x82\xCD\x94L\x82\xC5\x82\xA0\x82\xE9\x81"
                          "B\x96\xBC\x91O\x82\xCD\x82\xDC\x82\xBE\x96\xB3\x82\xA2\x81"
                          "B\x93\xFA\x96{\x8C\xEA\x82\xCC\x83"
                          "e\x83K\x83X\x83g\x83t\x83@\x83"
                          "C\x83\x8B\x82\xC5\x82\xB7\x81"
                          "B\r\n");
const QByteArray Big5(
    "\xA4\xB5\xA4\xD1\xA4\xD1\xAE\xF0\xAB\xDC\xA6n\xA1"
    "A\xA7\xDA\xAD\xCC\xA5h\xA4\xBD\xB6\xE9\xB4\xB2\xA8"
    "B\xA7"
    "a\xA1"
    "C\xB3o\xAD\xD3\xC0\xC9\xAE\xD7\xACO\xA5\xCE\xC2\xC2\xAA\xBA\xBDs\xBF\xE8\xBE\xB9"
    "\xC0x\xA6s\xAA\xBA\xA1"
    "C\r\n");

} // namespace

// Qt Test runs the private slots as tests, and takes the rows for each from the slot of the same
// name ending in _data.
class tst_Encodings : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void exampleFilesReadAndSaveBack_data();
    void exampleFilesReadAndSaveBack();
    void lastBreakIsInTheFilesEncoding_data();
    void lastBreakIsInTheFilesEncoding();
    void strayBytesShowAsBoxedHex();
    void saveAsksBeforeChangingTheEncoding_data();
    void saveAsksBeforeChangingTheEncoding();
    void chosenEncodingIsWritten_data();
    void chosenEncodingIsWritten();
    void reopenReadsTheFileInAnotherEncoding();
    void reopenRefusesBytesOfNoSuchText();
    void reopenAsksBeforeLosingChanges();
    void convertingRewritesEveryLineBreak_data();
    void convertingRewritesEveryLineBreak();
    void newDocumentShowsThePlatformsFormat();
    void documentNamesItsFormat();
    void unicodeWrittenReadsBackAsWritten_data();
    void unicodeWrittenReadsBackAsWritten();
    void unicodeFilesSaveUnchanged_data();
    void unicodeFilesSaveUnchanged();
    void strayBytesThatMeetAsk_data();
    void strayBytesThatMeetAsk();
    void menusListEveryEncodingByFamily();
    void legacyEncodingChosenIsWritten_data();
    void legacyEncodingChosenIsWritten();
    void reopenWithALegacyEncodingAndBack();
    void legacyFilesOpenInTheirEncoding_data();
    void legacyFilesOpenInTheirEncoding();

private:
    ProgramFixture program;
};

// Runs even after a test that never called start(), such as documentNamesItsFormat(), so end() has
// to cope with a program that isn't running.
void tst_Encodings::cleanup()
{
    program.end();
}

// Each file has to open as the encoding named and save back byte for byte. The last two columns
// then say where a typed "x" goes in the file and which bytes it takes.
void tst_Encodings::exampleFilesReadAndSaveBack_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("text");
    // Where typing at the start of the text goes in, and what an "x" typed there is written as.
    QTest::addColumn<int>("markSize");
    QTest::addColumn<QByteArray>("typedX");

    const QString munich = QStringLiteral("Grüße aus München\n");
    // The byte E9 begins no valid UTF-8 character here, so it is shown as U+DCE9, which is 0xDC00
    // + 0xE9. The lines around it keep the file from being taken for a code page.
    QTest::newRow("UTF-8 with a stray byte")
        << Munich.repeated(3) + "caf\xE9\n"
        << "UTF-8" << munich.repeated(3) + "caf" + QChar(0xDCE9) + "\n"
        << 0 << QByteArray("x");
    const QByteArray codePage("Gr\xFC\xDF"
                              "e aus M\xFC"
                              "nchen \x80\r\n");
    // The text shows one line feed where the file has CR LF; the save has to bring the CR back.
    QTest::newRow("Windows-1252 text")
        << codePage << "Windows-1252" << QStringLiteral("Grüße aus München €\n") << 0
        << QByteArray("x");
    const QString hello = QStringLiteral("Hello, wörld\r\nline two\r\n");
    // Without a mark the encoding has to be found from the bytes alone. The typed "x" takes two
    // bytes, and its length is given because a zero byte would end the literal early.
    QTest::newRow("UTF-16 LE without a mark")
        << encoded(QStringConverter::Utf16LE, hello) << "UTF-16 LE"
        << QStringLiteral("Hello, wörld\nline two\n") << 0 << QByteArray("x\0", 2);
    QTest::newRow("UTF-16 BE without a mark")
        << encoded(QStringConverter::Utf16BE, hello) << "UTF-16 BE"
        << QStringLiteral("Hello, wörld\nline two\n") << 0 << QByteArray("\0x", 2);
    // The three bytes of the mark are not part of the text, so an "x" typed at position 0 goes in
    // after them.
    QTest::newRow("UTF-8 with BOM")
        << "\xEF\xBB\xBF" + Munich << "UTF-8 with BOM" << munich << 3 << QByteArray("x");
    // Holds each byte value once and then a line feed, so the file already ends in a break and a
    // save has nothing to add. The lone LF and CR among the values both show as breaks, which
    // codePageText() allows for.
    QByteArray everyByte;
    for (int byte = 0; byte < 256; ++byte)
        everyByte += char(byte);
    everyByte += '\n';
    QTest::newRow("all 256 byte values")
        << everyByte << "Windows-1252" << codePageText(everyByte) << 0 << QByteArray("x");
    QTest::newRow("GB2312") << Gb2312 << "GB2312"
                            << QStringLiteral("今天天气很好，我们去公园散步吧。"
                                              "这个文件是用旧的编辑器保存的。\n")
                            << 0 << QByteArray("x");
    QTest::newRow("Shift-JIS") << ShiftJis << "Shift-JIS"
                               << QStringLiteral("吾輩は猫である。名前はまだ無い。"
                                                 "日本語のテガストファイルです。\n")
                               << 0 << QByteArray("x");
    QTest::newRow("Big5") << Big5 << "Big5"
                          << QStringLiteral("今天天氣很好，我們去公園散步吧。"
                                            "這個檔案是用舊的編輯器儲存的。\n")
                          << 0 << QByteArray("x");
}

void tst_Encodings::exampleFilesReadAndSaveBack()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    QFETCH(QString, text);
    QFETCH(int, markSize);
    QFETCH(QByteArray, typedX);

    program.start();
    const QString path = program.tempPath("example.txt");
    writeFile(path, bytes);
    frmNotePad *document = loaded(program, path);
    QVERIFY(document);
    QCOMPARE(document->document().encodingName(), encoding);
    QCOMPARE(document->Text1->Text(), text);
    QVERIFY(!document->document().isModified());

    // The text has not been edited; the flag alone gets it saved, so any difference in the file
    // would come from reading and writing.
    document->document().setModified(true);
    document->mnuFSave->trigger();
    QCOMPARE(readFile(path), bytes);

    QVERIFY(focusText(document));
    document->Text1->setSelStart(0);
    QTest::keyClicks(document->Text1, "x");
    document->mnuFSave->trigger();
    // One character is added and the rest is the same to the byte, mark, breaks and stray bytes
    // included.
    QCOMPARE(readFile(path), bytes.left(markSize) + typedX + bytes.mid(markSize));
    QCOMPARE(document->document().encodingName(), encoding);
    // Neither save may ask anything, since an "x" can be written in each of these encodings.
    QVERIFY(program.messages.isEmpty());
}

// None of these texts ends in a break, so a save has to add one. The lengths are given because of
// the zero bytes inside the literals.
void tst_Encodings::lastBreakIsInTheFilesEncoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringConverter::Encoding>("encoding");

    QTest::newRow("UTF-16 LE without a mark")
        << QByteArray("h\0i\0", 4) << QStringConverter::Utf16LE;
    QTest::newRow("UTF-16 BE without a mark")
        << QByteArray("\0h\0i", 4) << QStringConverter::Utf16BE;
    QTest::newRow("UTF-32 BE") << QByteArray("\0\0\xFE\xFF\0\0\0h", 8) << QStringConverter::Utf32BE;
}

// The break a save adds is never one byte in a file of two- or four-byte characters.
void tst_Encodings::lastBreakIsInTheFilesEncoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringConverter::Encoding, encoding);

    program.start();
    const QString path = program.tempPath("wide.txt");
    writeFile(path, bytes);
    frmNotePad *document = loaded(program, path);
    QVERIFY(document);
    document->document().setModified(true);
    document->mnuFSave->trigger();
    // There is no break in the file to copy, so the platform's own is added, in the file's
    // encoding. Where that is a single LF, the four bytes of the first row become six.
    QCOMPARE(readFile(path), bytes + encoded(encoding, QString::fromLatin1(NativeBreak)));
}

void tst_Encodings::strayBytesShowAsBoxedHex()
{
    program.start();
    const QString path = program.tempPath("stray.txt");
    // Two bytes that are no UTF-8, a space apart, after enough valid text for the file to be read
    // as UTF-8.
    writeFile(path, Munich.repeated(3) + "caf\xE9 \xFF ok\n");
    frmNotePad *document = loaded(program, path);
    QVERIFY(document);
    QVERIFY(focusText(document));
    // The marks are an object under the text box's viewport, separate from the text, so they are
    // looked up there.
    auto *marks = document->Text1->viewport()->findChild<StrayByteMarks *>();
    QVERIFY(marks);
    // The marks may come only after the window has been laid out and painted, so the check is
    // repeated until it holds or times out.
    QTRY_COMPARE(marks->visibleMarks().size(), 2);
    // Once shown, the text makes room for the numbers.
    const int digits = QFontMetrics(document->Text1->font()).horizontalAdvance("E9");
    QTRY_VERIFY(marks->visibleMarks().first().box.width() >= digits);
    // Taken only after the wait above, since the boxes change in width and place when room is made
    // for the digits.
    const QList<StrayByteMarks::Mark> shown = marks->visibleMarks();
    QCOMPARE(shown[0].byte, uchar(0xE9));
    QCOMPARE(shown[1].byte, uchar(0xFF));

    // The picture is read with the boxes' own coordinates, which fits a screen with one pixel to
    // each unit.
    const QImage picture = document->Text1->viewport()->grab().toImage();
    const QColor background = document->Text1->palette().color(QPalette::Base);
    for (const StrayByteMarks::Mark &mark : shown) {
        // As wide as the two digits it shows would be in the text, and drawn on.
        QVERIFY(mark.box.width() >= digits);
        QVERIFY(document->Text1->viewport()->rect().contains(mark.box));
        int inked = 0;
        for (int y = mark.box.top(); y <= mark.box.bottom(); ++y) {
            for (int x = mark.box.left(); x <= mark.box.right(); ++x)
                inked += picture.pixelColor(x, y) != background;
        }
        // More pixels must differ from the background than two full rows of the box hold: a box 14
        // wide needs more than 28. An empty or barely drawn box fails.
        QVERIFY(inked > mark.box.width() * 2);
    }
    // Selected, the box shows in the selection's colours.
    document->Text1->selectAll();
    const QImage selected = document->Text1->viewport()->grab().toImage();
    const QColor highlight = document->Text1->palette().color(QPalette::Highlight);
    // Two pixels in from the corner, to read the fill of the box and not its edge.
    const QPoint inside = shown[0].box.topLeft() + QPoint(2, 2);
    QCOMPARE(selected.pixelColor(inside), highlight);
    document->Text1->setSelStart(0);

    // A bigger font makes room for bigger numbers.
    QFont bigger = document->Text1->font();
    // QFont gives no pixel size when the font was set in points, so the real size is taken from
    // QFontInfo before it is doubled.
    bigger.setPixelSize(QFontInfo(bigger).pixelSize() * 2);
    document->Text1->setFont(bigger);
    const int biggerDigits = QFontMetrics(bigger).horizontalAdvance("E9");
    QTRY_VERIFY(marks->visibleMarks().first().box.width() >= biggerDigits);

    // The space the numbers take is laid out, not written into the text: nothing changed.
    QVERIFY(!document->document().isModified());
    // If the extra room were made by an edit, Undo would have a step that the user never made.
    QVERIFY(!document->Text1->document()->isUndoAvailable());
    document->mnuFSave->trigger();
    QCOMPARE(readFile(path), Munich.repeated(3) + "caf\xE9 \xFF ok\n");
}

// Both rows type a Greek omega into a Windows-1252 file, which has no such character. OK writes
// the whole file as UTF-8, so CE A9 is added and the old E9 becomes C3 A9. Cancel leaves the file
// alone.
void tst_Encodings::saveAsksBeforeChangingTheEncoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The encoding chosen for the next save, if any.
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QByteArray>("written");

    QTest::newRow("code page, OK")
        << QByteArray("caf\xE9\n") << QString() << "Windows-1252" << int(MessageBoxes::Ok)
        << QByteArray("\xCE\xA9"
                      "caf\xC3\xA9\n");
    QTest::newRow("code page, Cancel") << QByteArray("caf\xE9\n") << QString() << "Windows-1252"
                                       << int(MessageBoxes::Cancel) << QByteArray("caf\xE9\n");
}

void tst_Encodings::saveAsksBeforeChangingTheEncoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, chosen);
    QFETCH(QString, from);
    QFETCH(int, answer);
    QFETCH(QByteArray, written);

    program.start();
    const QString path = program.tempPath("cafe.txt");
    writeFile(path, bytes);
    frmNotePad *document = loaded(program, path);
    QVERIFY(document);
    if (!chosen.isEmpty())
        menuItem(document->mnuOEncoding, chosen)->trigger();
    QVERIFY(focusText(document));
    // A key that types omega, as a Greek keyboard does.
    QTest::sendKeyEvent(
        QTest::Click, document->Text1, Qt::Key_unknown, QString(QChar(0x3A9)), Qt::NoModifier);
    // The question comes up inside trigger(), so the answer has to be waiting before it.
    program.messageAnswers << answer;
    document->mnuFSave->trigger();

    QCOMPARE(program.messages.size(), 1);
    QCOMPARE(program.messages[0].buttons, int(MessageBoxes::OkCancelExclamation));
    QVERIFY2(program.messages[0].prompt.contains(from), qPrintable(program.messages[0].prompt));
    QVERIFY(program.messages[0].prompt.contains("as UTF-8 instead"));
    QCOMPARE(readFile(path), written);
    const bool saved = answer == MessageBoxes::Ok;
    // After OK the document itself has changed to UTF-8. After Cancel it keeps both its encoding
    // and its unsaved change.
    QCOMPARE(document->document().encodingName(), saved ? "UTF-8" : from);
    QCOMPARE(document->document().isModified(), !saved);
}

// Each row picks an encoding from the menu for a UTF-8 file. The text has characters beyond ASCII,
// so the bytes differ from one encoding to the next.
void tst_Encodings::chosenEncodingIsWritten_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QByteArray>("written");

    const QString text = QStringLiteral("héllo wörld\n");
    QTest::newRow("UTF-8 with BOM") << "UTF-8 with BOM"
                                    << "\xEF\xBB\xBF" + text.toUtf8();
    // No mark is written here, so the reading back in the test relies on the bytes being
    // recognised.
    QTest::newRow("UTF-16 LE") << "UTF-16 LE" << encoded(QStringConverter::Utf16LE, text);
    QTest::newRow("UTF-16 BE with BOM") << "UTF-16 BE with BOM"
                                        << "\xFE\xFF" + encoded(QStringConverter::Utf16BE, text);
    // This mark begins with the same two bytes as that of UTF-16 LE, so the file is read back
    // right only if the longer mark is recognised.
    QTest::newRow("UTF-32 LE with BOM")
        << "UTF-32 LE with BOM"
        << QByteArray("\xFF\xFE\0\0", 4) + encoded(QStringConverter::Utf32LE, text);
    QTest::newRow("UTF-32 BE with BOM")
        << "UTF-32 BE with BOM"
        << QByteArray("\0\0\xFE\xFF", 4) + encoded(QStringConverter::Utf32BE, text);
    QTest::newRow("Windows-1252") << "Windows-1252" << QByteArray("h\xE9llo w\xF6rld\n");
}

void tst_Encodings::chosenEncodingIsWritten()
{
    QFETCH(QString, encoding);
    QFETCH(QByteArray, written);

    program.start();
    const QString path = program.tempPath("chosen.txt");
    writeFile(path, QStringLiteral("héllo wörld\n").toUtf8());
    frmNotePad *document = loaded(program, path);
    QVERIFY(document);
    // Set up after the load, so that it counts the change made by the menu and not those made
    // while reading the file.
    QSignalSpy formatChanged(&document->document(), &Document::formatChanged);
    QAction *item = menuItem(document->mnuOEncoding, encoding);
    QVERIFY(item);
    item->trigger();
    QCOMPARE(formatChanged.size(), 1);
    QCOMPARE(document->document().encodingName(), encoding);
    // The file no longer holds what a save writes: closing would ask.
    QVERIFY(document->document().isModified());
    // The menu isn't opened in the test, so the signal is sent by hand to have its check marks
    // brought up to date before they are read.
    emit document->mnuOEncoding->aboutToShow();
    for (QAction *other : std::as_const(document->mnuOEncodingName))
        QCOMPARE(other->isChecked(), other == item);

    document->mnuFSave->trigger();
    QCOMPARE(readFile(path), written);
    QVERIFY(program.messages.isEmpty());
    // Read again, the file is taken for what it was written as.
    QVERIFY(document->closeWindow());
    frmNotePad *again = loaded(program, path);
    QVERIFY(again);
    QCOMPARE(again->document().encodingName(), encoding);
    QCOMPARE(again->Text1->Text(), QStringLiteral("héllo wörld\n"));
}

// The first guess at the encoding is wrong on purpose, and Reopen reads the same file again as
// UTF-16 LE without changing it.
void tst_Encodings::reopenReadsTheFileInAnotherEncoding()
{
    program.start();
    const QString path = program.tempPath("cyrillic.txt");
    // Few ASCII characters, no mark, no line break at the end: UTF-16 can't be told from the
    // bytes.
    const QByteArray bytes = encoded(QStringConverter::Utf16LE, QStringLiteral("Привет\r\nмир"));
    writeFile(path, bytes);
    frmNotePad *document = loaded(program, path);
    QVERIFY(document);
    // With nothing to mark it as UTF-16, the file opens as UTF-8, and this is the state that
    // Reopen has to correct.
    QCOMPARE(document->document().encodingName(), QStringLiteral("UTF-8"));
    emit document->mnuOEncoding->aboutToShow();
    QVERIFY(document->mnuOReopen->isEnabled());

    menuItem(document->mnuOReopen, "UTF-16 LE")->trigger();
    QCOMPARE(document->Text1->Text(), QStringLiteral("Привет\nмир"));
    QCOMPARE(document->document().encodingName(), QStringLiteral("UTF-16 LE"));
    // The break can be seen as CR LF only once the bytes are read two at a time.
    QCOMPARE(document->document().lineBreaksName(), QStringLiteral("CR LF"));
    QVERIFY(!document->document().isModified());
    QVERIFY(program.messages.isEmpty());

    QVERIFY(focusText(document));
    QTest::keyClick(document->Text1, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(document->Text1, "!");
    document->mnuFSave->trigger();
    // The save adds the missing last break as CR LF, the kind this file already uses, and not the
    // platform's own.
    QCOMPARE(
        readFile(path), encoded(QStringConverter::Utf16LE, QStringLiteral("Привет\r\nмир!\r\n")));
}

void tst_Encodings::reopenRefusesBytesOfNoSuchText()
{
    program.start();
    const QString path = program.tempPath("odd.txt");
    // Five bytes can't be made up of whole two-byte units, so they are no UTF-16 text.
    writeFile(path, "abcd\n");
    frmNotePad *document = loaded(program, path);
    QVERIFY(document);
    program.messageAnswers << MessageBoxes::Ok;
    menuItem(document->mnuOReopen, "UTF-16 BE")->trigger();
    QCOMPARE(program.messages.size(), 1);
    QCOMPARE(program.messages[0].prompt,
        "Can't read " + path
            + " as UTF-16 BE: its bytes are not whole characters of that encoding.");
    // A refused reopening leaves both the text and the encoding as they were.
    QCOMPARE(document->Text1->Text(), QStringLiteral("abcd\n"));
    QCOMPARE(document->document().encodingName(), QStringLiteral("UTF-8"));

    // A document without a file has nothing to read again.
    frmNotePad *untitled = openSlot();
    emit untitled->mnuOEncoding->aboutToShow();
    QVERIFY(!untitled->mnuOReopen->isEnabled());
}

// Reopening reads the file from disk and so drops what was typed. The user is asked first, and
// both answers are tried on the same document.
void tst_Encodings::reopenAsksBeforeLosingChanges()
{
    program.start();
    const QString path = program.tempPath("changed.txt");
    writeFile(path, "caf\xE9\n");
    frmNotePad *document = loaded(program, path);
    QVERIFY(document);
    QVERIFY(focusText(document));
    QTest::keyClicks(document->Text1, "x");

    program.messageAnswers << MessageBoxes::No;
    menuItem(document->mnuOReopen, "UTF-8")->trigger();
    QCOMPARE(program.messages.size(), 1);
    QCOMPARE(program.messages[0].buttons, int(MessageBoxes::YesNoExclamation));
    QVERIFY(program.messages[0].prompt.contains(path));
    // After No the typed "x" is still there and so is the old encoding, in which the byte E9 is an
    // é.
    QCOMPARE(document->Text1->Text(), QStringLiteral("xcafé\n"));
    QVERIFY(document->document().isModified());

    program.messageAnswers << MessageBoxes::Yes;
    menuItem(document->mnuOReopen, "UTF-8")->trigger();
    // After Yes the text comes from the file again: the "x" is gone, and E9, which is no UTF-8 on
    // its own, shows as a stray byte.
    QCOMPARE(document->Text1->Text(), "caf" + QString(QChar(0xDCE9)) + "\n");
    // The text matches the file once more, so there is nothing to save.
    QVERIFY(!document->document().isModified());
    QCOMPARE(document->document().encodingName(), QStringLiteral("UTF-8"));
}

void tst_Encodings::convertingRewritesEveryLineBreak_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("written");

    // U+2029 is a character of the text, which the text box shows as a break: it stays.
    QTest::newRow("LF") << "LF"
                        << QByteArray("a\nb\xE2\x80\xA9"
                                      "c\nd\ne\n");
    QTest::newRow("CR LF") << "CR LF"
                           << QByteArray("a\r\nb\xE2\x80\xA9"
                                         "c\r\nd\r\ne\r\n");
    QTest::newRow("CR") << "CR"
                        << QByteArray("a\rb\xE2\x80\xA9"
                                      "c\rd\re\r");
}

// Starts from a file with one break each of CR LF, LF and CR, picks one kind in the menu and
// expects every break to be written as that kind.
void tst_Encodings::convertingRewritesEveryLineBreak()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, written);

    program.start();
    const QString path = program.tempPath("mixed.txt");
    writeFile(path,
        "a\r\nb\xE2\x80\xA9"
        "c\nd\r");
    frmNotePad *document = loaded(program, path);
    QVERIFY(document);
    QCOMPARE(document->document().lineBreaksName(), QStringLiteral("Mixed"));
    emit document->mnuOLineBreaks->aboutToShow();
    // With mixed breaks no single kind is right, so none may be checked.
    for (QAction *item : std::as_const(document->mnuOLineBreakName))
        QVERIFY(!item->isChecked());

    QAction *chosen = nullptr;
    for (QAction *item : std::as_const(document->mnuOLineBreakName)) {
        // The captions go on with a bracket after the kind. Including it keeps "CR" from also
        // matching the item for "CR LF".
        if (item->text().startsWith(kind + " ("))
            chosen = item;
    }
    QVERIFY(chosen);
    chosen->trigger();
    QCOMPARE(document->document().lineBreaksName(), kind);
    // The text looks the same as before, but a save would write other bytes, so the document
    // counts as modified.
    QVERIFY(document->document().isModified());
    emit document->mnuOLineBreaks->aboutToShow();
    for (QAction *item : std::as_const(document->mnuOLineBreakName))
        QCOMPARE(item->isChecked(), item == chosen);

    // A break typed afterwards is of the chosen kind too.
    QVERIFY(focusText(document));
    // The text ends in a break, so the "e" starts a new line. That line has no break of its own,
    // and the save adds one of the chosen kind.
    document->Text1->setSelStart(document->Text1->textLength());
    QTest::keyClicks(document->Text1, "e");
    document->mnuFSave->trigger();
    QCOMPARE(readFile(path), written);
    QCOMPARE(document->document().lineBreaksName(), kind);
}

void tst_Encodings::newDocumentShowsThePlatformsFormat()
{
    program.start();
    frmNotePad *document = program.activeDocument();
    QCOMPARE(document->document().encodingName(), QStringLiteral("UTF-8"));
#ifdef Q_OS_WIN
    QCOMPARE(document->document().lineBreaksName(), QStringLiteral("CR LF"));
#else
    QCOMPARE(document->document().lineBreaksName(), QStringLiteral("LF"));
#endif
    emit document->mnuOLineBreaks->aboutToShow();
    for (QAction *item : std::as_const(document->mnuOLineBreakName)) {
        // Checks both ways: the item for the document's kind is checked and the others are not.
        QCOMPARE(item->isChecked(),
            item->text().startsWith(document->document().lineBreaksName() + " ("));
    }
    // The submenus sit at the end of the Options menu, after a separator.
    const QList<QAction *> options = document->mnuOptions->actions();
    QCOMPARE(options.at(options.size() - 3)->isSeparator(), true);
    QCOMPARE(options.at(options.size() - 2)->menu(), document->mnuOEncoding);
    QCOMPARE(options.last()->menu(), document->mnuOLineBreaks);
}

// Uses a Document alone, with no window and no running program, to check its names and its signal.
void tst_Encodings::documentNamesItsFormat()
{
    Document document;
    QSignalSpy formatChanged(&document, &Document::formatChanged);
    document.setFormat({Encoding::Utf16BE, true, TextFile::LineBreak::Cr});
    QCOMPARE(document.encodingName(), QStringLiteral("UTF-16 BE with BOM"));
    QCOMPARE(document.lineBreaksName(), QStringLiteral("CR"));
    document.setMixedLineBreaks(true);
    // While the breaks are mixed, that name takes the place of the kind set in the format.
    QCOMPARE(document.lineBreaksName(), QStringLiteral("Mixed"));
    document.setMixedLineBreaks(true);
    // One signal for setFormat() and one for the first setMixedLineBreaks(true). The second such
    // call changes nothing and so sends none.
    QCOMPARE(formatChanged.size(), 2);
    // Starting afresh drops both the format and the mixed state, so a document used again shows
    // nothing of the file before.
    document.startAfresh();
    QCOMPARE(document.encodingName(), QStringLiteral("UTF-8"));
    QVERIFY(!document.hasMixedLineBreaks());
    QCOMPARE(
        TextFile::encodingName({Encoding::Windows1252, false}), QStringLiteral("Windows-1252"));
    QCOMPARE(TextFile::encodingName({Encoding::Utf8, true}), QStringLiteral("UTF-8 with BOM"));
    QCOMPARE(TextFile::lineBreakName(TextFile::LineBreak::CrLf), QStringLiteral("CR LF"));
}

// main() needs only the declaration of the class, so the tests defined below it are run as well.
QTEST_MAIN(tst_Encodings)
void tst_Encodings::unicodeWrittenReadsBackAsWritten_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoding");
    // The encoding the file reads back in, which names the mark a text's U+FEFF needs first.
    QTest::addColumn<QString>("readBack");

    // Has characters of one and two UTF-16 units, so the way back is tried on a surrogate pair as
    // well.
    const QString greeting = QStringLiteral("Grüße € 😀 ok");
    QTest::newRow("UTF-16 LE") << greeting << "UTF-16 LE"
                               << "UTF-16 LE";
    QTest::newRow("UTF-16 BE") << greeting << "UTF-16 BE"
                               << "UTF-16 BE";
    QTest::newRow("UTF-16 LE, Korean") << QStringLiteral("안녕하세요") << "UTF-16 LE"
                                       << "UTF-16 LE";
    QTest::newRow("UTF-16 BE, Cyrillic") << QStringLiteral("Привет") << "UTF-16 BE"
                                         << "UTF-16 BE";
    // A file that begins with U+FEFF would lose it, because a reader takes it for a mark. A real
    // mark is therefore written in front, which is why these rows read back as "with BOM" while
    // the text keeps its own U+FEFF.
    const QString marked = QChar(0xFEFF) + QStringLiteral("x");
    QTest::newRow("U+FEFF first, UTF-8") << marked << "UTF-8"
                                         << "UTF-8 with BOM";
    QTest::newRow("U+FEFF first, UTF-16 LE") << marked << "UTF-16 LE"
                                             << "UTF-16 LE with BOM";
}

void tst_Encodings::unicodeWrittenReadsBackAsWritten()
{
    QFETCH(QString, text);
    QFETCH(QString, encoding);
    QFETCH(QString, readBack);

    program.start();
    frmNotePad *document = openSlot();
    QVERIFY(focusText(document));
    // Put in directly, not typed, since the texts hold characters that no single key press stands
    // for.
    document->Text1->insertPlainText(text);
    QAction *item = menuItem(document->mnuOEncoding, encoding);
    QVERIFY(item);
    item->trigger();
    const QString path = program.tempPath("written.txt");
    // Writes straight to the path, so no dialog has to ask for a name for the new document.
    QVERIFY(DocumentFiles::WriteDocument(document->document(), document->Text1, path));
    QVERIFY(program.messages.isEmpty());
    // The document takes on the mark as soon as it is written, not only when the file is opened
    // again.
    QCOMPARE(document->document().encodingName(), readBack);
    const QByteArray written = readFile(path);
    // Closing a modified document would ask, and no answer is queued.
    document->document().setModified(false);
    QVERIFY(document->closeWindow());

    frmNotePad *again = loaded(program, path);
    QVERIFY(again);
    QCOMPARE(again->document().encodingName(), readBack);
    // The text had no break at its end, so the save added one, and it comes back as part of the
    // text.
    QCOMPARE(again->Text1->Text(), text + "\n");
    // Saved again unchanged, not a byte more.
    again->document().setModified(true);
    again->mnuFSave->trigger();
    // A second save must not add another mark or another break.
    QCOMPARE(readFile(path), written);
    QVERIFY(program.messages.isEmpty());
}

void tst_Encodings::unicodeFilesSaveUnchanged_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("text");

    const QString korean = QStringLiteral("한국어 텍스트\r\n두 번째 줄\r\n");
    QTest::newRow("Korean in UTF-16 LE, as iconv writes it") << encoded(QStringConverter::Utf16LE,
        korean) << "UTF-16 LE" << QStringLiteral("한국어 텍스트\n두 번째 줄\n");
    // The unit D83D is the first half of a pair, here followed by "!" instead of a second half. It
    // has to come through as it is; an encoder that puts a replacement character there would
    // change the file. The twelve bytes are the mark and five units.
    QTest::newRow("UTF-16 LE with a mark and half a pair")
        << QByteArray("\xFF\xFEo\0k\0\x3D\xD8!\0\n\0", 12) << "UTF-16 LE with BOM"
        << QStringLiteral("ok") + QChar(0xD83D) + QStringLiteral("!\n");
    // Begins with the second half of a pair right after the mark, and has no break at the end, so
    // the save has one to add.
    QTest::newRow("UTF-16 BE with a mark and half a pair, no break at the end") << QByteArray(
        "\xFE\xFF\xDE\x00\0a", 6) << "UTF-16 BE with BOM" << QChar(0xDE00) + QStringLiteral("a");
}

void tst_Encodings::unicodeFilesSaveUnchanged()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    QFETCH(QString, text);

    program.start();
    const QString path = program.tempPath("unicode.txt");
    writeFile(path, bytes);
    frmNotePad *document = loaded(program, path);
    QVERIFY(document);
    QCOMPARE(document->document().encodingName(), encoding);
    QCOMPARE(document->Text1->Text(), text);
    document->document().setModified(true);
    document->mnuFSave->trigger();
    QVERIFY(program.messages.isEmpty());
    // A break is added only where the text lacks one, and in the file's own code units.
    const QByteArray written = readFile(path);
    // The original bytes must stand unchanged at the front; a break may follow them and nothing
    // else.
    QVERIFY(written.startsWith(bytes));
    QCOMPARE(written.size() % 2, 0);
    // One line feed is two bytes in UTF-16, so the row without a last break grows from 6 bytes to
    // 8 and the others keep their size.
    QCOMPARE(written.size() - bytes.size(), text.endsWith('\n') ? 0 : 2);
}

void tst_Encodings::strayBytesThatMeetAsk_data()
{
    QTest::addColumn<int>("answer");

    QTest::newRow("OK") << int(MessageBoxes::Ok);
    QTest::newRow("Cancel") << int(MessageBoxes::Cancel);
}

// Taking out the character between two stray bytes can make them a valid character, which the file
// would show in their place when it is read again. The save has to ask about that, and both
// answers are tried.
void tst_Encodings::strayBytesThatMeetAsk()
{
    QFETCH(int, answer);

    program.start();
    const QString path = program.tempPath("stray.txt");
    // Apart, each byte is no part of a UTF-8 character; together they are U+07E4.
    const QByteArray bytes = Munich.repeated(3) + "\xDF-\xA4\n";
    writeFile(path, bytes);
    frmNotePad *document = loaded(program, path);
    QVERIFY(document);
    QCOMPARE(document->document().encodingName(), QStringLiteral("UTF-8"));
    QVERIFY(focusText(document));
    // Before the last line's break and its second byte, the hyphen goes.
    QTest::keyClick(document->Text1, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(document->Text1, Qt::Key_Left);
    QTest::keyClick(document->Text1, Qt::Key_Left);
    QTest::keyClick(document->Text1, Qt::Key_Backspace);
    const QString shown = document->Text1->Text();
    // In the text the two bytes are still separate, each with its own surrogate; only in the file
    // would they become one character.
    QVERIFY(shown.endsWith(QString(QChar(0xDCDF)) + QChar(0xDCA4) + '\n'));

    program.messageAnswers << answer;
    document->mnuFSave->trigger();
    QCOMPARE(program.messages.size(), 1);
    QCOMPARE(program.messages[0].buttons, int(MessageBoxes::OkCancelExclamation));
    QVERIFY2(program.messages[0].prompt.contains("side by side"),
        qPrintable(program.messages[0].prompt));
    const bool saved = answer == MessageBoxes::Ok;
    // OK writes DF A4 side by side. Cancel leaves the file with its hyphen, and the document stays
    // modified.
    QCOMPARE(readFile(path), saved ? Munich.repeated(3) + "\xDF\xA4\n" : bytes);
    QCOMPARE(document->document().isModified(), !saved);

    // Stray bytes that meet but make no character are written without a question.
    program.messages.clear();
    // E9 opens a three-byte character but can't continue one, so two of them in a row still make
    // no character and there is nothing to ask. The file is rewritten from outside and the
    // document closed, so that the new bytes are read.
    writeFile(path, Munich.repeated(3) + "\xE9-\xE9\n");
    document->document().setModified(false);
    QVERIFY(document->closeWindow());
    frmNotePad *again = loaded(program, path);
    QVERIFY(again);
    QVERIFY(focusText(again));
    // Before the last line's break and its second byte, the hyphen goes.
    QTest::keyClick(again->Text1, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(again->Text1, Qt::Key_Left);
    QTest::keyClick(again->Text1, Qt::Key_Left);
    QTest::keyClick(again->Text1, Qt::Key_Backspace);
    again->mnuFSave->trigger();
    QVERIFY(program.messages.isEmpty());
    QCOMPARE(readFile(path), Munich.repeated(3) + "\xE9\xE9\n");
}

void tst_Encodings::menusListEveryEncodingByFamily()
{
    program.start();
    frmNotePad *document = openSlot();
    // The Unicode encodings and Windows-1252 first, as they always were, then Reopen last.
    const QStringList first
        = {"UTF-8", "UTF-8 with BOM", "UTF-16 LE", "UTF-16 LE with BOM", "UTF-16 BE",
            "UTF-16 BE with BOM", "UTF-32 LE with BOM", "UTF-32 BE with BOM", "Windows-1252"};
    const QList<QAction *> items = document->mnuOEncoding->actions();
    // Only the first entries are compared, so the families may follow them in any order.
    for (qsizetype i = 0; i < first.size(); ++i)
        QCOMPARE(items.at(i)->text(), first.at(i));
    QCOMPARE(items.back()->menu(), document->mnuOReopen);
    // Reopen lists no encodings "with BOM": the choice there is how to read the bytes that are in
    // the file, not whether to write a mark.
    const QStringList reopenFirst
        = {"UTF-8", "UTF-16 LE", "UTF-16 BE", "UTF-32 LE", "UTF-32 BE", "Windows-1252"};
    const QList<QAction *> reopenItems = document->mnuOReopen->actions();
    for (qsizetype i = 0; i < reopenFirst.size(); ++i)
        QCOMPARE(reopenItems.at(i)->text(), reopenFirst.at(i));

    // Every encoding the system has, once in each menu, in the submenu of its family.
    const QStringList families = {"Western European", "Central European", "Cyrillic",
        "Chinese Simplified", "Chinese Traditional", "Japanese", "Korean"};
    for (QMenu *menu : {document->mnuOEncoding, document->mnuOReopen}) {
        QMap<QString, QMenu *> found = submenus(menu);
        // In the Encoding menu this submenu is no family, so it is left out of the count. In the
        // Reopen menu there is no such entry and the call does nothing.
        found.remove("Reopen with Encoding");
        // These families have to be there, but others may be too, such as the Greek one used by
        // another test.
        for (const QString &family : families)
            QVERIFY2(found.contains(family), qPrintable(family));
        QStringList listed;
        for (QMenu *submenu : found) {
            const QList<QAction *> legacy = submenu->actions();
            for (QAction *item : legacy)
                listed << item->text();
        }
        const QList<Encoding> available = LegacyEncodings::available();
        // An equal count together with one match for each name means that nothing is missing,
        // doubled or left over.
        QCOMPARE(listed.size(), available.size());
        for (Encoding encoding : available)
            QCOMPARE(listed.count(LegacyEncodings::name(encoding)), 1);
    }
    // The loop above passes whatever the system offers; these names have to be on offer and in the
    // right family.
    for (const char *name : {"Shift-JIS", "EUC-JP", "ISO-2022-JP"})
        QVERIFY(familyItem(document->mnuOEncoding, "Japanese", name));
    for (const char *name : {"KOI8-R", "KOI8-U", "Windows-1251", "IBM 866"})
        QVERIFY(familyItem(document->mnuOReopen, "Cyrillic", name));
}

// One encoding from each of six families. The text and the expected bytes come from the shared
// samples, found by the encoding's name.
void tst_Encodings::legacyEncodingChosenIsWritten_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("encoding");

    QTest::newRow("Shift-JIS") << "Japanese"
                               << "Shift-JIS";
    QTest::newRow("GBK") << "Chinese Simplified"
                         << "GBK";
    QTest::newRow("Big5") << "Chinese Traditional"
                          << "Big5";
    QTest::newRow("EUC-KR") << "Korean"
                            << "EUC-KR";
    QTest::newRow("KOI8-R") << "Cyrillic"
                            << "KOI8-R";
    QTest::newRow("Windows-1250") << "Central European"
                                  << "Windows-1250";
}

void tst_Encodings::legacyEncodingChosenIsWritten()
{
    QFETCH(QString, family);
    QFETCH(QString, encoding);

    const std::vector<LegacySample> samples = legacySamples();
    const auto sample = std::find_if(samples.cbegin(), samples.cend(),
        [&](const LegacySample &each) { return encoding == each.encoding; });
    // A name in the table without a sample fails here, before the iterator is used.
    QVERIFY(sample != samples.cend());
    program.start();
    const QString path = program.tempPath("chosen.txt");
    // The sample's text is first stored as UTF-8, so the bytes of the sample can appear in the
    // file only through the encoding chosen below.
    writeFile(path, sample->text.toUtf8());
    frmNotePad *document = loaded(program, path);
    QVERIFY(document);
    QCOMPARE(document->document().encodingName(), QStringLiteral("UTF-8"));

    QAction *item = familyItem(document->mnuOEncoding, family, encoding);
    QVERIFY(item);
    item->trigger();
    QCOMPARE(document->document().encodingName(), encoding);
    QVERIFY(document->document().isModified());
    // Checked in its family's submenu; nothing else is.
    emit document->mnuOEncoding->aboutToShow();
    QVERIFY(item->isChecked());
    // The plain items and those in the family submenus are kept in two lists, so both are gone
    // through to find a check mark left behind.
    for (QAction *other : std::as_const(document->mnuOEncodingName))
        QVERIFY(!other->isChecked());
    for (QAction *other : std::as_const(document->mnuOEncodingLegacy))
        QCOMPARE(other->isChecked(), other == item);

    document->mnuFSave->trigger();
    QVERIFY(program.messages.isEmpty());
    QCOMPARE(readFile(path), sample->bytes);
    QCOMPARE(document->document().encodingName(), encoding);
}

// Reads the same four bytes as one code page after another. The text changes each time while the
// file doesn't, so one can try encodings and go back.
void tst_Encodings::reopenWithALegacyEncodingAndBack()
{
    program.start();
    const QString path = program.tempPath("short.txt");
    // Three letters beyond ASCII are too few for the detector to name a code page.
    const QByteArray bytes("\xCC\xE8\xF0\n");
    writeFile(path, bytes);
    frmNotePad *document = loaded(program, path);
    QVERIFY(document);
    QCOMPARE(document->document().encodingName(), QStringLiteral("Windows-1252"));
    QCOMPARE(document->Text1->Text(), QStringLiteral("Ìèð\n"));

    // CC E8 F0 are three Cyrillic letters in Windows-1251, where Windows-1252 has accented Latin
    // ones.
    familyItem(document->mnuOReopen, "Cyrillic", "Windows-1251")->trigger();
    QVERIFY(program.messages.isEmpty());
    QCOMPARE(document->document().encodingName(), QStringLiteral("Windows-1251"));
    QCOMPARE(document->Text1->Text(), QStringLiteral("Мир\n"));
    QVERIFY(!document->document().isModified());
    document->document().setModified(true);
    document->mnuFSave->trigger();
    // Saved in the encoding it was reopened in, the text gives the same bytes again.
    QCOMPARE(readFile(path), bytes);

    // Another family, and back to where it began.
    familyItem(document->mnuOReopen, "Greek", "Windows-1253")->trigger();
    QCOMPARE(document->Text1->Text(), QStringLiteral("Μθπ\n"));
    // Going back works because each reopening reads the file again and doesn't convert the text on
    // the screen.
    menuItem(document->mnuOReopen, "Windows-1252")->trigger();
    QCOMPARE(document->Text1->Text(), QStringLiteral("Ìèð\n"));
    QCOMPARE(document->document().encodingName(), QStringLiteral("Windows-1252"));

    // Bytes that are no whole characters of the encoding are refused, and the text stays.
    program.messageAnswers << MessageBoxes::Ok;
    // EUC-JP takes bytes like these in pairs. CC and E8 can make one, but F0 is left with the line
    // feed after it, so the file is refused.
    familyItem(document->mnuOReopen, "Japanese", "EUC-JP")->trigger();
    QCOMPARE(program.messages.size(), 1);
    QCOMPARE(program.messages[0].prompt,
        "Can't read " + path + " as EUC-JP: its bytes are not whole characters of that encoding.");
    QCOMPARE(document->document().encodingName(), QStringLiteral("Windows-1252"));
}

void tst_Encodings::legacyFilesOpenInTheirEncoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("text");

    // One row for each sample, so a sample added to the shared list is tested here without further
    // work.
    for (const LegacySample &sample : legacySamples())
        QTest::newRow(sample.encoding) << sample.bytes << sample.encoding << sample.text;
}

void tst_Encodings::legacyFilesOpenInTheirEncoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    QFETCH(QString, text);

    // These encodings carry no mark and can only be guessed from the bytes, so without a detector
    // the test is skipped instead of failed.
    if (!CharsetDetection::available())
        QSKIP("This build has no charset detector.");
    program.start();
    const QString path = program.tempPath("legacy.txt");
    writeFile(path, bytes);
    frmNotePad *document = loaded(program, path);
    QVERIFY(document);
    QCOMPARE(document->document().encodingName(), encoding);
    QCOMPARE(document->Text1->Text(), text);
    // Typed at the start, in the file's encoding, with nothing else changed.
    QVERIFY(focusText(document));
    document->Text1->setSelStart(0);
    QTest::keyClicks(document->Text1, "x");
    document->mnuFSave->trigger();
    QVERIFY(program.messages.isEmpty());
    // Comparing the whole file shows that the text after the "x" is encoded exactly as it was.
    const QByteArray written = readFile(path);
    QCOMPARE(document->document().encodingName(), encoding);
    // ISO-2022-JP begins in ASCII, so an "x" goes before its first escape as before any other.
    QCOMPARE(written, "x" + bytes);
}

#include "tst_encodings.moc"
