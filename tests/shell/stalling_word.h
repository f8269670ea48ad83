#pragma once
// A Word that stops answering: the Word stand-in behind a thin layer that
// passes every call through, except that saving one chosen document blocks
// until the test lets it go, and then fails as a call into a Word that was
// ended does. Registered under a versioned ProgID of its own for one test
// (a job whose AppVersion code names it), so the stand-in stays as it was.

#include "pass_through_dispatch.h"
#include "platform/ole/dispatch.h"
#include "platform/ole/ole_errors.h"
#include "platform/ole/progid.h"

#include <QString>

#include <atomic>
#include <condition_variable>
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

class StallingDispatch : public PassThroughDispatch {
public:
    struct Shared {
        QString stallingFile; // the file name of the document whose Save blocks
        StallPoint stall;
        std::atomic<int> applications{0};
    };

    StallingDispatch(std::shared_ptr<ole::Dispatch> inner, std::shared_ptr<Shared> shared, QString file)
        : PassThroughDispatch(std::move(inner)), FShared(std::move(shared)), FFile(std::move(file))
    {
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

protected:
    void before(const QString& member, const QList<ole::OleVariant>&) override
    {
        if (member.compare(QLatin1String("Save"), Qt::CaseInsensitive) == 0 && !FShared->stallingFile.isEmpty() &&
            FFile.endsWith(QLatin1Char('/') + FShared->stallingFile)) {
            FShared->stall.block();
            // Word was ended under the call.
            throw ole::EOleSysError(QStringLiteral("The remote procedure call failed."),
                                    static_cast<ole::HResult>(0x800706BE));
        }
    }

    std::shared_ptr<ole::Dispatch> layered(std::shared_ptr<ole::Dispatch> object, const QString& member,
                                           const QList<ole::OleVariant>& arguments) override
    {
        // A document opened by name carries its file; the rest inherit.
        QString file = FFile;
        if (member.compare(QLatin1String("Open"), Qt::CaseInsensitive) == 0 && !arguments.isEmpty())
            file = arguments.front().toString();
        return std::make_shared<StallingDispatch>(std::move(object), FShared, file);
    }

private:
    std::shared_ptr<Shared> FShared;
    QString FFile;
};

} // namespace scribane::testing
