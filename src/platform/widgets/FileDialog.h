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
        // The folder it opens in: that of the file last chosen, at first FirstFolder().
        QString folder;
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

    QString m_folder;
};

// The folder the first dialog opens in: the current one where the user may make files in it (a
// copy of the program in a folder of the user's, which start-up makes current); otherwise, as for
// a program installed in a system folder, the user's documents folder, or the home folder where
// there is none.
QString FirstFolder();

// Turns "Text Files (*.txt)|*.txt|All Files (*.*)|*.*" into Qt's name filters, labels as given.
// The dialog lists every name under "*.*", as on Windows, names without a dot included.
QStringList nameFiltersFrom(const QString &filter);

// The file a name typed in the dialog stands for, as the Windows dialog takes it: a name that
// names an existing file stands for that file; the default extension is added only to a name
// without one. Where the file system tells upper from lower case (`namesTellCase`), the
// extension is spelt as in the filter's pattern for it ("*.txt" makes "TXT" ".txt"), so the
// file shows under that filter.
QString typedFileName(
    const QString &path, const QString &defaultExt, const QString &filter, bool namesTellCase);

// Whether the file system that holds `folder` tells upper from lower case in names.
bool namesTellCase(const QString &folder);
