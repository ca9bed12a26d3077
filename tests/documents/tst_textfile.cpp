/*
 * Checks that a text file's bytes can be read into text and written back without change. Most
 * tests send bytes through TextFile::decode or decodeAs, look at the text, the line breaks and the
 * format that come back, put the breaks in again with withBreaks, and compare the result of
 * TextFile::encode with the first bytes. Others test what lies beneath: the Windows-1252 table,
 * the system's legacy code pages, the charset detector and LineRuns, which must give in pieces
 * what decode gives at once. The test functions share no state, so each can run alone; they have
 * in common only the helpers below and the rows made from legacySamples().
 */
#include "GeneratedFiles.h"
#include "LegacySamples.h"

#include "documents/codec/CharsetDetection.h"
#include "documents/codec/LegacyEncodings.h"
#include "documents/codec/TextFile.h"
#include "documents/codec/Windows1252.h"

#include <QMap>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

using TextFile::Encoding;
using TextFile::LineBreak;

// addColumn and QFETCH pass values through Qt's meta-type system, so both enums are declared to it
// before a data column uses them.
Q_DECLARE_METATYPE(TextFile::Encoding)
Q_DECLARE_METATYPE(TextFile::LineBreak)

namespace {

// The text a file's lines make with each break written out in its own characters.
QString withBreaks(const TextFile::Content &content)
{
    // Decoded text holds one '\n' for each break whatever its kind, so line i is preceded by
    // breaks.at(i - 1). For the bytes "1\n2\r\n3" the text is "1\n2\n3" and the breaks are {Lf,
    // CrLf}; the loop puts "\n" before "2" and "\r\n" before "3". A list with fewer breaks than
    // '\n' characters would be read past its end.
    const QStringList lines = content.text.split(QLatin1Char('\n'));
    // Splitting an empty text still gives one empty line, so first() has something to return.
    QString text = lines.first();
    for (qsizetype i = 1; i < lines.size(); ++i)
        text += TextFile::breakCharacters(content.breaks.at(i - 1)) + lines.at(i);
    return text;
}

// Lets a row name characters by number, including those past U+FFFF, which take two code units,
// and single surrogates, which the rows use for stray bytes and half pairs. An empty list gives a
// null string.
QString fromUcs4(std::initializer_list<char32_t> codePoints)
{
    QString text;
    for (char32_t c : codePoints)
        appendCodePoint(text, c);
    return text;
}

// The encoding of a sample named `name`, if this system converts it.
std::optional<Encoding> availableNamed(const QString &name)
{
    // Which code pages exist depends on the system, so a sample's encoding is looked up by name
    // while the test runs. Callers skip the test on nullopt instead of failing it.
    const QList<Encoding> available = LegacyEncodings::available();
    for (Encoding encoding : available) {
        if (LegacyEncodings::name(encoding) == name)
            return encoding;
    }
    return std::nullopt;
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data runs before its namesake and
// fills a table, and the namesake then runs once for each row. The names must therefore match
// exactly, and a new test has to be declared here to run at all.
class tst_TextFile : public QObject
{
    Q_OBJECT

private slots:
    void decodeFindsTheEncoding_data();
    void decodeFindsTheEncoding();
    void decodeNotesEveryLineBreak_data();
    void decodeNotesEveryLineBreak();
    void lineRunsDecodeAsDecodeDoes_data();
    void lineRunsDecodeAsDecodeDoes();
    void decodeAsReadsTheChosenEncoding_data();
    void decodeAsReadsTheChosenEncoding();
    void encodeWritesTheFileEncoding_data();
    void encodeWritesTheFileEncoding();
    // Has no data slot, since it goes through its generated files in a loop of its own.
    void everyByteSequenceComesBack();
    void codePageHasEveryCharacter_data();
    void codePageHasEveryCharacter();
    void codePageLacksTheRest_data();
    void codePageLacksTheRest();
    void codePageIsTheSameAsIcus();
    void detectionReadsEachFamily_data();
    void detectionReadsEachFamily();
    void detectionLeavesOtherBytes_data();
    void detectionLeavesOtherBytes();
    void legacyEncodingsReadAndWriteEachSample_data();
    void legacyEncodingsReadAndWriteEachSample();
    void legacyReadingIsLosslessOrNone();
    void legacyEncodingRefusesWhatItLacks_data();
    void legacyEncodingRefusesWhatItLacks();
};

void tst_TextFile::decodeFindsTheEncoding_data()
{
    // QFETCH finds a column by this name and expects this type, so both have to agree with the
    // variables fetched in the test, and each row streams its values in this order.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Encoding>("encoding");
    QTest::addColumn<bool>("byteOrderMark");
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << QByteArray() << Encoding::Utf8 << false << QString();
    QTest::newRow("ASCII") << QByteArray("plain") << Encoding::Utf8 << false << "plain";
    QTest::newRow("UTF-8") << QByteArray("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80")
                           << Encoding::Utf8 << false
                           << fromUcs4({'c', 'a', 'f', 0xE9, ' ', 0x20AC, ' ', 0x1F600});
    QTest::newRow("byte-order mark")
        << QByteArray("\xEF\xBB\xBFx") << Encoding::Utf8 << true << "x";
    QTest::newRow("byte-order mark alone")
        << QByteArray("\xEF\xBB\xBF") << Encoding::Utf8 << true << QString();
    QTest::newRow("second byte-order mark is text")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx") << Encoding::Utf8 << true
        << fromUcs4({0xFEFF, 'x'});
    QTest::newRow("mark later is text")
        << QByteArray("x\xEF\xBB\xBF") << Encoding::Utf8 << false << fromUcs4({'x', 0xFEFF});
    // The length is given because the literal begins with a NUL, at which a QByteArray made from
    // the pointer alone would end. Other rows with NUL bytes pass a length for the same reason.
    QTest::newRow("NUL and control bytes") << QByteArray("\0\x01\x1B\x7F", 4) << Encoding::Utf8
                                           << false << fromUcs4({0, 1, 0x1B, 0x7F});
    QTest::newRow("Latin-1 letter") << QByteArray("caf\xE9") << Encoding::Windows1252 << false
                                    << fromUcs4({'c', 'a', 'f', 0xE9});
    QTest::newRow("code page letters")
        << QByteArray("\x80\x9F") << Encoding::Windows1252 << false << fromUcs4({0x20AC, 0x178});
    QTest::newRow("bytes the code page leaves undefined")
        << QByteArray("\x81\x8D\x8F\x90\x9D") << Encoding::Windows1252 << false
        << fromUcs4({0x81, 0x8D, 0x8F, 0x90, 0x9D});
    // C0 80 would be U+0000 in two bytes, which UTF-8 forbids. The file is then read as
    // Windows-1252, where C0 is the letter of the same number and 80 is the euro sign.
    QTest::newRow("overlong sequence")
        << QByteArray("\xC0\x80") << Encoding::Windows1252 << false << fromUcs4({0xC0, 0x20AC});
    // These three bytes would stand for U+D800, and a surrogate is not a valid character in UTF-8.
    QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << Encoding::Windows1252
                                       << false << fromUcs4({0xED, 0xA0, 0x20AC});
    // F4 90 80 80 would be U+110000, one past the last code point.
    QTest::newRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << Encoding::Windows1252
                                     << false << fromUcs4({0xF4, 0x90, 0x20AC, 0x20AC});
    QTest::newRow("cut-off sequence") << QByteArray("a\xE2\x82") << Encoding::Windows1252 << false
                                      << fromUcs4({'a', 0xE2, 0x201A});
    // The mark stands in a literal of its own because a hex escape takes every hex digit that
    // follows, so "\xFEa" would be one escape. U+1F600 is the pair D83D DE00, stored low byte
    // first as 3D D8 00 DE, and the CR LF at the end becomes a single '\n' in the text.
    QTest::newRow("UTF-16 LE") << QByteArray("\xFF\xFE"
                                             "a\0\x3D\xD8\x00\xDE\r\0\n\0",
        12) << Encoding::Utf16LE
                               << true << fromUcs4({'a', 0x1F600, '\n'});
    QTest::newRow("UTF-16 BE") << QByteArray("\xFE\xFF\0a\xD8\x3D\xDE\x00", 8) << Encoding::Utf16BE
                               << true << fromUcs4({'a', 0x1F600});
    QTest::newRow("UTF-16 mark alone")
        << QByteArray("\xFE\xFF") << Encoding::Utf16BE << true << QString();
    QTest::newRow("UTF-16, a second mark is text") << QByteArray("\xFF\xFE\xFF\xFEx\0",
        6) << Encoding::Utf16LE << true << fromUcs4({0xFEFF, 'x'});
    // FF FE 00 00 is also how the UTF-32 LE mark begins. Six bytes are not a whole number of
    // four-byte units, so the file is UTF-16 with a NUL as its first character.
    QTest::newRow("UTF-16 LE beginning with NUL")
        << QByteArray("\xFF\xFE\0\0a\0", 6) << Encoding::Utf16LE << true << fromUcs4({0, 'a'});
    // The same bytes would pass as UTF-16 LE text that begins with a NUL, so the longer mark has
    // to win over the shorter one it starts with.
    QTest::newRow("UTF-32 LE") << QByteArray("\xFF\xFE\0\0a\0\0\0\0\xF6\x01\0", 12)
                               << Encoding::Utf32LE << true << fromUcs4({'a', 0x1F600});
    QTest::newRow("UTF-32 BE") << QByteArray("\0\0\xFE\xFF\0\0\0a", 8) << Encoding::Utf32BE << true
                               << fromUcs4({'a'});
    // Three bytes can't be whole UTF-16 units, so the mark is not taken as one and its two bytes
    // turn up in the text as letters.
    QTest::newRow("UTF-16 cut off in a character") << QByteArray(
        "\xFF\xFE"
        "a") << Encoding::Windows1252 << false << fromUcs4({0xFF, 0xFE, 'a'});
    // Half a pair is the code unit it is, as such a text is written.
    QTest::newRow("UTF-16 with half a surrogate pair") << QByteArray("\xFF\xFE\x3D\xD8"
                                                                     "a\0",
        6) << Encoding::Utf16LE << true << fromUcs4({0xD83D, 'a'});
    // After the mark comes 00 11 00 00, which is 0x110000 and no code point. The whole file then
    // falls to Windows-1252, its mark included.
    QTest::newRow("UTF-32 beyond U+10FFFF") << QByteArray("\0\0\xFE\xFF\0\x11\0\0",
        8) << Encoding::Windows1252 << false << fromUcs4({0, 0, 0xFE, 0xFF, 0, 0x11, 0, 0});
    // One stray byte with no valid multi-byte characters to outweigh it rules out UTF-8, even
    // after a UTF-8 mark. The mark's three bytes are then text and byteOrderMark is false.
    QTest::newRow("mark before invalid bytes")
        << QByteArray("\xEF\xBB\xBF\xFF") << Encoding::Windows1252 << false
        << fromUcs4({0xEF, 0xBB, 0xBF, 0xFF});

    // Stray bytes: UTF-8 needs four valid multi-byte characters for each.
    const QByteArray uuuu("\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC");
    // Four valid characters are just enough for one stray byte. The stray E9 is held as 0xDC00 +
    // 0xE9 = 0xDCE9, a lone low surrogate that valid UTF-8 never yields, so encode can tell it
    // apart and write the byte back.
    QTest::newRow("UTF-8 with a stray byte")
        << uuuu + "caf\xE9" << Encoding::Utf8 << false
        << fromUcs4({0xFC, 0xFC, 0xFC, 0xFC, 'c', 'a', 'f', 0xDCE9});
    QTest::newRow("three valid for one stray are too few")
        << QByteArray("\xC3\xBC\xC3\xBC\xC3\xBC\xE9") << Encoding::Windows1252 << false
        << fromUcs4({0xC3, 0xBC, 0xC3, 0xBC, 0xC3, 0xBC, 0xE9});
    QTest::newRow("UTF-8 mark and a stray byte") << "\xEF\xBB\xBF" + uuuu
            + "\xFF" << Encoding::Utf8 << true << fromUcs4({0xFC, 0xFC, 0xFC, 0xFC, 0xDCFF});
    // Each byte of a sequence that is cut off or encodes a surrogate counts.
    const QString twelve(12, QChar(0xFC));
    // Twelve valid characters face two stray bytes, which need eight, so the file stays UTF-8.
    QTest::newRow("each byte of a cut-off sequence is stray") << uuuu.repeated(3)
            + "\xE2\x82" << Encoding::Utf8 << false << twelve + fromUcs4({0xDCE2, 0xDC82});
    // Three stray bytes need 3 * 4 = 12 valid characters, which is exactly what is there.
    QTest::newRow("each byte of an encoded surrogate is stray")
        << uuuu.repeated(3) + "\xED\xA0\x80" << Encoding::Utf8 << false
        << twelve + fromUcs4({0xDCED, 0xDCA0, 0xDC80});
    // Eight characters less the last one, two bytes long, leave seven, one short of the 2 * 4 = 8
    // that two stray bytes need. The expected text comes from Windows1252::decode, which has tests
    // of its own below.
    QTest::newRow("two stray bytes need eight valid characters")
        << uuuu.repeated(2).chopped(2) + "\xE2\x82" << Encoding::Windows1252 << false
        << Windows1252::decode(uuuu.repeated(2).chopped(2) + "\xE2\x82");

    // UTF-16 without a mark: three in four code units ASCII text.
    QTest::newRow("UTF-16 LE without a mark") << QByteArray("h\0i\0\xAC\x20\n\0",
        8) << Encoding::Utf16LE << false << fromUcs4({'h', 'i', 0x20AC, '\n'});
    // The four units are h, i, CR and LF, and the last two are one break, so the text is "hi" and
    // one '\n'.
    QTest::newRow("UTF-16 BE without a mark")
        << QByteArray("\0h\0i\0\r\0\n", 8) << Encoding::Utf16BE << false << "hi\n";
    // Read as UTF-16 LE the units are 0x0410, 0x0411, h and i, so only two of four are ASCII. As
    // each byte is below 0x80 the file is valid UTF-8, and the NUL bytes stay in the text.
    QTest::newRow("UTF-16 with too few ASCII units") << QByteArray("\x10\x04\x11\x04h\0i\0",
        8) << Encoding::Utf8 << false << fromUcs4({0x10, 0x04, 0x11, 0x04, 'h', 0, 'i', 0});
    QTest::newRow("odd length is no UTF-16")
        << QByteArray("h\0i\0\n", 5) << Encoding::Utf8 << false << fromUcs4({'h', 0, 'i', 0, '\n'});
    QTest::newRow("one code unit is not enough")
        << QByteArray("h\0", 2) << Encoding::Utf8 << false << fromUcs4({'h', 0});
    // NUL is below 0x80 but does not count as ASCII text here, or any run of zero bytes would pass
    // for UTF-16.
    QTest::newRow("NUL bytes alone are no UTF-16")
        << QByteArray(4, '\0') << Encoding::Utf8 << false << QString(4, QChar(0));
}

void tst_TextFile::decodeFindsTheEncoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Encoding, encoding);
    QFETCH(bool, byteOrderMark);
    QFETCH(QString, text);

