/*
 * Keeps one process-wide map from a class's meta-object to its name-table function, guarded by one
 * mutex, and answers an index by walking from the given class up its superclass chain to the
 * nearest class that registered a table.
 */
#include "jobmodel/name_table.h"

#include <QHash>

#include <mutex>

namespace scribane {

namespace {

std::mutex& tablesLock()
{
    // Function-local statics are built on first use, so a registration made during static
    // initialisation finds them ready.
    static std::mutex lock;
    return lock;
}

QHash<const QMetaObject*, TNameTableFunction>& tables()
{
    static QHash<const QMetaObject*, TNameTableFunction> map;
    return map;
}

} // namespace

void RegisterNameTable(const QMetaObject* AClass, TNameTableFunction ATable)
{
    std::lock_guard guard(tablesLock());
    // A second registration for the same class replaces the first.
    tables().insert(AClass, ATable);
}

QString NameTableEntry(const TClassInfo* AClass, int AIndex)
{
    TNameTableFunction table = nullptr;
    {
        std::lock_guard guard(tablesLock());
        for (const QMetaObject* meta = AClass ? AClass->MetaObject : nullptr; meta && !table;
             meta = meta->superClass())
            table = tables().value(meta, nullptr);
    }
    if (!table)
        RaiseInvalidNameTableIndex(AIndex);
    // Called after the lock is released, so a table may itself look entries up without blocking on
    // the non-recursive mutex.
    return table(AIndex);
}

void RaiseInvalidNameTableIndex(int AIndex)
{
    throw EInvalidNameTableIndex(QStringLiteral("Invalid str(%1)").arg(AIndex));
}

} // namespace scribane
