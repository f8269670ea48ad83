/*
 * Makes new owned QObjects from a class reference or from a stored class name, choosing for each
 * kind of class how it is built and prepared. CreateInstanceOfClass builds from a class reference,
 * CreateNewInstance first resolves a name to a class, and CreateInstanceForLoad chooses between
 * the two for the readers.
 */
#include "persistence/object_creation.h"

#include "persistence/serialization_info.h"

namespace scribane {

std::unique_ptr<QObject> CreateInstanceOfClass(const TClassInfo* AClass)
{
    if (!AClass)
        return nullptr;
    // A persisted class without a parameterless constructor gives null; otherwise
    // AfterConstruction runs once Construct has returned the finished object.
    if (AClass->InheritsFrom(&TSerializableObject::staticMetaObject)) {
        if (!AClass->Construct)
            return nullptr;
        std::unique_ptr<QObject> object(AClass->Construct());
        if (auto* persisted = qobject_cast<TSerializableObject*>(object.get()))
            persisted->AfterConstruction();
        return object;
    }
    // A TObjectList class with no constructor of its own falls back to a plain TObjectList, and
    // ownership is switched on in both cases, so a list made here frees its items.
    if (AClass->InheritsFrom(&TObjectList::staticMetaObject)) {
        std::unique_ptr<QObject> object(AClass->Construct ? AClass->Construct() : new TObjectList());
        if (auto* list = qobject_cast<TObjectList*>(object.get()))
            list->SetOwnsObjects(true);
        return object;
    }
    if (!AClass->Construct)
        return nullptr;
    return std::unique_ptr<QObject>(AClass->Construct());
}

std::unique_ptr<QObject> CreateNewInstance(const QString& AClassName)
{
    // The registered class wins; FindClassByName is asked only when no class is registered under
    // that name.
    const TClassInfo* found = GetClass(AClassName);
    if (!found)
        found = FindClassByName(AClassName);
    if (found)
        return CreateInstanceOfClass(found);
    if (AClassName.compare(QLatin1String("TStringList"), Qt::CaseInsensitive) == 0)
        return std::make_unique<TStringList>();
    if (AClassName.compare(QLatin1String("TObjectList"), Qt::CaseInsensitive) == 0)
        return std::make_unique<TObjectList>(true);
    // An unknown name does not fail here: it becomes an anonymous object that keeps the name.
    return TSerializableObject::CreateAnonymous(AClassName);
}

std::unique_ptr<QObject> CreateInstanceForLoad(const TClassInfo* AClass, const TSerializationInfo& AInfo,
                                               const QString& AClassName)
{
    // The class itself is used only when a class is given, the file is not compact or carries
    // serialization info, and the stored name matches its name exactly (case matters); every other
    // case resolves the stored name instead.
    if (AClass && (!AInfo.Compact() || AInfo.HasSerInfo()) && AClassName == AClass->ClassName()) {
        auto object = CreateInstanceOfClass(AClass);
        // Null here means the class matched but has no constructor, so the name cannot be loaded
        // as that class and the load stops.
        if (!object)
            throw Exception(QStringLiteral("You must either call RegisterClass(") + AClass->ClassName()
                            + QStringLiteral("); in the initialization section of the unit, or move the type "
                                             "declaration to the interface section."));
        return object;
    }
    return CreateNewInstance(AClassName);
}

} // namespace scribane
