/*
 * Owns argument sets in insertion order, at most one per exact class, and finds them by class
 * reference or by class name with linear scans. The by-class and by-name Add overloads look up
 * first and create only on a miss, so they never duplicate; the owning Add raises on a duplicate
 * instead. Items holds the only bounds check, which Delete reuses.
 */
#include "officedialogs/office_dialog_arguments_list.h"

namespace scribane::officedialogs {

TOfficeDialogArguments* TOfficeDialogArgumentsList::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FItems[static_cast<size_t>(index)].get();
}

void TOfficeDialogArgumentsList::Delete(int index)
{
    // Called only for its bounds check, so a bad index raises EListError before erase runs.
    Items(index);
    FItems.erase(FItems.begin() + index);
}

TOfficeDialogArguments* TOfficeDialogArgumentsList::Add(TOfficeDialogArgumentsClass aArgumentClass)
{
    if (TOfficeDialogArguments* existing = Find(aArgumentClass))
        return existing;
    FItems.push_back(TOfficeDialogArguments::Create(aArgumentClass));
    return FItems.back().get();
}

TOfficeDialogArguments* TOfficeDialogArgumentsList::Add(const QString& aArgumentClassName)
{
    if (TOfficeDialogArguments* existing = Find(aArgumentClassName))
        return existing;
    if (TOfficeDialogArgumentsClass argumentClass = FindOfficeDialogArgumentsClass(aArgumentClassName))
        return Add(argumentClass);
    return nullptr;
}

void TOfficeDialogArgumentsList::Add(std::unique_ptr<TOfficeDialogArguments>& aArguments)
{
    if (!aArguments)
        return;
    // Checked before the move, so on a duplicate the throw leaves the set owned by the caller.
    if (Find(aArguments->ClassType()))
        throw EListError(QStringLiteral("Arguments class \"%1\" already exists on list!").arg(aArguments->ClassName()));
    FItems.push_back(std::move(aArguments));
}

// Meta-object pointers are compared, so a set of a derived class does not match its base class.
TOfficeDialogArguments* TOfficeDialogArgumentsList::Find(TOfficeDialogArgumentsClass aArgumentClass) const
{
    for (const auto& item : FItems)
        if (item->metaObject() == aArgumentClass)
            return item.get();
    return nullptr;
}

TOfficeDialogArguments* TOfficeDialogArgumentsList::Find(const QString& aArgumentClassName) const
{
    for (const auto& item : FItems)
        if (item->ClassName().compare(aArgumentClassName, Qt::CaseInsensitive) == 0)
            return item.get();
    return nullptr;
}

TOfficeDialogArguments* TOfficeDialogArgumentsList::GetArguments(TOfficeDialogArgumentsClass aArgumentClass)
{
    return Add(aArgumentClass);
}

// Stops at the first set with a set argument; an empty list gives false.
bool TOfficeDialogArgumentsList::HasChanges() const
{
    for (const auto& item : FItems)
        if (item->IsChanged())
            return true;
    return false;
}

} // namespace scribane::officedialogs
