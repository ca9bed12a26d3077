#include "platform/widgets/FileDialog.h"

#include "platform/desktop/DesktopRecent.h"
#include "platform/qt/QtInternals.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace {

// How long a name is as the file system counts it: bytes of the system's encoding, UTF-16 units
// on Windows.
qsizetype nameLength(const QString &name)
{
#ifdef Q_OS_WIN
    return name.size();
#else
    return QFile::encodeName(name).size();
#endif
}

// The longest name a file in `folder` can have, or 0 where the system does not say.
qsizetype longestName(const QString &folder)
{
#ifdef Q_OS_WIN
    Q_UNUSED(folder);
    return 255;
#else
    const long longest = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    return longest > 0 ? longest : 0;
#endif
}

// The system's dialog takes "*.*" as it is written, so a name without a dot (README, Makefile)
// would not show under "All Files (*.*)". It is given "*" instead; it shows a filter's label
// without the patterns, so the label reads the same.
QStringList everyNameForTheSystemDialog(QStringList filters)
{
    for (QString &filter : filters) {
        const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
        if (open < 0 || !filter.endsWith(QLatin1Char(')')))
            continue;
        QStringList patterns = filter.mid(open + 1).chopped(1).split(QLatin1Char(' '));
        for (QString &pattern : patterns) {
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
        }
        filter = filter.left(open + 1) + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters;
}

FileDialog::Handler &installedHandler()
{
    static FileDialog::Handler handler;
    return handler;
}

// Qt's dialog adds its default suffix to every name without a dot, also to one that names an
// existing file, and in the case given; this one takes typed names as typedFileName() says.
class NamingDialog : public QFileDialog
{
public:
    NamingDialog(QWidget *parent, const FileDialog::Request &request)
        : QFileDialog(parent)
        , m_request(request)
    { }

    // Whether Qt shows its own dialog rather than the system's (it makes its controls only then).
    bool showsQtDialog() const { return QtInternals::fileNameEdit(this); }

    // The name the dialog itself returned, before the default extension was added to it.
    QString returned() const
    {
        const QStringList files = selectedFiles();
        return files.isEmpty() ? QString() : files.constFirst();
    }

    QString chosen() const
    {
        if (!m_chosen.isEmpty())
            return m_chosen;
        const QStringList files = selectedFiles();
        return files.isEmpty() ? QString() : named(files.constFirst());
    }

    void accept() override
    {
        const QStringList files = selectedFiles();
        const QString file = files.size() == 1 ? named(files.constFirst()) : QString();
        // Qt's own checks see the name as typed; where it stands for another file, that file is
        // checked here.
        if (file.isEmpty() || file == files.constFirst()) {
            QFileDialog::accept();
            return;
        }
        const bool open = acceptMode() == QFileDialog::AcceptOpen;
        if (open && !QFileInfo(file).isFile()) {
            QFileDialog::accept();
            return;
        }
        if (!open && QFileInfo::exists(file) && !confirmReplace(file))
            return;
        m_chosen = file;
        QDialog::accept();
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        QFileDialog::showEvent(event);
        listEveryNameUnderAllFiles();
        tellWhyANameIsRefused();
    }

private:
    // "*.*" matches every name in the Windows dialog, but Qt's own file list, on Windows too,
    // would leave out names without a dot (README, Makefile). The filter keeps its label; under it
    // the list shows every name. (The system's dialog has no such list.)
    void listEveryNameUnderAllFiles()
    {
        QFileSystemModel *model = QtInternals::fileSystemModel(this);
        QComboBox *types = QtInternals::fileTypeCombo(this);
        if (!model || !types || m_listsEveryName)
            return;
        m_listsEveryName = true;
        const auto apply = [this, model] {
            if (selectedNameFilter().endsWith(QLatin1String("(*.*)")))
                model->setNameFilters({QStringLiteral("*")});
        };
        // Queued: Qt applies the chosen filter's own patterns after the index has changed.
        connect(types, &QComboBox::currentIndexChanged, this, apply, Qt::QueuedConnection);
        apply();
    }

    // Qt's dialog greys out Save for a name longer than the file system takes, without a word:
    // a line below the controls says why.
    void tellWhyANameIsRefused()
    {
        QLineEdit *edit = QtInternals::fileNameEdit(this);
        QGridLayout *grid = QtInternals::fileDialogGrid(this);
        if (!edit || !grid || m_nameProblem)
            return;
        m_nameProblem = new QLabel(this);
        m_nameProblem->setObjectName(QStringLiteral("nameProblem"));
        m_nameProblem->setWordWrap(true);
        m_nameProblem->hide();
        grid->addWidget(m_nameProblem, grid->rowCount(), 0, 1, grid->columnCount());
        const auto check = [this, edit] {
            const QString name = QFileInfo(edit->text()).fileName();
            const qsizetype length = nameLength(name);
            const qsizetype longest = longestName(directory().absolutePath());
            m_nameProblem->setVisible(longest > 0 && length > longest);
            m_nameProblem->setText(
                tr("This name is %1 bytes long; a file name here can be at most %2 bytes long.")
                    .arg(length)
                    .arg(longest));
        };
        connect(edit, &QLineEdit::textChanged, this, check);
        connect(this, &QFileDialog::directoryEntered, this, check);
        check();
    }

    QString named(const QString &path) const
    {
        if (QFileInfo(path).isDir())
            return path;
        return typedFileName(path, m_request.defaultExt, m_request.filter,
            namesTellCase(QFileInfo(path).absolutePath()));
    }

    bool confirmReplace(const QString &file)
    {
        const QString prompt = tr("%1 already exists.\nDo you want to replace it?")
                                   .arg(QDir::toNativeSeparators(file));
        return QMessageBox::warning(
                   this, windowTitle(), prompt, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes;
    }

    FileDialog::Request m_request;
    QString m_chosen;
    bool m_listsEveryName = false;
    QLabel *m_nameProblem = nullptr;
};

// Qt's dialog writes its history, last folder and view to the user's "QtProject" settings as it
// is destroyed (HKEY_CURRENT_USER\Software\QtProject\OrganizationDefaults on Windows,
// QtProject.conf in the settings folder elsewhere), which no choice of the user's asked for. What
// it adds is taken out again; settings that were there before, another program's, stay.
class QtDialogSettingsKeeper
{
public:
    QtDialogSettingsKeeper()
        : m_hadStore(storeExists())
        , m_hadGroup(QtSettings().childGroups().contains(Group))
    { }
    ~QtDialogSettingsKeeper()
    {
        if (m_hadGroup)
            return;
        QSettings settings(QSettings::UserScope, Organization);
        settings.remove(Group);
        if (m_hadStore || !settings.allKeys().isEmpty())
            return;
        settings.clear();
        settings.sync();
        removeStore(settings);
    }

private:
    static inline const QString Organization = QStringLiteral("QtProject");
    static inline const QString Group = QStringLiteral("FileDialog");

    static QSettings QtSettings() { return {QSettings::UserScope, Organization}; }
    static bool storeExists()
    {
#ifdef Q_OS_WIN
        return QSettings(QStringLiteral("HKEY_CURRENT_USER\\Software"), QSettings::NativeFormat)
            .childGroups()
            .contains(Organization);
#else
        return QFileInfo::exists(QtSettings().fileName());
#endif
    }
    static void removeStore(const QSettings &settings)
    {
#ifdef Q_OS_WIN
        Q_UNUSED(settings);
        QSettings(QStringLiteral("HKEY_CURRENT_USER\\Software"), QSettings::NativeFormat)
            .remove(Organization);
#else
        QFile::remove(settings.fileName());
#endif
    }

    bool m_hadStore;
    bool m_hadGroup;
};

std::optional<QString> showRealDialog(const FileDialog::Request &request)
{
    const QtDialogSettingsKeeper keeper;
    NamingDialog dialog(QApplication::activeWindow(), request);
    const bool systemDialog = !dialog.showsQtDialog();
    const QStringList filters = nameFiltersFrom(request.filter);
    dialog.setNameFilters(systemDialog ? everyNameForTheSystemDialog(filters) : filters);
    const bool open = request.kind == FileDialog::Kind::Open;
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setWindowTitle(open ? QObject::tr("Open") : QObject::tr("Save As"));
    dialog.setDirectory(request.folder);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.chosen().isEmpty())
        return std::nullopt;
    // The system's dialog put the name it returned into the desktop's recent list; the file
    // written has the default extension added.
    if (systemDialog && !open && dialog.returned() != dialog.chosen())
        DesktopRecent::ForgetUnlessAFile(dialog.returned());
    return QDir::toNativeSeparators(dialog.chosen());
}

#if !defined(Q_OS_WIN) && !defined(Q_OS_MACOS)
QString swappedCase(const QString &text)
{
    QString swapped = text;
    for (QChar &c : swapped)
        c = c.isUpper() ? c.toLower() : c.toUpper();
    return swapped;
}
#endif

} // namespace

