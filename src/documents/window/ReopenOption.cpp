/*
 * Stores a yes/no choice as the text "1" or "0" and ties it to a checkable menu item, which reads
 * the store again rather than keeping a state of its own, so several menus can show the same
 * setting.
 */
#include "documents/window/ReopenOption.h"

#include "platform/files/SettingsStore.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/MessageBox.h"

namespace {

const QString Application = QStringLiteral("Pelwick");
const QString Section = QStringLiteral("Session");
const QString Key = QStringLiteral("ReopenDocuments");

} // namespace

bool ReopenOption::IsOn()
{
    // Anything other than "1" counts as off.
    return SettingsStore::Get(Application, Section, Key) == QLatin1String("1");
}

void ReopenOption::SetOn(bool on)
{
    if (SettingsStore::Save(
            Application, Section, Key, on ? QStringLiteral("1") : QStringLiteral("0"))
        != SettingsStore::Status::Ok)
        MessageBox(QStringLiteral("The setting can't be saved in ")
                + SettingsStore::Location(Application) + QStringLiteral("."),
            MessageBoxes::OkExclamation);
}

QAction *ReopenOption::AddMenuItem(QMenu *options)
{
    Menus::addItem(options, QStringLiteral("-"));
    QAction *item = Menus::addItem(options, QObject::tr("&Reopen Documents at Start"));
    item->setCheckable(true);
    Menus::onClick(options, item, [item] { item->setChecked(IsOn()); });
    // Setting the check from code emits no triggered signal, so refreshing the item never writes
    // the setting back.
    QObject::connect(item, &QAction::triggered, item, [](bool checked) { SetOn(checked); });
    return item;
}
