#pragma once
// The name table of the settings classes: numbered names that older settings
// files and registry values use, and the stored names of the few properties
// whose element name differs from the property name. Each settings class
// answers its own entries and hands the others to its parent; an index no
// class answers raises "Invalid str(<index>)".
//
// The table is a class-level function: a settings class declares
//   static QString str(int i);
// and registers it with RegisterNameTable, so that code holding only a class
// reference (the search line holds the class registered as "TSettings") can
// reach it.

#include "persistence/class_registry.h"

#include <QString>

namespace scribane {

SCRIBANE_EXCEPTION_CLASS(EInvalidNameTableIndex, Exception);

using TNameTableFunction = QString (*)(int);

void RegisterNameTable(const QMetaObject* AClass, TNameTableFunction ATable);
// The entry of the nearest class (the given one or an ancestor) that
// registered a table; raises "Invalid str(<index>)" when none did.
QString NameTableEntry(const TClassInfo* AClass, int AIndex);
// The error an index no class answers raises.
[[noreturn]] void RaiseInvalidNameTableIndex(int AIndex);

} // namespace scribane
