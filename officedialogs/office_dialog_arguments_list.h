#pragma once
// The formatting of one side of a search line: at most one argument set per
// argument-set class, owned by the list.

#include "officedialogs/office_dialog_arguments.h"
#include "platform/rtl/exception.h"

#include <memory>
#include <vector>

namespace scribane::officedialogs {

class TOfficeDialogArgumentsList {
public:
    TOfficeDialogArgumentsList() = default;
    TOfficeDialogArgumentsList(const TOfficeDialogArgumentsList&) = delete;
    TOfficeDialogArgumentsList& operator=(const TOfficeDialogArgumentsList&) = delete;

    int Count() const { return static_cast<int>(FItems.size()); }
    TOfficeDialogArguments* Items(int index) const;
    void Clear() { FItems.clear(); }
    // Removes and destroys the set at `index`.
    void Delete(int index);

    // The set of exactly that class, or a new unset one appended.
    TOfficeDialogArguments* Add(TOfficeDialogArgumentsClass aArgumentClass);
    // The set found by name, else a new set of the registered class of that
    // name, else null.
    TOfficeDialogArguments* Add(const QString& aArgumentClassName);
    // Takes ownership of `aArguments`. Raises EListError
    // "Arguments class "%s" already exists on list!" when a set of exactly
    // that class is on the list; the set then stays with the caller.
    void Add(std::unique_ptr<TOfficeDialogArguments>& aArguments);

    bool Exists(TOfficeDialogArgumentsClass aArgumentClass) const { return Find(aArgumentClass) != nullptr; }
    bool Exists(const QString& aArgumentClassName) const { return Find(aArgumentClassName) != nullptr; }
    // The first set whose class is exactly `aArgumentClass`, or null.
    TOfficeDialogArguments* Find(TOfficeDialogArgumentsClass aArgumentClass) const;
    // The first set whose class name matches, ASCII case ignored, or null.
    TOfficeDialogArguments* Find(const QString& aArgumentClassName) const;
    // Find, or Add when there is none: always a set.
    TOfficeDialogArguments* GetArguments(TOfficeDialogArgumentsClass aArgumentClass);
    template <typename T>
    T* Arguments()
    {
        return static_cast<T*>(GetArguments(&T::staticMetaObject));
    }

    // True when some set of the list has a set argument.
    bool HasChanges() const;

    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

private:
    std::vector<std::unique_ptr<TOfficeDialogArguments>> FItems;
};

} // namespace scribane::officedialogs