void FileDialog::setHandler(Handler handler)
{
    installedHandler() = std::move(handler);
}

bool FileDialog::ShowOpen()
{
    return show(Kind::Open);
}

bool FileDialog::ShowSave()
{
    return show(Kind::Save);
}

bool FileDialog::show(Kind kind)
{
    // Like the Windows dialog, which makes the chosen file's folder the current one, the next
    // dialog opens where the last one left off.
    if (m_folder.isEmpty())
        m_folder = FirstFolder();
    const Request request {kind, Filter, DefaultExt, FileName, m_folder};
    const auto &handler = installedHandler();
    const std::optional<QString> chosen = handler ? handler(request) : showRealDialog(request);
    if (!chosen)
        return false;
    FileName = *chosen;
    m_folder = QFileInfo(FileName).absolutePath();
    return true;
}

QString FirstFolder()
{
    // Trying is the one test that holds everywhere: permission bits don't tell the superuser's
    // rights, nor Windows' access lists.
    const QString current = QDir::currentPath();
    QTemporaryFile probe(QDir(current).filePath(QStringLiteral("pelwick-XXXXXX")));
    if (probe.open())
        return current;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

QStringList nameFiltersFrom(const QString &filter)
{
    // The filter alternates descriptions and patterns; Qt shows the description, which already
    // names the patterns, and needs them in parentheses, as they are here.
    QStringList filters;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << parts.at(i).section(QLatin1Char('('), 0, 0).trimmed() + QLatin1String(" (")
                + patterns + QLatin1Char(')');
    }
    return filters;
}

