/*
 * Reads and writes the system clipboard as plain text through QGuiApplication's shared QClipboard.
 */
#include "platform/text/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

QString Clipboard::GetText()
{
    return QGuiApplication::clipboard()->text();
}

void Clipboard::SetText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}
