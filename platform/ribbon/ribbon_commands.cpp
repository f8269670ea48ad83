/*
 * Implements the ribbon commands' behaviour, where each setter emits `changed` only when something
 * the widgets show has moved. An action command mirrors its QAction's enabled state through the
 * action's `changed` and `destroyed` signals. A gallery holds its items and batches their change
 * signals with a nesting counter. The recent-items list selects an item and then runs one shared
 * action.
 */
#include "platform/ribbon/ribbon_commands.h"

#include "platform/ribbon/ribbon_markup.h"

#include <QAction>

#include <algorithm>

namespace scribane::ribbon {

// ---------------------------------------------------------------- TUICommand

TUICommand::TUICommand(int id, const QString& name, QObject* parent) : QObject(parent), FId(id), FName(name)
{
    setObjectName(name);
}

void TUICommand::SetTexts(const TRibbonMarkupElement& element)
{
    LabelTitle = element.LabelTitle;
    LabelDescription = element.LabelDescription;
    TooltipTitle = element.TooltipTitle;
    TooltipDescription = element.TooltipDescription;
    emit changed();
}

void TUICommand::SetEnabled(bool value)
{
    if (value == FEnabled)
        return;
    FEnabled = value;
    emit changed();
}

// ---------------------------------------------------------------- TUICommandAction

TUICommandAction::TUICommandAction(int id, const QString& name, QObject* parent) : TUICommand(id, name, parent)
{
    // The link is still null here and FEnabled starts true, so this disables the command; it stays
    // disabled until SetActionLink gives it an enabled action.
    followAction();
}

void TUICommandAction::SetActionLink(QAction* action)
{
    // Drops the `changed` connection of the previously linked action, so that action's enabled
    // state no longer drives this command.
    disconnect(FActionChanged);
    FAction = action;
    if (action) {
        // The connection is stored so that a later SetActionLink can undo it.
        FActionChanged = connect(action, &QAction::changed, this, [this] { followAction(); });
        connect(action, &QObject::destroyed, this, [this] {
            // The command loses its action when the action is destroyed, and followAction then
            // disables it.
            FAction = nullptr;
            followAction();
        });
    }
    followAction();
}

void TUICommandAction::followAction()
{
    const bool enabled = FAction && FAction->isEnabled();
    // SetEnabled emits `changed` itself. Otherwise `changed` is still emitted, because the
    // action's text or visibility may be what changed, so each call yields exactly one signal.
    if (enabled != Enabled())
        SetEnabled(enabled);
    else
        emit changed();
}

QString TUICommandAction::Caption() const
{
    return FAction ? FAction->text() : QString();
}

bool TUICommandAction::Visible() const
{
    return !FAction || FAction->isVisible();
}

void TUICommandAction::Execute()
{
    if (FAction && FAction->isEnabled())
        FAction->trigger();
}

// ---------------------------------------------------------------- TUICommandCollection

TUICommandCollection::TUICommandCollection(int id, const QString& name, QObject* parent) : TUICommand(id, name, parent)
{
}

void TUICommandCollection::BeginUpdate()
{
    ++FUpdating;
}

void TUICommandCollection::EndUpdate()
{
    // Only the outermost EndUpdate signals, and only if items changed; an EndUpdate with no
    // matching BeginUpdate is ignored. Example: Begin, Begin, Add, End (counter 1, silent), End
    // (counter 0, one `changed`).
    if (FUpdating > 0 && --FUpdating == 0 && FChangedWhileUpdating) {
        FChangedWhileUpdating = false;
        emit changed();
    }
}

void TUICommandCollection::itemsChanged()
{
    if (FUpdating > 0)
        FChangedWhileUpdating = true;
    else
        emit changed();
}

void TUICommandCollection::Clear()
{
    FItems.clear();
    // Clearing also drops the selection, since no index is valid any more.
    FSelected = -1;
    itemsChanged();
}

void TUICommandCollection::Add(TUICommand* command, const QString& label)
{
    FItems.append({command, label});
    itemsChanged();
}

QStringList TUICommandCollection::Labels() const
{
    QStringList labels;
    for (const TItem& item : FItems)
        labels << item.Label;
    return labels;
}

void TUICommandCollection::SetSelectedItem(int index)
{
    // Stores the index as given, with no range check and no `changed` signal.
    FSelected = index;
}

void TUICommandCollection::Select(int itemIndex, TUICommandVerb verb)
{
    // An out-of-range index or a disabled gallery leaves the selection as it was and calls no
    // handler.
    if (itemIndex < 0 || itemIndex >= Count() || !Enabled())
        return;
    FSelected = itemIndex;
    if (FOnSelect) {
        // The handler may refill the gallery: it works on a copy.
        const TSelectHandler handler = FOnSelect;
        handler(*this, verb, itemIndex);
    }
}

// ---------------------------------------------------------------- TUICommandRecentItems

TUICommandRecentItems::TUICommandRecentItems(int id, const QString& name, QObject* parent)
    : TUICommand(id, name, parent)
{
}

void TUICommandRecentItems::Delete(int index)
{
    if (index < 0 || index >= FItems.size())
        return;
    FItems.removeAt(index);
    // Resets the selection only when it now points past the end. Example: with 3 items and item 2
    // selected, Delete(0) leaves 2 items, and 2 >= 2 gives -1.
    if (FSelected >= FItems.size())
        FSelected = -1;
    emit changed();
}

void TUICommandRecentItems::Insert(int index, const QString& label)
{
    // Out-of-range positions are clamped. With 3 items, Insert(-5) puts the label first and
    // Insert(99) appends it at index 3.
    FItems.insert(std::clamp<qsizetype>(index, 0, FItems.size()), label);
    emit changed();
}

void TUICommandRecentItems::Add(const QString& label)
{
    FItems.append(label);
    emit changed();
}

void TUICommandRecentItems::Select(int index)
{
    if (index < 0 || index >= FItems.size())
        return;
    FSelected = index;
    // The item is selected even when there is no action or the action is disabled; only the action
    // run depends on it.
    if (FAction && FAction->isEnabled())
        FAction->trigger();
}

// ---------------------------------------------------------------- TUICommandContext

TUICommandContext::TUICommandContext(int id, const QString& name, QObject* parent) : TUICommand(id, name, parent) {}

void TUICommandContext::SetAvailability(TUIContextAvailability value)
{
    // Emits only on a real change, so setting the same availability twice repaints nothing.
    if (value == FAvailability)
        return;
    FAvailability = value;
    emit changed();
}

} // namespace scribane::ribbon