    const TextFile::Content content = TextFile::decode(bytes);
    QCOMPARE(content.format.encoding, encoding);
    QCOMPARE(content.format.byteOrderMark, byteOrderMark);
    QCOMPARE(content.text, text);
}

void tst_TextFile::decodeNotesEveryLineBreak_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<LineBreak>>("breaks");
    QTest::addColumn<LineBreak>("typed");

    using B = LineBreak;
    // With no break to learn from, the format takes the platform's own kind for lines typed later.
    QTest::newRow("none") << QByteArray("abc") << "abc" << QList<B> {} << TextFile::NativeLineBreak;
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << "a\nb\n"
                           << QList<B> {B::CrLf, B::CrLf} << B::CrLf;
    QTest::newRow("LF") << QByteArray("a\nb") << "a\nb" << QList<B> {B::Lf} << B::Lf;
    QTest::newRow("lone CR at the end") << QByteArray("a\r") << "a\n" << QList<B> {B::Cr} << B::Cr;
    // Only CR followed by LF is one break. The other way round, each character ends a line by
    // itself.
    QTest::newRow("LF CR is two breaks")
        << QByteArray("a\n\rb") << "a\n\nb" << QList<B> {B::Lf, B::Cr} << B::Lf;
    // The first CR is followed by another CR and stands alone; the second pairs with the LF.
    // Pairing has to look one character ahead, not back.
    QTest::newRow("CR before CR LF")
        << QByteArray("a\r\r\nb") << "a\n\nb" << QList<B> {B::Cr, B::CrLf} << B::Cr;
    QTest::newRow("mixed, first kind wins")
        << QByteArray("1\n2\r\n3\r4") << "1\n2\n3\n4" << QList<B> {B::Lf, B::CrLf, B::Cr} << B::Lf;
    // The three sequences are U+2029, U+FDD0 and U+FDD1, which Qt's text documents use as block
    // and frame boundaries. They count as breaks so they can be restored, but they don't set the
    // kind for typed lines: that is Lf, although it comes last.
    QTest::newRow("characters the text box breaks at")
        << QByteArray("a\xE2\x80\xA9"
                      "b\xEF\xB7\x90"
                      "c\xEF\xB7\x91"
                      "d\n")
        << "a\nb\nc\nd\n"
        << QList<B> {B::ParagraphSeparator, B::FrameStart, B::FrameEnd, B::Lf} << B::Lf;
    // U+2028 stays in the text as a character, so it gets no entry in breaks and has no say in the
    // format's line break.
    QTest::newRow("line separator is no break")
        << QByteArray("a\xE2\x80\xA8"
                      "b")
        << fromUcs4({'a', 0x2028, 'b'}) << QList<B> {} << TextFile::NativeLineBreak;
}