QString typedFileName(
    const QString &path, const QString &defaultExt, const QString &filter, bool namesTellCase)
{
    const QFileInfo file(path);
    if (file.exists() || defaultExt.isEmpty() || file.fileName().contains(QLatin1Char('.')))
        return path;
    QString extension = defaultExt;
    if (namesTellCase) {
        const QStringList parts = filter.split(QLatin1Char('|'));
        for (qsizetype i = 1; i < parts.size(); i += 2) {
            const QStringList patterns = parts.at(i).split(QLatin1Char(';'));
            for (const QString &pattern : patterns) {
                if (pattern.compare(QLatin1String("*.") + defaultExt, Qt::CaseInsensitive) == 0) {
                    extension = pattern.mid(2);
                    break;
                }
            }
        }
    }
    return path + QLatin1Char('.') + extension;
}

bool namesTellCase(const QString &folder)
{
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    Q_UNUSED(folder);
    return false;
#else
    // The folder's name, or the nearest parent's that has letters, with upper and lower case
    // swapped: where that names a folder too, case makes no difference here. (Two folders whose
    // names differ only in case are too rare to tell apart here.)
    QFileInfo entry(folder);
    while (!entry.fileName().isEmpty()) {
        const QString name = entry.fileName();
        const QString swapped = swappedCase(name);
        if (swapped != name)
            return !QFileInfo::exists(entry.dir().filePath(swapped));
        entry = QFileInfo(entry.absolutePath());
    }
    return true;
#endif
}
