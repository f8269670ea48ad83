/*
 * Keeps an ordered list of name and QAction pairs and finds actions by a name compared without
 * regard to ASCII letter case. AddAction always appends, so one action may be listed under several
 * names; AddActionsOf walks an owner's QAction descendants and adds only those not yet listed
 * under their own objectName. Entries hold guarded pointers, so a deleted action leaves its entry
 * in place with a null action, which Action returns and FindActionByName passes over.
 */
#include "platform/ribbon/action_manager.h"

#include <QAction>

#include <algorithm>

namespace scribane::ribbon {

namespace {

char16_t asciiLower(char16_t c)
{
    // Only A to Z are folded, so for example 'É' and 'é' stay different.
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

} // namespace

bool SameActionName(const QString& a, const QString& b)
{
    // Folding never changes a character's length, so texts of different lengths can never match.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (asciiLower(a.at(i).unicode()) != asciiLower(b.at(i).unicode()))
            return false;
    return true;
}

TActionManager::TActionManager(QObject* parent) : QObject(parent) {}

void TActionManager::AddAction(QAction* action, const QString& name)
{
    if (!action)
        return;
    FEntries.append({name.isEmpty() ? action->objectName() : name, action});
}

void TActionManager::AddActionsOf(QObject* owner)
{
    if (!owner)
        return;
    for (QAction* action : owner->findChildren<QAction*>()) {
        if (action->objectName().isEmpty())
            continue;
        const bool listed = std::any_of(FEntries.cbegin(), FEntries.cend(), [action](const TEntry& entry) {
            // An entry counts only when both the action and its name match, so an action listed
            // under another name is listed again under its objectName.
            return entry.action == action && entry.name == action->objectName();
        });
        if (!listed)
            AddAction(action);
    }
}

int TActionManager::ActionCount() const
{
    return static_cast<int>(FEntries.size());
}

QAction* TActionManager::Action(int index) const
{
    return index >= 0 && index < FEntries.size() ? FEntries.at(index).action.data() : nullptr;
}

QString TActionManager::ActionName(int index) const
{
    return index >= 0 && index < FEntries.size() ? FEntries.at(index).name : QString();
}

QAction* TActionManager::FindActionByName(const QString& name) const
{
    for (const TEntry& entry : FEntries)
        if (entry.action && SameActionName(entry.name, name))
            return entry.action.data();
    return nullptr;
}

} // namespace scribane::ribbon