void tst_TextFile::decodeNotesEveryLineBreak()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QList<LineBreak>, breaks);
    QFETCH(LineBreak, typed);

    const TextFile::Content content = TextFile::decode(bytes);
    QCOMPARE(content.text, text);
    QCOMPARE(content.breaks, breaks);
    QCOMPARE(content.format.lineBreak, typed);
}

void tst_TextFile::lineRunsDecodeAsDecodeDoes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // runBytes is what the test asks next() for on each call, and inRuns tells whether LineRuns
    // accepts the bytes at all. The rows it turns down hold a byte beyond ASCII outside a leading
    // UTF-8 mark, or a NUL.
    QTest::addColumn<int>("runBytes");
    QTest::addColumn<bool>("inRuns");

    const QByteArray longLine(40, 'a');
    QTest::newRow("LF, a line at a time") << QByteArray("one\ntwo\nthree\n") << 1 << true;
    QTest::newRow("CR LF, no break at the end") << QByteArray("a\r\nbb\r\nccc") << 2 << true;
    QTest::newRow("CR") << QByteArray("a\rb\rc\r") << 1 << true;
    // Asking for one byte at a time puts run ends as close to the breaks as they can be. A run
    // must not end between the CR and the LF of a pair, or the pair would be noted as two breaks.
    QTest::newRow("mixed, a CR before a CR LF")
        << QByteArray("1\n2\r\n3\r\r\n4\r5\n\r") << 1 << true;
    QTest::newRow("mixed, in runs of lines") << QByteArray("1\n2\r\n3\r\r\n4\r5\n\r") << 4 << true;
    QTest::newRow("mixed, after sixteen bytes")
        << longLine + "\r\n" + longLine + "\n" + longLine + "\r" << 8 << true;
    // The bytes number 40 + 2 + 40 = 82, fewer than the 1000 asked for, so a single run may hold
    // everything.
    QTest::newRow("whole in one run") << longLine + "\r\n" + longLine << 1000 << true;
    QTest::newRow("no break") << longLine << 1 << true;
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBFx\ny\r\n") << 1 << true;
    QTest::newRow("byte-order mark alone") << QByteArray("\xEF\xBB\xBF") << 1 << true;
    QTest::newRow("UTF-8 letter") << longLine + "caf\xC3\xA9\n" << 1 << false;
    QTest::newRow("Windows-1252 letter") << QByteArray("caf\xE9\n") << 1 << false;
    QTest::newRow("NUL, as in UTF-16") << longLine + QByteArray("\0b", 2) << 1 << false;
    QTest::newRow("UTF-16 mark") << QByteArray("\xFF\xFE"
                                               "a\0\n\0",
        6) << 1 << false;
}

