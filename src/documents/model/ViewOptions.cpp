/*
 * Turns remembered view choices into values and back, and steps the zoom along a fixed ladder.
 * Reads go through storedSwitch or storedTabWidth, which accept only values they recognise and
 * otherwise return the caller's fallback. Switches are written through switchValue, whose two
 * strings must stay the ones storedSwitch compares with. The zoom functions touch no settings.
 */
#include "documents/model/ViewOptions.h"

#include "platform/files/SettingsStore.h"

#include <algorithm>
#include <array>

namespace {

const QString Application = QStringLiteral("Pelwick");
const QString Section = QStringLiteral("View");
const QString WordWrapKey = QStringLiteral("WordWrap");
const QString LineNumbersKey = QStringLiteral("LineNumbers");
const QString TabWidthKey = QStringLiteral("TabWidth");
const QString StatusBarKey = QStringLiteral("StatusBar");
const QString TabbedViewKey = QStringLiteral("TabbedView");
const QString AutoIndentKey = QStringLiteral("AutoIndent");

// The steps of zoom in percent, as browsers and editors offer them.
constexpr std::array ZoomSteps {
    25, 33, 50, 67, 75, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300, 350, 400};

bool storedSwitch(const QString &key, bool fallback)
{
    const QString value = SettingsStore::Get(Application, Section, key);
    if (value == QLatin1String("1"))
        return true;
    if (value == QLatin1String("0"))
        return false;
    return fallback;
}

int storedTabWidth(int fallback)
{
    bool ok = false;
    // Text that is no number leaves ok false. A number must also be among the offered widths: 4 is
    // taken, 3 gives the fallback.
    const int width = SettingsStore::Get(Application, Section, TabWidthKey).toInt(&ok);
    const auto &offered = ViewOptions::TabWidths;
    return ok && std::find(std::begin(offered), std::end(offered), width) != std::end(offered)
        ? width
        : fallback;
}

QString switchValue(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

Document::View ViewOptions::ForNewDocument()
{
    // The fallbacks come from a default-constructed view, so the defaults are set in one place.
    // The zoom is not read from the store and keeps its initial value.
    const Document::View defaults;
    Document::View view;
    view.wordWrap = storedSwitch(WordWrapKey, defaults.wordWrap);
    view.lineNumbers = storedSwitch(LineNumbersKey, defaults.lineNumbers);
    view.tabWidth = storedTabWidth(defaults.tabWidth);
    return view;
}

// A store that can't be written keeps the choice for this run only: the document shows it
// anyway, and a message at every switch would help nobody.
void ViewOptions::Remember(const Document::View &view)
{
    SettingsStore::Save(Application, Section,
        {{WordWrapKey, switchValue(view.wordWrap)}, {LineNumbersKey, switchValue(view.lineNumbers)},
            {TabWidthKey, QString::number(view.tabWidth)}});
}

bool ViewOptions::StatusBarShown()
{
    return storedSwitch(StatusBarKey, true);
}

void ViewOptions::RememberStatusBar(bool shown)
{
    SettingsStore::Save(Application, Section, StatusBarKey, switchValue(shown));
}

bool ViewOptions::TabbedView()
{
    return storedSwitch(TabbedViewKey, false);
}

void ViewOptions::RememberTabbedView(bool tabbed)
{
    SettingsStore::Save(Application, Section, TabbedViewKey, switchValue(tabbed));
}

bool ViewOptions::AutoIndent()
{
    return storedSwitch(AutoIndentKey, false);
}

void ViewOptions::RememberAutoIndent(bool on)
{
    SettingsStore::Save(Application, Section, AutoIndentKey, switchValue(on));
}

int ViewOptions::ZoomedIn(int zoom)
{
    // The first step strictly above zoom, which needs ZoomSteps in ascending order: 100 and 105
    // both give 110. From 400 up there is none, so the result is LargestZoom.
    const auto next = std::upper_bound(ZoomSteps.begin(), ZoomSteps.end(), zoom);
    return next == ZoomSteps.end() ? LargestZoom : *next;
}

int ViewOptions::ZoomedOut(int zoom)
{
    // The first step not below zoom; the one before it is the next lower: 100 gives 90, 105 gives
    // 100. At 25 or less nothing precedes it, so the begin check must come before the step back.
    const auto next = std::lower_bound(ZoomSteps.begin(), ZoomSteps.end(), zoom);
    return next == ZoomSteps.begin() ? SmallestZoom : *(next - 1);
}
