#include "platform/text/TextBox.h"
#include "platform/widgets/MessageBox.h"
#include "search/Search.h"

#include <QTest>

namespace {

TextBox *searchedText = nullptr;

TextBox *theSearchedText()
{
    return searchedText;
}

} // namespace

// Matching without regard to case, letter by letter: the search reads ASCII eight characters at
// a time where it can and one at a time elsewhere, and each way must know every letter.
class tst_CaseRule : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void everyLetterMatchesItsOtherCase_data();
    void everyLetterMatchesItsOtherCase();

private:
    TextBox *m_text = nullptr;
    int m_messages = 0;
};

void tst_CaseRule::init()
{
    m_messages = 0;
    MessageBoxes::setHandler([this](const MessageBoxes::Request &) {
        ++m_messages;
        return int(MessageBoxes::Ok);
    });
    m_text = new TextBox;
    searchedText = m_text;
    Search::SetActiveText(theSearchedText);
    Search::ResetSearchState();
}

void tst_CaseRule::cleanup()
{
    Search::SetActiveText(nullptr);
    searchedText = nullptr;
    delete m_text;
    MessageBoxes::setHandler({});
}

void tst_CaseRule::everyLetterMatchesItsOtherCase_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sought");
    QTest::addColumn<int>("at");
    for (char16_t lower = u'a'; lower <= u'z'; ++lower) {
        const QChar small(lower);
        const QChar capital(char16_t(lower - u'a' + u'A'));
        // A run of eight ASCII characters and more, then a letter beside a character beyond ASCII,
        // which no eight-character run around it can take.
        const QString run = QStringLiteral("--------") + small + QStringLiteral("--------");
        const QString alone = QStringLiteral("\u00e9") + small;
        const QString aloneCapital = QStringLiteral("\u00e9") + capital;
        QTest::addRow("%c in a run", char(lower)) << run << QString(capital) << 8;
        QTest::addRow("%c alone", char(lower)) << alone << QString(capital) << 1;
        QTest::addRow("%c sought in capitals alone", char(lower))
            << aloneCapital << QString(small) << 1;
    }
}

void tst_CaseRule::everyLetterMatchesItsOtherCase()
{
    QFETCH(QString, text);
    QFETCH(QString, sought);
    QFETCH(int, at);
    m_text->setText(text);
    m_text->setSelStart(0);
    Search::SearchText = sought;
    Search::SearchMatchCase = 0;
    Search::SearchFromCaret = true;
    Search::RunSearch();
    QCOMPARE(m_messages, 0);
    QCOMPARE(m_text->SelStart(), at);
    QCOMPARE(m_text->SelLength(), 1);
}

QTEST_MAIN(tst_CaseRule)
#include "tst_caserule.moc"