void tst_TextFile::lineRunsDecodeAsDecodeDoes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, runBytes);
    QFETCH(bool, inRuns);

    // Bytes of their own, which the runs let go of as they decode them.
    std::optional<TextFile::LineRuns> runs
        = TextFile::LineRuns::of(QByteArray(bytes.constData(), bytes.size()));
    // For rows that LineRuns refuses, the refusal is the whole test, and there is nothing to
    // compare after it.
    QCOMPARE(runs.has_value(), inRuns);
    if (!runs)
        return;
    // decode is the reference. The format, the mixing of breaks and the text length are compared
    // before the first call of next(), so LineRuns has to know them before it has handed out any
    // text.
    const TextFile::Content whole = TextFile::decode(bytes);
    QCOMPARE(runs->format(), whole.format);
    QCOMPARE(runs->mixesLineBreaks(), TextFile::mixesLineBreaks(whole.breaks));
    // The length counts code units after the breaks are folded and the mark is gone: the ten bytes
    // of "a\r\nbb\r\nccc" make eight.
    QCOMPARE(runs->textLength(), whole.text.size());
    QString text;
    QList<LineBreak> breaks;
    while (!runs->atEnd()) {
        // Every run but the last ends a line.
        QVERIFY(text.isEmpty() || text.endsWith(QLatin1Char('\n')));
        // next() has to add to the list of breaks, not replace it, because the same list is passed
        // for each run and compared as a whole at the end. The loop also relies on each call
        // moving forward.
        text += runs->next(runBytes, &breaks);
    }
    QCOMPARE(text, whole.text);
    QCOMPARE(breaks, whole.breaks);
}

void tst_TextFile::decodeAsReadsTheChosenEncoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Encoding>("encoding");
    QTest::addColumn<bool>("byteOrderMark");
    QTest::addColumn<QString>("text");

    // The rule of four valid characters to one stray byte serves detection only. Once UTF-8 is
    // chosen, a single stray byte with nothing to outweigh it is kept.
    QTest::newRow("UTF-8 keeps any stray byte") << QByteArray("caf\xE9\n") << Encoding::Utf8
                                                << false << fromUcs4({'c', 'a', 'f', 0xDCE9, '\n'});
    QTest::newRow("UTF-8 takes its mark off")
        << QByteArray("\xEF\xBB\xBFx") << Encoding::Utf8 << true << "x";
    // Detection would not take such bytes for UTF-16, having too few ASCII units. Chosen by name,
    // 10 04 and 11 04 are read as U+0410 and U+0411.
    QTest::newRow("UTF-16 LE without a mark") << QByteArray("\x10\x04\x11\x04\n\0",
        6) << Encoding::Utf16LE << false << fromUcs4({0x410, 0x411, '\n'});
    QTest::newRow("UTF-16 LE takes its mark off")
        << QByteArray("\xFF\xFEx\0", 4) << Encoding::Utf16LE << true << "x";
    // A null text in a row stands for a refused reading. Three bytes are one unit and a half,
    // which no UTF-16 text can give back.
    QTest::newRow("UTF-16 BE, odd length")
        << QByteArray("\0x\0", 3) << Encoding::Utf16BE << false << QString();
    QTest::newRow("UTF-16 BE, half a surrogate pair")
        << QByteArray("\xD8\x3D\0x", 4) << Encoding::Utf16BE << false << fromUcs4({0xD83D, 'x'});
    QTest::newRow("UTF-32 LE without a mark")
        << QByteArray("x\0\0\0", 4) << Encoding::Utf32LE << false << "x";
    QTest::newRow("UTF-32 BE beyond U+10FFFF")
        << QByteArray("\0\x11\0\0", 4) << Encoding::Utf32BE << false << QString();
    // Windows-1252 has no byte-order mark, so the three bytes are letters and have to be written
    // back as such.
    QTest::newRow("Windows-1252 reads a UTF-8 mark as text")
        << QByteArray("\xEF\xBB\xBF\xC3\xA9") << Encoding::Windows1252 << false
        << fromUcs4({0xEF, 0xBB, 0xBF, 0xC3, 0xA9});
}

