#pragma once
// The names of the look-in places, in the order of their bits (search_type.h):
// the items of the main window's look-in list. The window puts in the names
// in the language it shows; until then they are the English ones.

#include <QStringList>

namespace scribane {

QStringList LookInLocationNames();
// Replaces the names (an empty list: the English ones).
void SetLookInLocationNames(const QStringList& names);
QStringList EnglishLookInLocationNames();

} // namespace scribane
