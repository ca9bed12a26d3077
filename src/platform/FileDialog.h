#pragma once

#include <QString>

#include <functional>
#include <optional>

// The common file dialog as the program's windows use it: a filter in the form
// "Text Files (*.txt)|*.txt|All Files (*.*)|*.*", a default extension and a file name that goes
// in and comes out. Showing it reports a cancel distinctly. The handler can be replaced so tests
// can script the answers.
class FileDialog
{
public:
    enum class Kind { Open, Save };

    struct Request
    {
        Kind kind = Kind::Open;
        QString filter;
        QString defaultExt;
        QString fileName;
    };

    // Returns the chosen file name, or nothing when the user cancelled.
    using Handler = std::function<std::optional<QString>(const Request &)>;
    static void setHandler(Handler handler);

    QString Filter;
    QString DefaultExt;
    QString FileName;

    // Both return false when the user cancelled; FileName then keeps its value.
    bool ShowOpen();
    bool ShowSave();

private:
    bool show(Kind kind);
};

// Turns "Text Files (*.txt)|*.txt|All Files (*.*)|*.*" into Qt's name filters.
QStringList nameFiltersFrom(const QString &filter);
