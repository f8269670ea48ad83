#pragma once
// Class references and the registry of persisted classes by name.
//
// A class reference (TClassInfo) is what the program knows of one class: its
// meta-object, a way to construct it, and the class-level hooks of persisted
// classes (the static members XmlRootName and BeforeLoadXmlStream, taken from
// the most-derived class that declares them). ClassOf<T>() gives the
// reference of a C++ class and makes the class known; RegisterClass<T>()
// also makes it findable by its persisted name, the class name without
// namespace ("TSettings"), compared ignoring case.

#include "persistence/type_info.h"

#include <QString>

#include <functional>
#include <type_traits>

class QIODevice;

namespace scribane {

SCRIBANE_EXCEPTION_CLASS(EClassNotFound, Exception);

class TClassInfo {
public:
    const QMetaObject* MetaObject = nullptr;
    // Constructs the class with its parameterless constructor, without the
    // after-construction step; empty when the class has no such constructor.
    std::function<QObject*()> Construct;
    // Class-level hooks of persisted classes.
    std::function<QString()> XmlRootName;
    std::function<void(QIODevice&)> BeforeLoadXmlStream;

    QString ClassName() const { return ShortClassName(MetaObject); }
    bool InheritsFrom(const QMetaObject* base) const { return scribane::InheritsFrom(MetaObject, base); }
};

// The class-reference type of persisted classes.
using TSerializableObjectClass = const TClassInfo*;

namespace detail {
// Records what a C++ class gives; returns the one reference of that class.
const TClassInfo* DefineClass(const QMetaObject* meta, std::function<QObject*()> construct,
                              std::function<QString()> xmlRootName,
                              std::function<void(QIODevice&)> beforeLoadXmlStream);
} // namespace detail

template <class T>
const TClassInfo* ClassOf()
{
    static_assert(std::is_base_of_v<QObject, T>);
    // Without its own Q_OBJECT a class would share (and overwrite) its base's reference.
    static_assert(QtPrivate::HasQ_OBJECT_Macro<T>::Value, "a class reference needs the class's own Q_OBJECT");
    static const TClassInfo* info = [] {
        std::function<QObject*()> construct;
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            construct = [] { return static_cast<QObject*>(new T()); };
        std::function<QString()> rootName;
        if constexpr (requires { T::XmlRootName(); })
            rootName = [] { return T::XmlRootName(); };
        std::function<void(QIODevice&)> beforeLoad;
        if constexpr (requires(QIODevice& d) { T::BeforeLoadXmlStream(d); })
            beforeLoad = [](QIODevice& d) { T::BeforeLoadXmlStream(d); };
        return detail::DefineClass(&T::staticMetaObject, std::move(construct), std::move(rootName),
                                   std::move(beforeLoad));
    }();
    return info;
}

// The reference of the class behind a meta-object; a class that was never
// made known through ClassOf gets one built from its meta-object (constructed
// through a Q_INVOKABLE parameterless constructor when it has one, hooks of
// its nearest known ancestor).
const TClassInfo* ClassInfoOf(const QMetaObject* meta);
inline const TClassInfo* ClassInfoOf(const QObject* object)
{
    return object ? ClassInfoOf(object->metaObject()) : nullptr;
}

// Registers a class by its persisted name; registering the same class again
// does nothing, another class of the same name replaces it.
void RegisterClass(const TClassInfo* info);
template <class T>
void RegisterClass()
{
    RegisterClass(ClassOf<T>());
}
void UnRegisterClass(const TClassInfo* info);

// The registered class of that name (ignoring case), or null.
const TClassInfo* GetClass(const QString& className);
// The registered class of that name; raises "Class %s not found" when none is.
const TClassInfo* FindClass(const QString& className);
// Any known class of that short name (registered or made known), ignoring
// case; null when none.
const TClassInfo* FindClassByName(const QString& className);

// The node-name registry of compact XML: node name = class name pairs.
void RegisterXmlNodeClassName(const QString& nodeName, const QString& className);
QString GetXmlNodeClassName(const QString& nodeName);

} // namespace scribane
