#pragma once

#include <QString>

// The clipboard, plain text only.
namespace Clipboard {

QString GetText();
void SetText(const QString &text);

} // namespace Clipboard