// What the user chose is read where the bytes allow it, and written back as it was read.
void tst_TextFile::decodeAsReadsTheChosenEncoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Encoding, encoding);
    QFETCH(bool, byteOrderMark);
    QFETCH(QString, text);

    const std::optional<TextFile::Content> content = TextFile::decodeAs(bytes, encoding);
    // Tells a refusal from an empty text by isNull(), so a row that expects an empty but
    // successful reading would need an empty string that is not null.
    QCOMPARE(content.has_value(), !text.isNull());
    if (!content)
        return;
    QCOMPARE(content->text, text);
    QCOMPARE(content->format.encoding, encoding);
    QCOMPARE(content->format.byteOrderMark, byteOrderMark);
    // encode takes the format by reference and changes it when the text doesn't fit the encoding.
    // Working on a copy lets the last line check that this reading needed no such change.
    TextFile::Format format = content->format;
    QCOMPARE(TextFile::encode(withBreaks(*content), format), bytes);
    QCOMPARE(format, content->format);
}

void tst_TextFile::encodeWritesTheFileEncoding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Encoding>("encoding");
    QTest::addColumn<bool>("byteOrderMark");
    QTest::addColumn<QByteArray>("bytes");
    // The encoding found in the format after the call, which differs from the one asked for when
    // the text doesn't fit it.
    QTest::addColumn<Encoding>("written");

    const QString cafe = fromUcs4({'c', 'a', 'f', 0xE9, 0x20AC, '\r', '\n'});
    const QString omega = fromUcs4({0xE9, 0x3A9});
    QTest::newRow("UTF-8") << cafe << Encoding::Utf8 << false
                           << QByteArray("caf\xC3\xA9\xE2\x82\xAC\r\n") << Encoding::Utf8;
    QTest::newRow("UTF-8 with its mark") << cafe << Encoding::Utf8 << true
                                         << QByteArray("\xEF\xBB\xBF"
                                                       "caf\xC3\xA9\xE2\x82\xAC\r\n")
                                         << Encoding::Utf8;
    QTest::newRow("code page") << cafe << Encoding::Windows1252 << false
                               << QByteArray("caf\xE9\x80\r\n") << Encoding::Windows1252;
    QTest::newRow("undefined bytes back")
        << fromUcs4({0x81, 0x9D}) << Encoding::Windows1252 << false << QByteArray("\x81\x9D")
        << Encoding::Windows1252;
    // Omega has no byte in the code page, so the whole text is written as UTF-8, the E9 that would
    // have fitted included: C3 A9, then CE A9.
    QTest::newRow("code page can't hold omega") << omega << Encoding::Windows1252 << false
                                                << QByteArray("\xC3\xA9\xCE\xA9") << Encoding::Utf8;
    const QString crLf = fromUcs4({'a', 0x1F600, '\r', '\n'});
    QTest::newRow("UTF-16 LE") << crLf << Encoding::Utf16LE << true
                               << QByteArray("\xFF\xFE"
                                             "a\0\x3D\xD8\x00\xDE\r\0\n\0",
                                      12)
                               << Encoding::Utf16LE;
    QTest::newRow("UTF-16 BE") << crLf << Encoding::Utf16BE << true
                               << QByteArray("\xFE\xFF\0a\xD8\x3D\xDE\x00\0\r\0\n", 12)
                               << Encoding::Utf16BE;
    QTest::newRow("UTF-32 LE") << crLf << Encoding::Utf32LE << true
                               << QByteArray("\xFF\xFE\0\0a\0\0\0\0\xF6\x01\0\r\0\0\0\n\0\0\0", 20)
                               << Encoding::Utf32LE;
    QTest::newRow("UTF-32 BE") << crLf << Encoding::Utf32BE << true
                               << QByteArray("\0\0\xFE\xFF\0\0\0a\0\x01\xF6\0\0\0\0\r\0\0\0\n", 20)
                               << Encoding::Utf32BE;
    QTest::newRow("UTF-16 LE without its mark")
        << crLf << Encoding::Utf16LE << false << QByteArray("a\0\x3D\xD8\x00\xDE\r\0\n\0", 10)
        << Encoding::Utf16LE;
    // The two units are 0xDC00 plus a byte, so they come out as the bare bytes E9 and 80 and not
    // as encoded characters.
    QTest::newRow("stray bytes back in UTF-8")
        << fromUcs4({'c', 0xDCE9, 0xDC80}) << Encoding::Utf8 << false << QByteArray("c\xE9\x80")
        << Encoding::Utf8;
    // The three characters take three different ways to a byte: E9 has its own number, DC81 is a
    // held stray byte 81, and the euro sign is 80 in the table.
    QTest::newRow("stray bytes back in the code page")
        << fromUcs4({0xE9, 0xDC81, 0x20AC}) << Encoding::Windows1252 << false
        << QByteArray("\xE9\x81\x80") << Encoding::Windows1252;
    // In UTF-16 a stray byte is the code unit it is held in, read back so.
    QTest::newRow("a stray byte in UTF-16") << fromUcs4({'a', 0xDCE9}) << Encoding::Utf16LE << true
                                            << QByteArray("\xFF\xFE"
                                                          "a\0\xE9\xDC",
                                                   6)
                                            << Encoding::Utf16LE;
    // U+1F480 is the pair D83D DC80, and its second half looks just like a held stray byte 80.
    // Only a low surrogate without a high one before it may be written as a bare byte.
    QTest::newRow("second half of a pair is no stray byte")
        << fromUcs4({0x1F480}) << Encoding::Utf8 << false << QByteArray("\xF0\x9F\x92\x80")
        << Encoding::Utf8;
    // Half a pair stays what it is, in the file's own encoding.
    QTest::newRow("half a surrogate pair in UTF-16 LE")
        << fromUcs4({'a', 0xD800}) << Encoding::Utf16LE << true
        << QByteArray("\xFF\xFE"
                      "a\0\0\xD8",
               6)
        << Encoding::Utf16LE;
    QTest::newRow("half a surrogate pair in UTF-16 BE")
        << fromUcs4({0xDE00, 'a'}) << Encoding::Utf16BE << true
        << QByteArray("\xFE\xFF\xDE\0\0a", 6) << Encoding::Utf16BE;
    // The units are D800, D83D and DE00. The first is followed by another high surrogate and so
    // stands alone in four bytes, while the other two join into U+1F600.
    QTest::newRow("half a surrogate pair in UTF-32 LE, a whole one beside it")
        << QString(QChar(0xD800)) + fromUcs4({0x1F600}) << Encoding::Utf32LE << true
        << QByteArray("\xFF\xFE\0\0\0\xD8\0\0\0\xF6\x01\0", 12) << Encoding::Utf32LE;
    QTest::newRow("half a surrogate pair in UTF-32 BE")
        << QString(QChar(0xDC00)) << Encoding::Utf32BE << true
        << QByteArray("\0\0\xFE\xFF\0\0\xDC\0", 8) << Encoding::Utf32BE;
}

