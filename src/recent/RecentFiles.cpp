#include "recent/RecentFiles.h"

#include "app/DocumentTable.h"
#include "app/frmMDI.h"
#include "documents/DocumentFiles.h"
#include "documents/frmNotePad.h"
#include "platform/Menus.h"
#include "platform/MessageBox.h"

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

using Entries = std::array<QAction *, EntryCount + 1>;

// Shows `path` as entry `position` (from 0) of a window's recent-file items.
void showEntry(const Entries &items, int position, const QString &path)
{
    items[0]->setVisible(true);
    QAction *item = items[position + 1];
    item->setText(Menus::literalCaption(path));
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
    return QStringLiteral("The list of recent files can't be saved in ") + location
        + QStringLiteral(".");
}

} // namespace

SettingsStore::Status RecentFiles::PushRecentFile(const QString &path)
{
    for (int i = EntryCount - 1; i >= 1; --i) {
        const QString value = storedEntry(i);
        if (value.isEmpty())
            continue;
        const SettingsStore::Status status
            = SettingsStore::Save(Application, Section, entryKey(i + 1), value);
        if (status != SettingsStore::Status::Ok)
            return status;
    }
    return SettingsStore::Save(Application, Section, entryKey(1), path);
}

void RecentFiles::RefreshRecentMenus()
{
    frmMDI *frame = frmMDI::instance();
    if (!frame || storedEntry(1).isEmpty())
        return;
    const SettingsStore::Pairs pairs = SettingsStore::GetAll(Application, Section);
    // Only four entries have items; keys that some other writer added are left out.
    const int shown = std::min(int(pairs.size()), EntryCount);
    for (int k = 0; k < shown; ++k) {
        const QString &path = pairs.at(k).second;
        showEntry(frame->mnuRecentFile, k, path);
        for (int slot = 1; slot <= DocumentTableBound(); ++slot) {
            if (!DocStates[slot].Closed && DocWindows[slot])
                showEntry(DocWindows[slot]->mnuRecentFile, k, path);
        }
    }
}

bool RecentFiles::IsRecentFile(const QString &path)
{
    const frmMDI *frame = frmMDI::instance();
    if (!frame)
        return false;
    for (int i = 1; i <= EntryCount; ++i) {
        if (entryCaption(frame->mnuRecentFile[i]) == path)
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

void RecentFiles::OpenRecentFile(const QString &path)
{
    DocumentFiles::LoadDocument(path);
    RefreshRecentMenus();
}

void RecentFiles::AddMenuItems(QMenu *menu, MenuItems &items)
{
    items[0] = Menus::addItem(menu, QStringLiteral("-"));
    for (int i = 1; i <= 4; ++i) {
        QAction *item = Menus::addItem(menu, QStringLiteral("RecentFile%1").arg(i));
        QObject::connect(
            item, &QAction::triggered, menu, [item] { OpenRecentFile(item->data().toString()); });
        items[i] = item;
    }
    for (QAction *item : items)
        item->setVisible(false);
}
