#include "platform/widgets/MessageBox.h"

#include "platform/widgets/CentredMessageBox.h"

#include <QMessageBox>

namespace {

MessageBoxes::Handler &installedHandler()
{
    static MessageBoxes::Handler handler;
    return handler;
}

int showRealMessageBox(const MessageBoxes::Request &request)
{
    CentredMessageBox box;
    box.setWindowTitle(request.title);
    // Prompts carry the user's texts, which must show as typed, never as guessed rich text.
    box.setTextFormat(Qt::PlainText);
    box.setText(request.prompt);
    switch (request.buttons) {
    case MessageBoxes::YesNoCancelExclamation:
        box.setIcon(QMessageBox::Warning);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
        break;
    case MessageBoxes::YesNoExclamation:
        // These ask before something is overwritten or replaced: No is the safe default.
        box.setIcon(QMessageBox::Warning);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::No);
        break;
    case MessageBoxes::OkExclamation:
        box.setIcon(QMessageBox::Warning);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MessageBoxes::OkCancelExclamation:
        // These ask before something changes that the user did not choose: Cancel is the safe
        // default.
        box.setIcon(QMessageBox::Warning);
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Cancel);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    if (request.defaultAnswer == MessageBoxes::Yes)
        box.setDefaultButton(QMessageBox::Yes);
    switch (box.exec()) {
    case QMessageBox::Ok:
        return MessageBoxes::Ok;
    case QMessageBox::Yes:
        return MessageBoxes::Yes;
    case QMessageBox::No:
        return MessageBoxes::No;
    case QMessageBox::Cancel:
        return MessageBoxes::Cancel;
    default:
        // Closing a box with Cancel through its title bar means Cancel, a Yes/No box No.
        if (request.buttons == MessageBoxes::YesNoCancelExclamation
            || request.buttons == MessageBoxes::OkCancelExclamation)
            return MessageBoxes::Cancel;
        return request.buttons == MessageBoxes::YesNoExclamation ? MessageBoxes::No
                                                                 : MessageBoxes::Ok;
    }
}

} // namespace

void MessageBoxes::setHandler(Handler handler)
{
    installedHandler() = std::move(handler);
}

int MessageBox(const QString &prompt, int buttons, const QString &title, int defaultAnswer)
{
    const MessageBoxes::Request request {
        prompt, buttons, title.isEmpty() ? MessageBoxes::ApplicationTitle : title, defaultAnswer};
    const auto &handler = installedHandler();
    return handler ? handler(request) : showRealMessageBox(request);
}