void tst_TextFile::encodeWritesTheFileEncoding()
{
    QFETCH(QString, text);
    QFETCH(Encoding, encoding);
    QFETCH(bool, byteOrderMark);
    QFETCH(QByteArray, bytes);
    QFETCH(Encoding, written);

    // The format says Lf although many rows hold CR LF. The bytes expected keep the CR LF, so
    // encode writes breaks as they stand in the text, and callers have to put them in first, as
    // withBreaks does.
    TextFile::Format format {encoding, byteOrderMark, LineBreak::Lf};
    QCOMPARE(TextFile::encode(text, format), bytes);
    QCOMPARE(format.encoding, written);
    // A mark belongs to the encoding asked for and is not expected once encode has turned to
    // another.
    QCOMPARE(format.byteOrderMark, byteOrderMark && written == encoding);
    QCOMPARE(format.lineBreak, LineBreak::Lf);
}

void tst_TextFile::everyByteSequenceComesBack()
{
    // The seed is fixed and is printed with the file's number and bytes on failure, so a failing
    // file can be found again.
    const quint32 seed = 20240601;
    GeneratedFiles files(seed);
    QMap<std::pair<Encoding, bool>, int> kinds;
    int mixed = 0;
    for (int i = 0; i < 20000; ++i) {
        const QByteArray bytes = files.next();
        const TextFile::Content content = TextFile::decode(bytes);
        ++kinds[{content.format.encoding, content.format.byteOrderMark}];
        // Breaks are mixed when the first kind doesn't account for all of them: in {Lf, CrLf, Lf}
        // it is found twice among three. The size test comes first because first() needs a list
        // that isn't empty.
        if (content.breaks.size() > 1
            && content.breaks.count(content.breaks.first()) < content.breaks.size())
            ++mixed;
        // withBreaks depends on this: one entry in breaks for each '\n' in the text.
        QCOMPARE(content.breaks.size(), content.text.count(QLatin1Char('\n')));
        TextFile::Format format = content.format;
        const QByteArray written = TextFile::encode(withBreaks(content), format);
        // The warning has to come before the comparison, since QCOMPARE leaves the function when
        // it fails.
        if (written != bytes)
            qWarning("file %d of seed %u: %s", i, seed, bytes.toHex(' ').constData());
        QCOMPARE(written, bytes);
        QCOMPARE(format, content.format);
    }
    // The generator reaches every encoding and mixes line breaks.
    QVERIFY(kinds.value({Encoding::Utf8, false}) > 2000);
    QVERIFY(kinds.value({Encoding::Utf8, true}) > 2000);
    QVERIFY(kinds.value({Encoding::Windows1252, false}) > 2000);
    for (Encoding marked :
        {Encoding::Utf16LE, Encoding::Utf16BE, Encoding::Utf32LE, Encoding::Utf32BE})
        QVERIFY(kinds.value({marked, true}) > 1500);
    QVERIFY(mixed > 2000);
}

void tst_TextFile::codePageHasEveryCharacter_data()
{
    QTest::addColumn<uchar>("byte");
    QTest::addColumn<char16_t>("character");

    // The rows take both ends of the two ranges where byte and character agree, 00 to 7F and A0 to
    // FF, and each of the 32 bytes between them.
    const std::initializer_list<std::pair<uchar, char16_t>> characters {
        {0x00, 0x0000},
        {0x7F, 0x007F},
        {0xA0, 0x00A0},
        {0xFF, 0x00FF},
        // Where the code page differs from Latin-1.
        {0x80, 0x20AC},
        {0x82, 0x201A},
        {0x83, 0x0192},
        {0x84, 0x201E},
        {0x85, 0x2026},
        {0x86, 0x2020},
        {0x87, 0x2021},
        {0x88, 0x02C6},
        {0x89, 0x2030},
        {0x8A, 0x0160},
        {0x8B, 0x2039},
        {0x8C, 0x0152},
        {0x8E, 0x017D},
        {0x91, 0x2018},
        {0x92, 0x2019},
        {0x93, 0x201C},
        {0x94, 0x201D},
        {0x95, 0x2022},
        {0x96, 0x2013},
        {0x97, 0x2014},
        {0x98, 0x02DC},
        {0x99, 0x2122},
        {0x9A, 0x0161},
        {0x9B, 0x203A},
        {0x9C, 0x0153},
        {0x9E, 0x017E},
        {0x9F, 0x0178},
        // Undefined in the code page: the C1 control of the same value.
        {0x81, 0x0081},
        {0x8D, 0x008D},
        {0x8F, 0x008F},
        {0x90, 0x0090},
        {0x9D, 0x009D},
    };
    for (const auto &[byte, character] : characters)
        QTest::addRow("0x%02X", byte) << byte << character;
}

void tst_TextFile::codePageHasEveryCharacter()
{
    QFETCH(uchar, byte);
    QFETCH(char16_t, character);

    const QByteArray bytes(1, char(byte));
    // The cast to char above keeps the bit pattern, so bytes from 0x80 up survive where char is
    // signed.
    QCOMPARE(Windows1252::decode(bytes), QString(QChar(character)));
    // Nothing comes back empty for a character that has a byte.
    QCOMPARE(Windows1252::encode(QString(QChar(character))).value_or(QByteArray()), bytes);
}

