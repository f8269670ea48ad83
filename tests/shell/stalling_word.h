#pragma once
// A Word that stops answering: the Word stand-in behind a thin layer that
// passes every call through, except that saving one chosen document blocks
// until the test lets it go, and then fails as a call into a Word that was
// ended does. Registered under a versioned ProgID of its own for one test
// (a job whose AppVersion code names it), so the stand-in stays as it was.

#include "platform/ole/dispatch.h"
#include "platform/ole/ole_errors.h"
#include "platform/ole/progid.h"

#include <QMutex>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

namespace scribane::testing {

class StallPoint {
public:
    // The job's thread blocks here until released.
    void block()
    {
        std::unique_lock guard(FLock);
        FEntered = true;
        FChanged.notify_all();
        FChanged.wait(guard, [this] { return FReleased; });
    }
    void release()
    {
        {
            std::lock_guard guard(FLock);
            FReleased = true;
        }
        FChanged.notify_all();
    }
    bool entered() const
    {
        std::lock_guard guard(FLock);
        return FEntered;
    }

private:
    mutable std::mutex FLock;
    std::condition_variable FChanged;
    bool FEntered = false;
    bool FReleased = false;
};

class StallingDispatch : public ole::Dispatch {
public:
    struct Shared {
        QString stallingFile; // the file name of the document whose Save blocks
        StallPoint stall;
        std::atomic<int> applications{0};
    };

    StallingDispatch(std::shared_ptr<ole::Dispatch> inner, std::shared_ptr<Shared> shared, QString file)
        : FInner(std::move(inner)), FShared(std::move(shared)), FFile(std::move(file))
    {
    }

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
        if (name.compare(QLatin1String("Save"), Qt::CaseInsensitive) == 0 && !FShared->stallingFile.isEmpty() &&
            FFile.endsWith(QLatin1Char('/') + FShared->stallingFile)) {
            FShared->stall.block();
            // Word was ended under the call.
            throw ole::EOleSysError(QStringLiteral("The remote procedure call failed."),
                                    static_cast<ole::HResult>(0x800706BE));
        }
        QList<ole::OleVariant> arguments;
        for (const ole::OleVariant& value : positional)
            arguments << unwrapped(value);
        QList<ole::DispatchArgument> namedArguments;
        for (const ole::DispatchArgument& argument : named)
            namedArguments.append({argument.id, unwrapped(argument.value)});
        const ole::OleVariant result = FInner->invoke(member, kind, arguments, namedArguments);
        if (result.vt() != ole::VT_DISPATCH || result.toObject().isNull())
            return result;
        // A document opened by name carries its file; the rest inherit.
        QString file = FFile;
        if (name.compare(QLatin1String("Open"), Qt::CaseInsensitive) == 0 && !arguments.isEmpty())
            file = arguments.front().toString();
        return ole::OleObject(std::make_shared<StallingDispatch>(result.toObject().dispatch(), FShared, file));
    }

    // Registers the layer over the stand-in for `progId`.
    static void registerFor(const QString& progId, const std::shared_ptr<Shared>& shared)
    {
        ole::registerProgId(progId, [shared](const QString&) -> std::shared_ptr<ole::Dispatch> {
            ++shared->applications;
            return std::make_shared<StallingDispatch>(
                ole::createOleObject(QStringLiteral("Word.Application")).dispatch(), shared, QString());
        });
    }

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
        if (auto* layer = dynamic_cast<StallingDispatch*>(object.dispatch().get()))
            return ole::OleObject(layer->FInner);
        return value;
    }

    std::shared_ptr<ole::Dispatch> FInner;
    std::shared_ptr<Shared> FShared;
    QString FFile;
    QMutex FLock;
    std::map<ole::DispId, QString> FNames;
};

} // namespace scribane::testing
