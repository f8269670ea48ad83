#pragma once
// One Word add-in that the job switched off: switched off when made,
// switched on again by restore.

#include "platform/ole/ole_object.h"

namespace scribane {

class TAddIn {
public:
    // Sets AddIns.Item(i).Installed to False (`i` counts from 1); raises when
    // Word refuses, and then nothing was switched off.
    TAddIn(const ole::OleObject& officeApplication, int i);
    // Sets AddIns.Item(i).Installed to True again.
    void restore(const ole::OleObject& officeApplication) const;

    int index() const { return FIndex; }

    // AddIns.Item(i) of `officeApplication`.
    static ole::OleObject item(const ole::OleObject& officeApplication, int i);

private:
    int FIndex;
};

} // namespace scribane
