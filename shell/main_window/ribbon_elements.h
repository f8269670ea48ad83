#pragma once
// The main window's ribbon markup: the element list that binds command ids
// to action names and texts, and the layout of the application menu, the
// Home, Options and Help tabs and the two "Microsoft Word" contextual tab
// sets, registered under "Ribbon_TdefaultOfficeForm".

#include <QString>

namespace scribane {

// The ribbon's resource name.
QString MainRibbonResourceName();

// The ids the program's code uses.
enum TMainRibbonId {
    ridRecentFiles = 11,
    ridContextStyleFindReplace = 111, // while a grid cell is edited
    ridContextStyle = 114,            // while the grid has the focus
};

// Builds and registers the element list and layout; later calls do nothing.
void RegisterRibbonElements();

} // namespace scribane
