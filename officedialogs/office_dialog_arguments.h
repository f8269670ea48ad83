#pragma once
// The argument set of one Office built-in dialog: one variant per dialog field
// the program supports, declared by the concrete class as Q_PROPERTYs of type
// OleVariant in a fixed order. An argument is unset while it is EMPTY; only
// set arguments are summarised, stored and applied.
//
// Metadata is declared with Q_CLASSINFO on the concrete class:
//   Q_CLASSINFO("ShowAs.<argument>", "1")       display kind (1 flag, 200 colour)
//   Q_CLASSINFO("ShowName.<argument>", "Style") label in the summary
//   Q_CLASSINFO("OLEName.<argument>", "TextColor.RGB") object-model member path

#include "platform/ole/ole_variant.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace scribane::officedialogs {

using ole::OleVariant;

class TOfficeDialogArguments;
// The class reference of an argument-set class.
using TOfficeDialogArgumentsClass = const QMetaObject*;

inline constexpr quint16 ShowAsFlag = 1;
inline constexpr quint16 ShowAsPlain = 4;
inline constexpr quint16 ShowAsColor = 200;

class TOfficeDialogArguments : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList Changed READ Changed)
    Q_PROPERTY(bool IsChanged READ IsChanged)

public:
    ~TOfficeDialogArguments() override;

    // A new set of `argumentClass` (a class derived from this one with a
    // Q_INVOKABLE default constructor), every argument unset.
    static std::unique_ptr<TOfficeDialogArguments> Create(TOfficeDialogArgumentsClass argumentClass);
    // A new set of this set's class.
    std::unique_ptr<TOfficeDialogArguments> CreateSameClass() const { return Create(metaObject()); }

    TOfficeDialogArgumentsClass ClassType() const { return metaObject(); }
    // The class name without namespace ("TWordFormatFontArgs").
    QString ClassName() const { return ClassNameOf(metaObject()); }
    static QString ClassNameOf(TOfficeDialogArgumentsClass argumentClass);

    // The names of the declared arguments, in declaration order.
    QStringList ArgumentNames() const;
    bool HasArgument(const QString& name) const { return argumentIndex(name) >= 0; }
    // True for the set's own read-only properties (Changed, IsChanged).
    static bool IsSetProperty(const QString& name);

    QStringList Changed() const;
    bool IsChanged() const;

    void Clear();
    void Clear(const QString& aPropertyName);
    // Becomes all unset, then takes every set argument of `aSrc` that this
    // set also has, variant type included.
    void Assign(const TOfficeDialogArguments& aSrc);

    // The value of an argument by name (ASCII case ignored); EMPTY for a name
    // that is no argument. Writing EMPTY unsets; writing an unknown name does
    // nothing.
    OleVariant GetOfficeValue(const QString& name) const;
    void SetOfficeValue(const QString& name, const OleVariant& value);

    // One-line summary of the set arguments ("Bold, ColorRGB: Red"). Raises
    // the conversion error of a flag or colour value that will not convert.
    QString ChangedAsString() const;

    quint16 GetShowAs(const QString& name) const;
    QString GetShowName(const QString& name) const;
    // The object-model member (or dotted path) of an argument; its name when
    // it declares none.
    QString GetOLEName(const QString& name) const;

protected:
    TOfficeDialogArguments() = default;

private:
    // The meta-property index of the first argument whose name matches, or -1.
    int argumentIndex(const QString& name) const;
    QString classInfo(const char* kind, int propertyIndex) const;
};

// The text form of a value: EMPTY and NULL as "", "True"/"False", integers
// in decimal, floating point with "." and at most 15 significant digits.
QString VariantToText(const OleVariant& value);

// The registry of argument-set classes by name (ASCII case ignored).
void RegisterOfficeDialogArgumentsClass(TOfficeDialogArgumentsClass argumentClass);
// The registered class of that name, or null.
TOfficeDialogArgumentsClass FindOfficeDialogArgumentsClass(const QString& name);
// The registered classes in registration order.
QList<TOfficeDialogArgumentsClass> RegisteredOfficeDialogArgumentsClasses();

} // namespace scribane::officedialogs
