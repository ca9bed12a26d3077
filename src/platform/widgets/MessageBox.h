#pragma once

#include <QString>

#include <functional>

// Message boxes in the form the program's windows ask for them: a prompt, a buttons code and a
// title, answered with a code. The handler can be replaced, so tests can answer and record.
namespace MessageBoxes {

enum Buttons {
    OkOnly = 0,
    OkExclamation = 48,
    OkCancelExclamation = 49,
    YesNoCancelExclamation = 51,
    YesNoExclamation = 52,
};
enum Answer { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

// The title shown by message boxes that name none of their own.
inline const QString ApplicationTitle = QStringLiteral("MDI");

struct Request
{
    QString prompt;
    int buttons = OkOnly;
    QString title;
    // The answer Enter gives; 0 for the buttons' own safe default (No, or Cancel).
    int defaultAnswer = 0;
};

using Handler = std::function<int(const Request &)>;

// Installs a replacement handler; an empty handler restores the real message box.
void setHandler(Handler handler);

} // namespace MessageBoxes

// Shows a message box and returns the answer code. An empty title shows the application title.
int MessageBox(const QString &prompt, int buttons = MessageBoxes::OkOnly,
    const QString &title = QString(), int defaultAnswer = 0);
