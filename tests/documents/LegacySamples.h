/*
 * Supplies fixed pairs of encoded bytes and expected text for checking how legacy encodings are
 * read. Nothing is encoded here at run time: the bytes are spelled out in hex and the text as a
 * Unicode literal, so a fault in a converter can't hide by appearing on both sides. A test calls
 * legacySamples(), decodes the bytes of each entry and compares the outcome with the text of the
 * same entry. The two sides of an entry belong together, and a change to one needs the matching
 * change to the other.
 */
#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// Two lines of prose in each family of legacy encodings, written for these tests and encoded by
// iconv (`printf '%b' TEXT | iconv -f UTF-8 -t TARGET | xxd -p`), and what each must read as.
struct LegacySample
{
    // Points to a string literal, so it stays valid for the whole run and nobody frees it; copying
    // a sample copies only the pointer. Compare it by content and not by address. The names don't
    // follow one pattern ("IBM 866" has a space, "CP949" has no hyphen), so code that looks a
    // converter up by this name, or matches it against a detected one, depends on the exact
    // spelling.
    const char *encoding;
    // The file's contents as raw bytes, without any mark of their encoding beyond the bytes
    // themselves. fromHex() takes two digits for each byte and skips characters that are not hex
    // digits without reporting an error, so a lost digit would quietly pair the remaining ones
    // differently and give other bytes. The pieces of a literal are joined before fromHex() sees
    // them; where a line is broken has no meaning, and the digits can be wrapped elsewhere as long
    // as their order stays the same.
    QByteArray bytes;
    // The expected result in UTF-16, with a plain line feed after each of its two lines, the last
    // one included. A comparison of QStrings goes by code unit: the emoji of the GB18030 sample
    // counts as two, and a letter with a separate accent differs from the same letter in one
    // piece. That matters most for Vietnamese, as Windows-1258 writes tone marks as characters of
    // their own, so an editor that normalizes this source could change what a test expects. Hebrew
    // and Arabic are stored in reading order, whatever way an editor shows them.
    QString text;
};

