#include "recent/RecentFiles.h"

#include "platform/widgets/Menus.h"
#include "platform/widgets/MessageBox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QPointer>
#include <QScreen>

#include <algorithm>
#include <array>

namespace {

const QString Application = QStringLiteral("Pelwick");
const QString Section = QStringLiteral("Recent Files");
constexpr int EntryCount = 4;

QString entryKey(int number)
{
    return QStringLiteral("RecentFile%1").arg(number);
}

QString storedEntry(int number)
{
    return SettingsStore::Get(Application, Section, entryKey(number));
}

// A window's recent-file items, which go with their menu.
using Entries = std::array<QPointer<QAction>, EntryCount + 1>;

// The frame's items, and those of every document window that is open.
Entries frameEntries;
QList<Entries> documentEntries;

Entries tracked(const RecentFiles::MenuItems &items)
{
    Entries entries;
    std::copy(items.cbegin(), items.cend(), entries.begin());
    return entries;
}

// A path as an entry shows it: whole, unless it would stretch the menu across the screen; then
// its beginning and its end, with its middle elided.
QString entryText(const QString &path)
{
    const QFontMetrics metrics(QApplication::font("QMenu"));
    int widest = metrics.averageCharWidth() * 100;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        widest = qMin(widest, screen->availableGeometry().width() / 2);
    return metrics.elidedText(path, Qt::ElideMiddle, widest);
}

// Shows `path` as entry `position` (from 0) of a window's recent-file items.
void showEntry(const Entries &items, int position, const QString &path)
{
    items[0]->setVisible(true);
    QAction *item = items[position + 1];
    item->setText(Menus::literalCaption(entryText(path)));
    // The whole path, however the entry shows it, in its tooltip.
    item->setToolTip(path);
    item->setData(path);
    item->setVisible(true);
}

// The path an entry shows: the stored one, or the design caption of an entry never filled.
QString entryCaption(const QAction *item)
{
    return item->data().isValid() ? item->data().toString() : item->text();
}

QString storeProblem(SettingsStore::Status status)
{
    const QString location = SettingsStore::Location(Application);
    if (status == SettingsStore::Status::Unreadable)
        return QStringLiteral("The list of recent files in ") + location
            + QStringLiteral(" can't be read, so it was left as it is.");
    // The system's reason on a line of its own, where one shows.
    const QString reason = SettingsStore::WriteProblem(Application);
    return QStringLiteral("The list of recent files can't be saved in ") + location
        + QStringLiteral(".") + (reason.isEmpty() ? QString() : QLatin1Char('\n') + reason);
}

} // namespace

SettingsStore::Status RecentFiles::PushRecentFile(const QString &path)
{
    // One write for the whole shift, so a failure can't leave the list half moved.
    SettingsStore::Pairs shifted;
    for (int i = EntryCount - 1; i >= 1; --i) {
        const QString value = storedEntry(i);
        if (!value.isEmpty())
            shifted.append({entryKey(i + 1), value});
    }
    shifted.append({entryKey(1), path});
    return SettingsStore::Save(Application, Section, shifted);
}

void RecentFiles::RefreshRecentMenus()
{
    if (!frameEntries[0] || storedEntry(1).isEmpty())
        return;
    documentEntries.removeIf([](const Entries &items) { return !items[0]; });
    const SettingsStore::Pairs pairs = SettingsStore::GetAll(Application, Section);
    // Only four entries have items; keys that some other writer added are left out.
    const int shown = std::min(int(pairs.size()), EntryCount);
    for (int k = 0; k < shown; ++k) {
        const QString &path = pairs.at(k).second;
        showEntry(frameEntries, k, path);
        for (const Entries &items : std::as_const(documentEntries))
            showEntry(items, k, path);
    }
}

bool RecentFiles::IsRecentFile(const QString &path)
{
    if (!frameEntries[0])
        return false;
    for (int i = 1; i <= EntryCount; ++i) {
        if (entryCaption(frameEntries[i]) == path)
            return true;
    }
    return false;
}

void RecentFiles::RecordRecentFile(const QString &path)
{
    if (!IsRecentFile(path)) {
        const SettingsStore::Status status = PushRecentFile(path);
        if (status != SettingsStore::Status::Ok)
            MessageBox(storeProblem(status), MessageBoxes::OkExclamation);
    }
    RefreshRecentMenus();
}

void RecentFiles::AddMenuItems(QMenu *menu, MenuItems &items, Owner owner)
{
    // Only items given a tooltip of their own show one: here the entries' whole paths.
    menu->setToolTipsVisible(true);
    items[0] = Menus::addItem(menu, QStringLiteral("-"));
    for (int i = 1; i <= EntryCount; ++i)
        items[i] = Menus::addItem(menu, QStringLiteral("RecentFile%1").arg(i));
    for (QAction *item : items)
        item->setVisible(false);
    if (owner == Owner::Frame)
        frameEntries = tracked(items);
    else
        documentEntries.append(tracked(items));
}

void RecentFiles::ForgetMenuItems(const MenuItems &items)
{
    documentEntries.removeIf([&items](const Entries &entries) { return entries[0] == items[0]; });
}
