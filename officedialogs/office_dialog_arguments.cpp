/*
 * Treats the Qt properties that a subclass declares beyond TOfficeDialogArguments as the dialog's
 * arguments, each holding an OleVariant whose empty state means unset. Every access finds a
 * property by name, case-insensitively, through the meta-object and reads or writes it through
 * QVariant. Class info keyed "ShowAs.", "ShowName." or "OLEName." plus the property name sets how
 * the change summary shows each argument. A mutex-guarded registry lets classes be found by their
 * name without namespace.
 */
#include "officedialogs/office_dialog_arguments.h"

#include "officedialogs/color_names.h"
#include "platform/rtl/exception.h"

#include <QMetaProperty>

#include <mutex>

namespace scribane::officedialogs {

namespace {

// Properties below this index belong to QObject and this base class.
int firstArgumentIndex()
{
    // Uses the base's static meta-object, so the index is the same for every subclass.
    return TOfficeDialogArguments::staticMetaObject.propertyCount();
}

OleVariant readProperty(const QObject& object, int index)
{
    // A stored value that is not an OleVariant reads as a default OleVariant.
    return object.metaObject()->property(index).read(&object).value<OleVariant>();
}

void writeProperty(QObject& object, int index, const OleVariant& value)
{
    object.metaObject()->property(index).write(&object, QVariant::fromValue(value));
}

// A value as a 32-bit colour: integers of every width keep their low 32
// bits (0xFF000000 as an unsigned value is the system colour it names).
std::int32_t colorValue(const OleVariant& value)
{
    const std::int64_t wide = value.toInt64();
    // Every value from INT32_MIN to UINT32_MAX fits: 0xFF000005 arrives as 4278190085 and becomes
    // -16777211, and -1 stays 0xFFFFFFFF. A value of 4294967296 or more raises an overflow error
    // instead of wrapping.
    if (wide < INT32_MIN || wide > UINT32_MAX)
        throw ole::EOleSysError(ole::DISP_E_OVERFLOW);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(wide));
}

struct Registry {
    std::mutex mutex;
    QList<TOfficeDialogArgumentsClass> classes;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

} // namespace

TOfficeDialogArguments::~TOfficeDialogArguments() = default;

std::unique_ptr<TOfficeDialogArguments> TOfficeDialogArguments::Create(TOfficeDialogArgumentsClass argumentClass)
{
    // The inherits check is what permits the static_cast below. newInstance needs a Q_INVOKABLE
    // constructor and yields null without one. The caller owns the new set.
    if (!argumentClass || !argumentClass->inherits(&staticMetaObject))
        throw Exception(QStringLiteral("PROGRAMMING ERROR: not an argument-set class"));
    QObject* object = argumentClass->newInstance();
    if (!object)
        throw Exception(QStringLiteral("PROGRAMMING ERROR: argument-set class \"%1\" has no invokable constructor")
                            .arg(ClassNameOf(argumentClass)));
    return std::unique_ptr<TOfficeDialogArguments>(static_cast<TOfficeDialogArguments*>(object));
}

QString TOfficeDialogArguments::ClassNameOf(TOfficeDialogArgumentsClass argumentClass)
{
    const QString name = QString::fromLatin1(argumentClass->className());
    const int colons = name.lastIndexOf(QStringLiteral("::"));
    // Everything up to the last "::" is removed, so "a::b::TFontArgs" gives "TFontArgs".
    // argumentClass must not be null.
    return colons < 0 ? name : name.mid(colons + 2);
}

QStringList TOfficeDialogArguments::ArgumentNames() const
{
    QStringList names;
    const QMetaObject* meta = metaObject();
    for (int i = firstArgumentIndex(); i < meta->propertyCount(); ++i)
        names << QString::fromLatin1(meta->property(i).name());
    return names;
}

bool TOfficeDialogArguments::IsSetProperty(const QString& name)
{
    const QMetaObject& meta = staticMetaObject;
    // Starts at propertyOffset, so only the properties this base class declares itself count;
    // QObject's and the subclasses' properties do not.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
        if (name.compare(QLatin1String(meta.property(i).name()), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

int TOfficeDialogArguments::argumentIndex(const QString& name) const
{
    const QMetaObject* meta = metaObject();
    // The first name that matches regardless of case wins. A name the class lacks gives -1, and
    // the getters and setters below then ignore it.
    for (int i = firstArgumentIndex(); i < meta->propertyCount(); ++i)
        if (name.compare(QLatin1String(meta->property(i).name()), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QStringList TOfficeDialogArguments::Changed() const
{
    QStringList names;
    const QMetaObject* meta = metaObject();
    for (int i = firstArgumentIndex(); i < meta->propertyCount(); ++i)
        if (!readProperty(*this, i).isEmpty())
            names << QString::fromLatin1(meta->property(i).name());
    return names;
}

bool TOfficeDialogArguments::IsChanged() const
{
    for (int i = firstArgumentIndex(); i < metaObject()->propertyCount(); ++i)
        if (!readProperty(*this, i).isEmpty())
            return true;
    return false;
}

void TOfficeDialogArguments::Clear()
{
    for (int i = firstArgumentIndex(); i < metaObject()->propertyCount(); ++i)
        writeProperty(*this, i, OleVariant());
}

void TOfficeDialogArguments::Clear(const QString& aPropertyName)
{
    SetOfficeValue(aPropertyName, OleVariant());
}

void TOfficeDialogArguments::Assign(const TOfficeDialogArguments& aSrc)
{
    // Without this check, Clear would wipe the source before its values were read. Values are
    // copied by name, so a name the destination lacks is dropped, and sets of different classes
    // can be assigned.
    if (&aSrc == this)
        return;
    Clear();
    for (const QString& name : aSrc.Changed())
        SetOfficeValue(name, aSrc.GetOfficeValue(name));
}

OleVariant TOfficeDialogArguments::GetOfficeValue(const QString& name) const
{
    const int index = argumentIndex(name);
    return index < 0 ? OleVariant() : readProperty(*this, index);
}

void TOfficeDialogArguments::SetOfficeValue(const QString& name, const OleVariant& value)
{
    const int index = argumentIndex(name);
    if (index >= 0)
        writeProperty(*this, index, value);
}

QString TOfficeDialogArguments::classInfo(const char* kind, int propertyIndex) const
{
    const QMetaObject* meta = metaObject();
    const QByteArray key = QByteArray(kind) + '.' + meta->property(propertyIndex).name();
    // The key is kind, a dot and the property name, for example "ShowName.Bold". A missing entry
    // gives a null string, which the callers tell apart from a given value.
    const int info = meta->indexOfClassInfo(key.constData());
    return info < 0 ? QString() : QString::fromUtf8(meta->classInfo(info).value());
}

quint16 TOfficeDialogArguments::GetShowAs(const QString& name) const
{
    const int index = argumentIndex(name);
    if (index < 0)
        return ShowAsPlain;
    bool ok = false;
    const uint kind = classInfo("ShowAs", index).toUInt(&ok);
    // Info that is missing, not a number or above 0xFFFF falls back to ShowAsPlain, as an unknown
    // name does.
    return ok && kind <= 0xFFFF ? static_cast<quint16>(kind) : ShowAsPlain;
}

QString TOfficeDialogArguments::GetShowName(const QString& name) const
{
    const int index = argumentIndex(name);
    if (index < 0)
        return name;
    const QString showName = classInfo("ShowName", index);
    return showName.isNull() ? name : showName;
}

QString TOfficeDialogArguments::GetOLEName(const QString& name) const
{
    const int index = argumentIndex(name);
    if (index < 0)
        return name;
    const QString oleName = classInfo("OLEName", index);
    // Without an OLEName entry, the property's declared name is returned in its own letter case
    // rather than the caller's; an unknown name comes back as given.
    return oleName.isNull() ? QString::fromLatin1(metaObject()->property(index).name()) : oleName;
}

QString TOfficeDialogArguments::ChangedAsString() const
{
    QStringList items;
    for (const QString& name : Changed()) {
        const OleVariant value = GetOfficeValue(name);
        switch (GetShowAs(name)) {
        case ShowAsFlag:
            // A flag appears by its bare property name, not its show name, and only when true; a
            // false flag is left out.
            if (value.toBool())
                items << name;
            break;
        case ShowAsColor:
            // colorValue raises on a value outside the 32-bit range, which ends the whole summary.
            // A colour equal to clRed shows as "Name: Red".
            items << GetShowName(name) + QStringLiteral(": ") + ColorToSummaryText(colorValue(value));
            break;
        default:
            items << GetShowName(name) + QStringLiteral(": ") + VariantToText(value);
            break;
        }
    }
    return items.join(QStringLiteral(", "));
}

QString VariantToText(const OleVariant& value)
{
    return value.toString();
}

void RegisterOfficeDialogArgumentsClass(TOfficeDialogArgumentsClass argumentClass)
{
    Registry& instance = registry();
    std::lock_guard lock(instance.mutex);
    // Registering the same class twice keeps one entry; entries stay in first-registration order.
    if (!instance.classes.contains(argumentClass))
        instance.classes << argumentClass;
}

TOfficeDialogArgumentsClass FindOfficeDialogArgumentsClass(const QString& name)
{
    Registry& instance = registry();
    std::lock_guard lock(instance.mutex);
    // The match ignores case and namespace, so of two registered classes with the same short name
    // the earlier one is returned; null when none matches.
    for (TOfficeDialogArgumentsClass argumentClass : instance.classes)
        if (argumentClass->inherits(&TOfficeDialogArguments::staticMetaObject) &&
            name.compare(TOfficeDialogArguments::ClassNameOf(argumentClass), Qt::CaseInsensitive) == 0)
            return argumentClass;
    return nullptr;
}

QList<TOfficeDialogArgumentsClass> RegisteredOfficeDialogArgumentsClasses()
{
    Registry& instance = registry();
    std::lock_guard lock(instance.mutex);
    return instance.classes;
}

} // namespace scribane::officedialogs