// Builds the list anew on each call and hands it over by value, so a test may change its copy
// without touching another's. Keep the vector in a variable, or loop over it directly, while using
// references to its samples: they end with it. The function is inline so that several test sources
// can include this header without defining it twice. The order of the entries groups related
// encodings and scripts, and an entry should be found by its name and not by its position.
inline std::vector<LegacySample> legacySamples()
{
    // Related encodings share a text where they can: the three Japanese samples read alike, as do
    // the four Russian ones and the two Czech ones, so only the bytes tell them apart. Where one
    // set extends another, the text has characters that the smaller set lacks: 們 for GBK against
    // GB2312, an emoji for GB18030, Cantonese characters for Big5-HKSCS, the syllables 똠 and 펲 for
    // CP949 against EUC-KR, and the Ukrainian і for KOI8-U against KOI8-R. Keep those when
    // editing, or the sample no longer needs the larger set. Values are given by position: name,
    // bytes, text.
    return {
        {"Shift-JIS",
            QByteArray::fromHex("8ce1947982cd944c82c582a082e9814296bc914f82cd82dc82be96b382a281420a"
                                "82c782b182c590b682ea82"
                                "bd82a982c682f182c68ca9939682aa82c282a982ca81420a"),
            QStringLiteral(
                "吾輩は猫である。名前はまだ無い。\nどこで生れたかとんと見当がつかぬ。\n")},
        {"EUC-JP",
            QByteArray::fromHex("b8e3c7daa4cfc7ada4c7a4a2a4eba1a3ccbec1b0a4cfa4dea4c0ccb5a4a4a1a30a"
                                "a4c9a4b3a4c7c0b8a4eca4"
                                "bfa4aba4c8a4f3a4c8b8abc5f6a4aca4c4a4aba4cca1a30a"),
            QStringLiteral(
                "吾輩は猫である。名前はまだ無い。\nどこで生れたかとんと見当がつかぬ。\n")},
        {"ISO-2022-JP",
            QByteArray::fromHex(
                "1b24423863475a244f472d24472422246b21234c3e4130244f245e24404c35242421231b28420a1b24"
                "422449"
                "243324474038246c243f242b244824732448382b4576242c2444242b244c21231b28420a"),
            QStringLiteral(
                "吾輩は猫である。名前はまだ無い。\nどこで生れたかとんと見当がつかぬ。\n")},
        {"GB2312",
            QByteArray::fromHex("bdf1ccecccecc6f8badcbac3a3acced2c3c7c8a5b9abd4b0c9a2b2bdb0c9a1a30a"
                                "b4baccecc0b4c1cba3acbb"
                                "a8b6bcbfaac1cba3acbaa2d7d3c3c7d4dab2ddb5d8c9cfcde6cba3a1a30a"),
            QStringLiteral(
                "今天天气很好，我们去公园散步吧。\n春天来了，花都开了，孩子们在草地上玩耍。\n")},
        {"GBK",
            QByteArray::fromHex("bdf1ccecccecc6f8badcbac3a3acced2c3c7c8a5b9abd4b0c9a2b2bdb0c9a1a30a"
                                "b4baccecc0b4c1cba3acbb"
                                "a8b6bcbfaac1cba3acbaa2d7d38283d4dab2ddb5d8c9cfcde6cba3a1a30a"),
            QStringLiteral(
                "今天天气很好，我们去公园散步吧。\n春天来了，花都开了，孩子們在草地上玩耍。\n")},
        {"GB18030",
            QByteArray::fromHex(
                "bdf1ccecccecc6f8badcbac3a3acced2c3c7c8a5b9abd4b0c9a2b2bdb0c9a1a30ab4baccecc0b4c1cb"
                "a3acbb"
                "a8b6bcbfaac1cba3acbaa2d7d3c3c7d4dab2ddb5d8c9cfcde6cba39439fc36a1a30a"),
            QStringLiteral(
                "今天天气很好，我们去公园散步吧。\n春天来了，花都开了，孩子们在草地上玩耍😀。\n")},
        {"Big5",
            QByteArray::fromHex("a4b5a4d1a4d1aef0abdca66ea141a7daadcca568a4bdb6e9b4b2a842a761a1430a"
                                "ac4ba4d1a8d3a446a141aa"
                                "e1b3a3b67da446a141abc4a46cadcca662aff3a661a457aab1ad41a1430a"),
            QStringLiteral(
                "今天天氣很好，我們去公園散步吧。\n春天來了，花都開了，孩子們在草地上玩耍。\n")},
        {"Big5-HKSCS",
            QByteArray::fromHex("a4b5a4d1a4d1aef0abdca66ea141a7daadcca568a4bdb6e9b4b2a842a761a1430a"
                                "adbbb4e4b8dca147ca5c92"
                                "5d9df6abd7adb99dcfa141abc4a46cadcca662aff3a661a457aab1ad41a1430a"),
            QStringLiteral(
                "今天天氣很好，我們去公園散步吧。\n香港話：佢哋喺度食嘢，孩子們在草地上玩耍。\n")},
        {"EUC-KR",
            QByteArray::fromHex("bfc0b4c3c0ba20b3afbebeb0a120c1a4b8bb20c1c1bdc0b4cfb4d92e20bfecb8ae"
                                "b4c220b0f8bff8bfa120bb"
                                "eac3a5c7cfb7af20b0a9b4cfb4d92e0ababdc0cc20bfc0b8e920b2c9c0cc20c7c7"
                                "b0ed20bec6c0ccb5e9c0ba"
                                "20c0dcb5f0b9e7bfa1bcad20b3f1b4cfb4d92e0a"),
            QStringLiteral("오늘은 날씨가 정말 좋습니다. 우리는 공원에 산책하러 갑니다.\n봄이 오면 "
                           "꽃이 피고 아이들은 잔디밭에서 놉니다.\n")},
        {"CP949",
            QByteArray::fromHex("bfc0b4c3c0ba20b3afbebeb0a120c1a4b8bb20c1c1bdc0b4cfb4d92e20bfecb8ae"
                                "b4c220b0f8bff8bfa120bb"
                                "eac3a5c7cfb7af20b0a9b4cfb4d92e0a8c63b9e6b0a2c7cfb4c220c0dcb5f0b9e7"
                                "bfa1bcad20bc84bdc3b8a6"
                                "20b8b6bdcab4cfb4d92e0a"),
            QStringLiteral("오늘은 날씨가 정말 좋습니다. 우리는 공원에 산책하러 "
                           "갑니다.\n똠방각하는 잔디밭에서 펲시를 마십니다.\n")},
        {"Windows-1251",
            QByteArray::fromHex("d1e5e3eee4edff20eff0e5eaf0e0f1ede0ff20efeee3eee4e02c20e820ecfb20e8"
                                "e4b8ec20e3f3ebfff2fc20"
                                "e220efe0f0ea2e0ac2e5f1edeee920f0e0f1eff3f1eae0fef2f1ff20f6e2e5f2fb"
                                "2c20e020e4e5f2e820e8e3"
                                "f0e0fef220ede020f2f0e0e2e52e0a"),
            QStringLiteral("Сегодня прекрасная погода, и мы идём гулять в парк.\nВесной "
                           "распускаются цветы, а дети играют на траве.\n")},
        {"KOI8-R",
            QByteArray::fromHex("f3c5c7cfc4ced120d0d2c5cbd2c1d3cec1d120d0cfc7cfc4c12c20c920cdd920c9"
                                "c4a3cd20c7d5ccd1d4d820"
                                "d720d0c1d2cb2e0af7c5d3cecfca20d2c1d3d0d5d3cbc1c0d4d3d120c3d7c5d4d9"
                                "2c20c120c4c5d4c920c9c7"
                                "d2c1c0d420cec120d4d2c1d7c52e0a"),
            QStringLiteral("Сегодня прекрасная погода, и мы идём гулять в парк.\nВесной "
                           "распускаются цветы, а дети играют на траве.\n")},
        {"KOI8-U",
            QByteArray::fromHex("f3d8cfc7cfc4cea620ded5c4cfd7c120d0cfc7cfc4c12c20a620cdc920cac4c5cd"
                                "cf20c7d5ccd1d4c920d720"
                                "d0c1d2cb2e0aeec1d7c5d3cea620d2cfdacbd7a6d4c1c0d4d820cbd7a6d4c92c20"
                                "c120c4a6d4c920c7d2c1c0"
                                "d4d8d3d120cec120d4d2c1d7a62e0a"),
            QStringLiteral("Сьогодні чудова погода, і ми йдемо гуляти в парк.\nНавесні розквітають "
                           "квіти, а діти граються на траві.\n")},
        {"IBM 866",
            QByteArray::fromHex("91a5a3aea4adef20afe0a5aae0a0e1ada0ef20afaea3aea4a02c20a820aceb20a8"
                                "a4f1ac20a3e3abefe2ec20"
                                "a220afa0e0aa2e0a82a5e1adaea920e0a0e1afe3e1aaa0eee2e1ef20e6a2a5e2eb"
                                "2c20a020a4a5e2a820a8a3"
                                "e0a0eee220ada020e2e0a0a2a52e0a"),
            QStringLiteral("Сегодня прекрасная погода, и мы идём гулять в парк.\nВесной "
                           "распускаются цветы, а дети играют на траве.\n")},
        {"ISO-8859-5",
            QByteArray::fromHex("c1d5d3ded4ddef20dfe0d5dae0d0e1ddd0ef20dfded3ded4d02c20d820dceb20d8"
                                "d4f1dc20d3e3dbefe2ec20"
                                "d220dfd0e0da2e0ab2d5e1ddded920e0d0e1dfe3e1dad0eee2e1ef20e6d2d5e2eb"
                                "2c20d020d4d5e2d820d8d3"
                                "e0d0eee220ddd020e2e0d0d2d52e0a"),
            QStringLiteral("Сегодня прекрасная погода, и мы идём гулять в парк.\nВесной "
                           "распускаются цветы, а дети играют на траве.\n")},
        {"ISO-8859-7",
            QByteArray::fromHex("d3deece5f1e120ef20eae1e9f1fcf220e5dfede1e920f5f0ddf1eff7eff220eae1"
                                "e920f0e7e3e1dfedeff5ec"
                                "e520e2fcebf4e120f3f4ef20f0dcf1eaef2e0ac1f5f4fc20f4ef20e1f1f7e5dfef"
                                "20e1f0efe8e7eae5fdf4e7"
                                "eae520ece520ddede1ed20f0e1ebe9fc20e5f0e5eee5f1e3e1f3f4de2e0a"),
            QStringLiteral("Σήμερα ο καιρός είναι υπέροχος και πηγαίνουμε βόλτα στο πάρκο.\nΑυτό "
                           "το αρχείο αποθηκεύτηκε με έναν παλιό επεξεργαστή.\n")},
        {"Windows-1255",
            QByteArray::fromHex("e4e9e5ed20eee6e220e4e0e5e5e9f820f0f4ece020e5e0f0e7f0e520e4e5ecebe9"
                                "ed20ece8e9e9ec20e1f4e0"
                                "f8f72e0ae4f7e5e1f520e4e6e420f0f9eef820e1f2e5f8ea20e9f9ef2c20e5e9f9"
                                "20e1e520ebeee420eef9f4"
                                "e8e9ed20e1f2e1f8e9fa2e0a"),
            QStringLiteral("היום מזג האוויר נפלא ואנחנו הולכים לטייל בפארק.\nהקובץ הזה נשמר בעורך "
                           "ישן, ויש בו כמה משפטים בעברית.\n")},
        {"Windows-1256",
            QByteArray::fromHex("c7e1d8ded320cce3ede120cccfc720c7e1ede6e320e6e4cde420d0c7e5c8e6e420"
                                "c5e1ec20c7e1cdcfeddec9"
                                "20e1e1cae4d2e52e0acae320cdddd920e5d0c720c7e1e3e1dd20c8e6c7d3d8c920"
                                "e3cdd1d120decfede320e6"
                                "ddede520c8dad620c7e1cce3e120c7e1dad1c8edc92e0a"),
            QStringLiteral("الطقس جميل جدا اليوم ونحن ذاهبون إلى الحديقة للتنزه.\nتم حفظ هذا الملف "
                           "بواسطة محرر قديم وفيه بعض الجمل العربية.\n")},
        {"Windows-1250",
            QByteArray::fromHex("446e6573206a65206b72e1736ee920706fe86173ed2c20612074616b206a64656d"
                                "65206e612070726f6368e1"
                                "7a6b7520646f207061726b752e0a50f8ed6c699a209e6c759d6f75e86bfd206bf9"
                                "f220fa70ec6c20efe16265"
                                "6c736be920f364793b2074656e746f20736f75626f7220756c6f9e696c20737461"
                                "72fd20656469746f722e0a"),
            QStringLiteral("Dnes je krásné počasí, a tak jdeme na procházku do parku.\nPříliš "
                           "žluťoučký kůň úpěl ďábelské ódy; tento soubor uložil starý editor.\n")},
        {"ISO-8859-2",
            QByteArray::fromHex("446e6573206a65206b72e1736ee920706fe86173ed2c20612074616b206a64656d"
                                "65206e612070726f6368e1"
                                "7a6b7520646f207061726b752e0a50f8ed6c69b920be6c75bb6f75e86bfd206bf9"
                                "f220fa70ec6c20efe16265"
                                "6c736be920f364793b2074656e746f20736f75626f7220756c6fbe696c20737461"
                                "72fd20656469746f722e0a"),
            QStringLiteral("Dnes je krásné počasí, a tak jdeme na procházku do parku.\nPříliš "
                           "žluťoučký kůň úpěl ďábelské ódy; tento soubor uložil starý editor.\n")},
        {"ISO-8859-9",
            QByteArray::fromHex(
                "427567fc6e206861766120e76f6b2067fc7a656c2c207061726b74612079fc72fc79fcfe6520e7fd6b"
                "fd796f"
                "72757a2e0a427520646f7379612065736b69206269722064fc7a656e6c6579696369796c65206b6179"
                "646564"
                "696c64693b2069e7696e6465206269726b61e72054fc726be7652063fc6d6c65207661722e0a"),
            QStringLiteral("Bugün hava çok güzel, parkta yürüyüşe çıkıyoruz.\nBu dosya eski bir "
                           "düzenleyiciyle kaydedildi; içinde birkaç Türkçe cümle var.\n")},
        {"ISO-8859-11",
            QByteArray::fromHex("c7d1b9b9d5e9cdd2a1d2c8b4d5c1d2a120bec7a1e0c3d2a8d0e4bbe0b4d4b9e0c5"
                                "e8b9b7d5e8cac7b9cad2b8"
                                "d2c3b3d00ae4bfc5ecb9d5e9b6d9a1bad1b9b7d6a1b4e9c7c2e2bbc3e1a1c3c1e1"
                                "a1e9e4a2a2e9cda4c7d2c1"
                                "c3d8e8b9e0a1e8d20a"),
            QStringLiteral(
                "วันนี้อากาศดีมาก พวกเราจะไปเดินเล่นที่สวนสาธารณะ\nไฟล์นี้ถูกบันทึกด้วยโปรแกรมแก้ไขข้อความรุ่นเก่า\n")},
        {"Windows-1258",
            QByteArray::fromHex("48f46d206e6179207472f5cc692072e2ec7420f065f2702c206368fa6e672074f4"
                                "6920f069206461f26f2074"
                                "726f6e672063f46e67207669ea6e2e0a54eaf270206ee07920f0fdf5f263206cfd"
                                "752062e3cc6e67206df4f2"
                                "7420747269cc6e6820736f61f26e20746861d26f206375de2e0a"),
            QStringLiteral("Hôm nay trời rất đẹp, chúng tôi đi dạo trong công viên.\nTệp này được "
                           "lưu bằng một trình soạn thảo cũ.\n")},
    };
}
