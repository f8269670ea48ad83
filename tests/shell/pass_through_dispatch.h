#pragma once
// A thin layer over a Word's objects for tests: every call passes through
// (arguments that are layered objects go down unwrapped), objects that come
// back are layered again, and a derived layer sees each call by member name
// before it runs. The layer answers for the server's process as the objects
// beneath do.

#include "platform/ole/ole_object.h"

#include <QMutex>
#include <QString>

#include <map>
#include <memory>

namespace scribane::testing {

class PassThroughDispatch : public ole::Dispatch {
public:
    explicit PassThroughDispatch(std::shared_ptr<ole::Dispatch> inner) : FInner(std::move(inner)) {}

    QList<ole::DispId> getIDsOfNames(const QStringList& names) override
    {
        const QList<ole::DispId> ids = FInner->getIDsOfNames(names);
        if (!ids.isEmpty() && !names.isEmpty()) {
            QMutexLocker guard(&FLock);
            FNames[ids.front()] = names.front();
        }
        return ids;
    }

    ole::OleVariant invoke(ole::DispId member, ole::InvokeKind kind, const QList<ole::OleVariant>& positional,
                           const QList<ole::DispatchArgument>& named) override
    {
        const QString name = nameOf(member);
        QList<ole::OleVariant> arguments;
        for (const ole::OleVariant& value : positional)
            arguments << unwrapped(value);
        QList<ole::DispatchArgument> namedArguments;
        for (const ole::DispatchArgument& argument : named)
            namedArguments.append({argument.id, unwrapped(argument.value)});
        beforeCall(name, arguments, namedArguments);
        const ole::OleVariant result = FInner->invoke(member, kind, arguments, namedArguments);
        if (result.vt() != ole::VT_DISPATCH || result.toObject().isNull())
            return result;
        return ole::OleObject(layered(result.toObject().dispatch(), name, arguments));
    }

    std::int64_t serverProcessId() const override { return FInner->serverProcessId(); }
    bool isServerGone() const override { return FInner->isServerGone(); }

protected:
    // Runs before each call passes down; may raise in its place.
    virtual void before(const QString& member, const QList<ole::OleVariant>& arguments) = 0;
    // The same with the call's named arguments, for a layer that looks at
    // them too; by default before().
    virtual void beforeCall(const QString& member, const QList<ole::OleVariant>& arguments,
                            const QList<ole::DispatchArgument>& named)
    {
        Q_UNUSED(named);
        before(member, arguments);
    }
    // The layer over an object a call of `member` returned.
    virtual std::shared_ptr<ole::Dispatch> layered(std::shared_ptr<ole::Dispatch> object, const QString& member,
                                                   const QList<ole::OleVariant>& arguments) = 0;
    const std::shared_ptr<ole::Dispatch>& inner() const { return FInner; }
    // The name a call's member id stands for (empty when never asked).
    QString memberName(ole::DispId member) { return nameOf(member); }

private:
    QString nameOf(ole::DispId member)
    {
        QMutexLocker guard(&FLock);
        auto it = FNames.find(member);
        return it == FNames.end() ? QString() : it->second;
    }
    static ole::OleVariant unwrapped(const ole::OleVariant& value)
    {
        if (value.vt() != ole::VT_DISPATCH)
            return value;
        const ole::OleObject object = value.toObject();
        if (auto* layer = dynamic_cast<PassThroughDispatch*>(object.dispatch().get()))
            return ole::OleObject(layer->FInner);
        return value;
    }

    std::shared_ptr<ole::Dispatch> FInner;
    QMutex FLock;
    std::map<ole::DispId, QString> FNames;
};

} // namespace scribane::testing