void tst_TextFile::codePageLacksTheRest_data()
{
    QTest::addColumn<QString>("text");

    // Byte 80 is taken by the euro sign, so U+0080 has no byte of its own, unlike U+0081, whose
    // byte is undefined in the code page. The "a" before it would fit, but one character without a
    // byte makes encode refuse the whole text.
    QTest::newRow("Latin-1 control where the euro sign is") << fromUcs4({'a', 0x80});
    QTest::newRow("Latin-1 control where the Y diaeresis is") << fromUcs4({0x9F});
    QTest::newRow("beyond Latin-1") << fromUcs4({0x100});
    QTest::newRow("omega") << fromUcs4({0x3A9});
    QTest::newRow("beyond the BMP") << fromUcs4({0x1F600});
    QTest::newRow("lone surrogate") << QString(QChar(0xD800));
}

void tst_TextFile::codePageLacksTheRest()
{
    QFETCH(QString, text);
    QVERIFY(!Windows1252::encode(text).has_value());
}

// The code page is carried here because a Qt without ICU lacks it; where ICU is there, both must
// read and write every byte and every character alike.
void tst_TextFile::codePageIsTheSameAsIcus()
{
    if (!QStringDecoder("windows-1252").isValid())
        QSKIP("This Qt has no ICU to compare with");
    for (int byte = 0; byte <= 0xFF; ++byte) {
        const QByteArray bytes(1, char(byte));
        QCOMPARE(Windows1252::decode(bytes), QString(QStringDecoder("windows-1252").decode(bytes)));
    }
    // The counter is wider than the characters it counts. A char16_t would wrap from 0xFFFF to 0,
    // and the loop would never end.
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        const QString text {QChar(char16_t(c))};
        // A new encoder for each character, so that neither an error nor a surrogate waiting for
        // its other half carries over to the next one.
        QStringEncoder encoder("windows-1252");
        const QByteArray bytes = encoder.encode(text);
        // ICU counts as holding a character only if its bytes also decode to that same character,
        // so a substitute written in its place doesn't pass for the real one.
        const bool held
            = !encoder.hasError() && QString(QStringDecoder("windows-1252").decode(bytes)) == text;
        const std::optional<QByteArray> ours = Windows1252::encode(text);
        // The order of the tests matters: ours is dereferenced only once it is known to hold a
        // value, that is when both sides agree and held is true.
        if (ours.has_value() != held || (held && *ours != bytes))
            qWarning("U+%04X differs from ICU", unsigned(c));
        QCOMPARE(ours.has_value(), held);
        if (held)
            QCOMPARE(*ours, bytes);
    }
}

// Makes a main function that creates no application object, which these tests can do without. The
// test functions defined after it still run, as they are found through the class declaration
// above.
QTEST_APPLESS_MAIN(tst_TextFile)
void tst_TextFile::detectionReadsEachFamily_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("text");

    // Each sample gives one row, named after its encoding. The same rows serve
    // legacyEncodingsReadAndWriteEachSample, so a new sample is tested by detection and by name.
    for (const LegacySample &sample : legacySamples())
        QTest::newRow(sample.encoding) << sample.bytes << sample.encoding << sample.text;
}

void tst_TextFile::detectionReadsEachFamily()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    QFETCH(QString, text);

    // Two things can be absent independently: the detector from the build, and the code page from
    // the system. Either one skips the row, since decode could not arrive at the sample's
    // encoding.
    if (!CharsetDetection::available())
        QSKIP("This build has no charset detector.");
    if (!availableNamed(encoding))
        QSKIP("This system has no such code page.");
    const TextFile::Content content = TextFile::decode(bytes);
    // The encoding is compared by its name, because the samples carry names and not values of
    // Encoding.
    QCOMPARE(TextFile::encodingName(content.format), encoding);
    QVERIFY(!content.format.byteOrderMark);
    QCOMPARE(content.text, text);
    TextFile::Format format = content.format;
    QCOMPARE(TextFile::encode(withBreaks(content), format), bytes);
    QCOMPARE(format, content.format);
}

void tst_TextFile::detectionLeavesOtherBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // The rows are written as UTF-8 literals and turned into the code page's bytes here. The
    // optional is dereferenced unchecked, so a new row may use only characters that Windows-1252
    // holds.
    const auto codePage
        = [](const char *text) { return *Windows1252::encode(QString::fromUtf8(text)); };
    QTest::newRow("German prose") << codePage(
        "Grüße aus München! Heute ist das Wetter schön, und wir gehen im Park spazieren.\n"
        "Diese Datei wurde mit einem alten Editor gespeichert: äöü ÄÖÜ ß.\n");
    QTest::newRow("French prose") << codePage(
        "Aujourd'hui il fait très beau, nous allons nous promener au parc.\n"
        "Ce fichier a été enregistré par un vieil éditeur ; il contient des phrases.\n");
    QTest::newRow("Spanish prose") << codePage(
        "El señor Muñoz compró una camiseta de algodón en la tienda. ¿Qué más? ¡Nada!\n");
    QTest::newRow("Swedish prose")
        << codePage("Vi åker till sjön på lördag och äter smörgåsar med räkor och ägg.\n");
    QTest::newRow("quotes, dashes and the euro")
        << codePage("Smart “quotes” and an – en dash, 10 € and a … done\n");
    QTest::newRow("one letter beyond ASCII") << QByteArray("caf\xE9\n");
    QByteArray everyByte;
    for (int byte = 0; byte < 256; ++byte)
        everyByte += char(byte);
    QTest::newRow("all 256 byte values") << everyByte;
    QByteArray random;
    // A constant seed gives the same 4096 bytes on every run.
    QRandomGenerator generator(4242);
    for (int i = 0; i < 4096; ++i)
        random += char(generator.bounded(256));
    QTest::newRow("random bytes") << random;
    QByteArray header("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);
    // 37 is odd and so shares no factor with 128, which makes the 64 bytes all different and
    // spreads them over 80 to FF: 80, A5, CA, EF, 94 and so on.
    for (int i = 0; i < 64; ++i)
        header += char(0x80 + (i * 37) % 128);
    QTest::newRow("an image's header") << header;
    // Named by the detector, but not lossless or no text: a Shift-JIS text cut off in a character,
    // a KOI8-R text with a control byte.
    const LegacySample shiftJis = legacySamples().front();
    // The row takes the first of the samples to be the Shift-JIS one. In that encoding 82 begins a
    // two-byte character, and here nothing follows it.
    QTest::newRow("Shift-JIS cut off") << shiftJis.bytes + "\x82";
    QTest::newRow("Cyrillic with a control byte")
        << QByteArray::fromHex("f3c5c7cfc4ced120d0d2c5cbd2c1d3cec1d120d0cfc7cfc4c1") + "\x01\n";
}

