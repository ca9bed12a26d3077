#pragma once

#include "platform/text/TextBox.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

// Marks every occurrence of the last search's text in the part of a text box on the screen, with
// or without case as the search finds them, so the user sees where Find Next goes. Only the lines
// shown are looked through, again after each scroll, edit, change of layout or new search, so
// the marks cost the same in a text of any size.
class MatchHighlights : public QObject
{
    Q_OBJECT

public:
    // Marks `box`'s matches for as long as the box lives.
    explicit MatchHighlights(TextBox *box);
    ~MatchHighlights() override;

    // While the Find dialog finds as the user types, the text typed is marked instead of the last
    // search's; nothing for the last search's again.
    static void SetPreview(const std::optional<QString> &text);
    // Looks again in every text box: the search text or its case has changed.
    static void Refresh();

    // The matches marked now, as text positions.
    QList<TextBox::Range> marked() const { return m_marked; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void later();
    void mark();

    TextBox *m_box;
    QTimer m_later;
    QList<TextBox::Range> m_marked;
};
