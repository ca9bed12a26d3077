#pragma once

#include "app/frmMDI.h"

#include <QApplication>
#include <QString>
#include <QWidget>

// What several benchmarks share: the texts they time, and the program ended and started afresh.

// `size` characters of 80-character lines of filler words, with "targt" `occurrences` times
// spread evenly, each at the same place of its line.
inline QString targetLines(qsizetype size, int occurrences)
{
    const QString row
        = QStringLiteral("lorem ipsum dolor sit amet consectetur adipiscing elit sed do "
                         "eiusmod tempor\n");
    QString text;
    text.reserve(size + row.size());
    while (text.size() < size)
        text += row;
    text.truncate(size);
    const qsizetype step = size / occurrences;
    for (qsizetype i = 0; i < occurrences; ++i) {
        // Each replaces a word of the same length at the start of a line.
        const qsizetype line = (i * step / row.size()) * row.size();
        text.replace(line + 6, 5, QStringLiteral("targt"));
    }
    return text;
}

inline void endProgram()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows)
        window->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

inline void startProgram()
{
    endProgram();
    StartProgram();
    QCoreApplication::processEvents();
}