void tst_TextFile::detectionLeavesOtherBytes()
{
    QFETCH(QByteArray, bytes);

    const TextFile::Content content = TextFile::decode(bytes);
    // These rows expect Windows-1252 with or without a detector in the build, so nothing is
    // skipped here. The text itself isn't compared, only that the bytes come back.
    QCOMPARE(TextFile::encodingName(content.format), QStringLiteral("Windows-1252"));
    TextFile::Format format = content.format;
    QCOMPARE(TextFile::encode(withBreaks(content), format), bytes);
}

void tst_TextFile::legacyEncodingsReadAndWriteEachSample_data()
{
    detectionReadsEachFamily_data();
}

void tst_TextFile::legacyEncodingsReadAndWriteEachSample()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    QFETCH(QString, text);

    const std::optional<Encoding> named = availableNamed(encoding);
    // Needs the code page but not the detector, since decodeAs is told which encoding to use.
    if (!named)
        QSKIP("This system has no such code page.");
    const std::optional<TextFile::Content> content = TextFile::decodeAs(bytes, *named);
    QVERIFY(content);
    QCOMPARE(content->text, text);
    QCOMPARE(content->format.encoding, *named);
    TextFile::Format format = content->format;
    QCOMPARE(TextFile::encode(withBreaks(*content), format), bytes);
    QCOMPARE(format, content->format);
    // The file with CR LF breaks instead, and a line typed in the text's own characters.
    QString typed = text;
    // The text has just been found equal to decoded text, where each break is a lone '\n', so no
    // CR LF is there to be doubled.
    typed.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    // Adds the first line again at the end, up to its CR. Its characters come from the sample
    // itself, so the code page must hold them and encode has no reason to turn to UTF-8.
    typed += typed.left(typed.indexOf('\r'));
    const QByteArray written = TextFile::encode(typed, format);
    QCOMPARE(format.encoding, *named);
    const std::optional<TextFile::Content> again = TextFile::decodeAs(written, *named);
    QVERIFY(again);
    // The second reading has '\n' for each break, so the CR LF have to be put back before it can
    // equal what was typed.
    QCOMPARE(withBreaks(*again), typed);
}

void tst_TextFile::legacyReadingIsLosslessOrNone()
{
    // Decoding, then encoding, gives the bytes, whatever they are, or the reading is refused.
    QRandomGenerator generator(31337);
    const QList<Encoding> encodings = LegacyEncodings::available();
    // Unlike the tests that skip, this one fails on a system that offers fewer than 30 of the
    // encodings.
    QVERIFY(encodings.size() >= 30);
    for (Encoding encoding : encodings) {
        int read = 0;
        for (int i = 0; i < 400; ++i) {
            QByteArray bytes;
            // bounded(40) gives 0 to 39, so an empty file is among the possible inputs.
            const int length = generator.bounded(40);
            for (int j = 0; j < length; ++j) {
                // Mostly bytes beyond ASCII, where the code pages differ; line breaks among them.
                const int kind = generator.bounded(10);
                // Of the ten values of kind, 0 gives a CR or an LF, 1 and 2 give a byte from 20 to
                // 7F, and 3 to 9 give one from 80 to FF. A CR and an LF drawn one after the other
                // make a CR LF pair.
                bytes += kind == 0 ? char("\r\n"[generator.bounded(2)])
                    : kind < 3     ? char(0x20 + generator.bounded(0x60))
                                   : char(0x80 + generator.bounded(0x80));
            }
            const std::optional<TextFile::Content> content = TextFile::decodeAs(bytes, encoding);
            // A refusal is a correct answer for bytes the code page can't give back. Only a
            // reading that is accepted has to be lossless.
            if (!content)
                continue;
            ++read;
            TextFile::Format format = content->format;
            const QByteArray written = TextFile::encode(withBreaks(*content), format);
            if (written != bytes)
                qWarning("%s: %s", qPrintable(LegacyEncodings::name(encoding)),
                    bytes.toHex(' ').constData());
            QCOMPARE(written, bytes);
            // An unchanged format shows that the bytes came back through this code page, and not
            // by turning to UTF-8.
            QCOMPARE(format, content->format);
        }
        // Every code page reads some of them.
        QVERIFY2(read > 0, qPrintable(LegacyEncodings::name(encoding)));
    }
}

void tst_TextFile::legacyEncodingRefusesWhatItLacks_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("text");

    QTest::newRow("Cyrillic in Shift-JIS's neighbour KOI8-R") << "KOI8-R" << QStringLiteral("日本");
    QTest::newRow("Hangul in Shift-JIS") << "Shift-JIS" << QStringLiteral("한국어");
    QTest::newRow("the euro in ISO-8859-1") << "ISO-8859-1" << QStringLiteral("10 €");
    // 0xDCE9 is the form in which a stray byte E9 is held. Windows-1252 writes such a unit back as
    // its byte, but these code pages refuse it and leave the text to UTF-8.
    QTest::newRow("a stray byte in GBK") << "GBK" << QStringLiteral("a") + QChar(0xDCE9);
    QTest::newRow("half a pair in Big5") << "Big5" << QStringLiteral("a") + QChar(0xD800);
}

void tst_TextFile::legacyEncodingRefusesWhatItLacks()
{
    QFETCH(QString, encoding);
    QFETCH(QString, text);

    const std::optional<Encoding> named = availableNamed(encoding);
    if (!named)
        QSKIP("This system has no such code page.");
    TextFile::Format format {*named, false, LineBreak::Lf};
    TextFile::Format utf8 {Encoding::Utf8, false, LineBreak::Lf};
    // Encoding the same text as UTF-8 gives the expected bytes, so the rows needn't spell them
    // out, not even for half a pair. Each call has a format of its own because encode may change
    // the one it is given.
    QCOMPARE(TextFile::encode(text, format), TextFile::encode(text, utf8));
    // The format has to name UTF-8 afterwards; if it still named the code page, the file just
    // written would be read back wrongly.
    QCOMPARE(format, utf8);
}

#include "tst_textfile.moc"
