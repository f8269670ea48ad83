#pragma once
// Making persisted objects: from a C++ class (create<T>), from a class
// reference, and from a stored class name, which never fails: a name that no
// class bears gives an anonymous object that keeps the name.

#include "persistence/serializable_object.h"

#include <memory>
#include <type_traits>
#include <utility>

namespace scribane {

class TSerializationInfo;

// Constructs a T and, for persisted classes, runs AfterConstruction once the
// most-derived constructor has finished. A failure frees the object.
template <class T, class... Args>
std::unique_ptr<T> create(Args&&... args)
{
    ClassOf<T>();
    auto object = std::make_unique<T>(std::forward<Args>(args)...);
    if constexpr (std::is_base_of_v<TSerializableObject, T>)
        object->AfterConstruction();
    return object;
}

// A new instance of a class reference: a persisted class through its
// parameterless constructor and AfterConstruction, a TObjectList that owns its
// items, a TStringList, or any other class through its parameterless
// constructor. Null when the class cannot be constructed.
std::unique_ptr<QObject> CreateInstanceOfClass(const TClassInfo* AClass);

// The registered class of that name, else any known class of that name, else
// a TStringList or TObjectList for those names (ignoring case), else an
// anonymous TSerializableObject for the name.
std::unique_ptr<QObject> CreateNewInstance(const QString& AClassName);

// What the readers create for a stored class name: the class itself when the
// names match (raising when it cannot be created) in files that carry class
// names, else CreateNewInstance.
std::unique_ptr<QObject> CreateInstanceForLoad(const TClassInfo* AClass, const TSerializationInfo& AInfo,
                                               const QString& AClassName);

// An anonymous object of class T (TSerializableObject or a descendant) for the
// given class name.
template <class T = TSerializableObject>
std::unique_ptr<T> CreateAnonymousOf(const QString& AActualClassName)
{
    ClassOf<T>();
    auto object = std::make_unique<T>();
    object->MakeAnonymousFor(AActualClassName);
    object->AfterConstruction();
    return object;
}

// Takes ownership of a QObject as a T, or frees it and gives null when it is
// no T.
template <class T>
std::unique_ptr<T> ownedAs(std::unique_ptr<QObject> object)
{
    if (auto* cast = qobject_cast<T*>(object.get())) {
        object.release();
        return std::unique_ptr<T>(cast);
    }
    return nullptr;
}

} // namespace scribane
