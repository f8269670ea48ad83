#include "platform/ole/ole_object.h"

namespace scribane::ole {

namespace {

// Using Nothing is a program error, reported as an invalid pointer with the
// member that was asked for.
[[noreturn]] void objectRequired(const QString& name)
{
    throw EOleSysError(QStringLiteral("Object required: \"%1\" was used on Nothing").arg(name), E_POINTER_);
}

// The ids of a member and its named arguments, the arguments placed by id.
DispId resolve(Dispatch& dispatch, const QString& name, const QList<NamedArgument>& named,
               QList<DispatchArgument>& arguments)
{
    if (named.isEmpty())
        return dispatch.idOfName(name);
    QStringList names;
    names.reserve(named.size() + 1);
    names.append(name);
    for (const NamedArgument& argument : named)
        names.append(argument.name);
    const QList<DispId> ids = dispatch.getIDsOfNames(names);
    if (ids.size() != names.size())
        throw EOleSysError(DISP_E_UNKNOWNNAME);
    arguments.reserve(named.size());
    for (qsizetype i = 0; i < named.size(); ++i)
        arguments.append(DispatchArgument{ids[i + 1], named[i].value});
    return ids.first();
}

} // namespace

OleVariant OleObject::get(const QString& name, const QList<OleVariant>& args) const
{
    if (!FDispatch)
        objectRequired(name);
    return FDispatch->invoke(FDispatch->idOfName(name), InvokeKind::PropertyGet, args, {});
}

OleObject OleObject::getObject(const QString& name, const QList<OleVariant>& args) const
{
    return get(name, args).toObject();
}

void OleObject::put(const QString& name, const OleVariant& value, const QList<OleVariant>& args) const
{
    if (!FDispatch)
        objectRequired(name);
    FDispatch->invoke(FDispatch->idOfName(name), InvokeKind::PropertyPut, args, {DispatchArgument{DISPID_PROPERTYPUT, value}});
}

OleVariant OleObject::call(const QString& name, const QList<OleVariant>& positional,
                           const QList<NamedArgument>& named) const
{
    if (!FDispatch)
        objectRequired(name);
    QList<DispatchArgument> arguments;
    const DispId member = resolve(*FDispatch, name, named, arguments);
    return FDispatch->invoke(member, InvokeKind::Method, positional, arguments);
}

void OleObject::postPut(const QString& name, const OleVariant& value, const QList<OleVariant>& args) const
{
    if (!FDispatch)
        objectRequired(name);
    FDispatch->post(FDispatch->idOfName(name), InvokeKind::PropertyPut, args, {DispatchArgument{DISPID_PROPERTYPUT, value}});
}

void OleObject::post(const QString& name, const QList<OleVariant>& positional, const QList<NamedArgument>& named) const
{
    if (!FDispatch)
        objectRequired(name);
    QList<DispatchArgument> arguments;
    const DispId member = resolve(*FDispatch, name, named, arguments);
    FDispatch->post(member, InvokeKind::Method, positional, arguments);
}

OleObject OleObject::postGetObject(const QString& name, const QList<OleVariant>& args) const
{
    if (!FDispatch)
        objectRequired(name);
    return OleObject(FDispatch->postGetObject(FDispatch->idOfName(name), args));
}

OleObject OleObject::queryInterface(const QString& iid) const
{
    if (!FDispatch)
        objectRequired(QStringLiteral("QueryInterface"));
    return OleObject(FDispatch->queryInterface(iid));
}

} // namespace scribane::ole
