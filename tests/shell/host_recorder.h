#pragma once
// The Word of a host process behind a thin layer that passes every call
// through and notes, for each Documents.Open, the document and the process
// of the host that was asked to open it. Registered under a versioned ProgID
// of its own for one test (a job whose AppVersion code names it) over
// "Word.Application", so which host did which document is known exactly,
// however fast the job runs. The layer answers for the host's process as the
// host's own objects do (its id, whether it has gone).

#include "pass_through_dispatch.h"
#include "platform/ole/dispatch.h"
#include "platform/ole/progid.h"

#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>

namespace scribane::testing {

class HostRecorder : public PassThroughDispatch {
public:
    struct Shared {
        // Document file names (without folder) in the order they were opened,
        // with the host process that was asked.
        QList<QPair<QString, std::int64_t>> opened() const
        {
            QMutexLocker guard(&lock);
            return FOpened;
        }
        // The host of the document first opened under `name`; 0 when none.
        std::int64_t hostOf(const QString& name) const
        {
            QMutexLocker guard(&lock);
            for (const auto& [file, pid] : FOpened)
                if (file == name)
                    return pid;
            return 0;
        }
        // The hosts asked, in the order they were first asked.
        QList<std::int64_t> hosts() const
        {
            QMutexLocker guard(&lock);
            QList<std::int64_t> pids;
            for (const auto& entry : FOpened)
                if (!pids.contains(entry.second))
                    pids << entry.second;
            return pids;
        }
        void record(const QString& name, std::int64_t pid)
        {
            QMutexLocker guard(&lock);
            FOpened.append({name, pid});
        }
        // Every host started through the layer, whether it opened a
        // document or not, in the order they were started.
        QList<std::int64_t> started() const
        {
            QMutexLocker guard(&lock);
            return FStarted;
        }
        void recordStart(std::int64_t pid)
        {
            QMutexLocker guard(&lock);
            FStarted.append(pid);
        }

    private:
        mutable QMutex lock;
        QList<QPair<QString, std::int64_t>> FOpened;
        QList<std::int64_t> FStarted;
    };

    HostRecorder(std::shared_ptr<ole::Dispatch> inner, std::shared_ptr<Shared> shared)
        : PassThroughDispatch(std::move(inner)), FShared(std::move(shared))
    {
    }

    // Registers the layer over "Word.Application" for `progId`.
    static void registerFor(const QString& progId, const std::shared_ptr<Shared>& shared)
    {
        // A local server of its own, so it wins over the host program's
        // "Word.Application.*".
        ole::registerProgId(
            progId,
            [shared](const QString&) -> std::shared_ptr<ole::Dispatch> {
                std::shared_ptr<ole::Dispatch> word = ole::createOleObject(QStringLiteral("Word.Application")).dispatch();
                shared->recordStart(word->serverProcessId());
                return std::make_shared<HostRecorder>(std::move(word), shared);
            },
            ole::ServerContext::LocalServer);
    }

protected:
    void before(const QString& member, const QList<ole::OleVariant>& arguments) override
    {
        if (member.compare(QLatin1String("Open"), Qt::CaseInsensitive) == 0 && !arguments.isEmpty())
            FShared->record(arguments.front().toString().section(QLatin1Char('/'), -1), inner()->serverProcessId());
    }

    std::shared_ptr<ole::Dispatch> layered(std::shared_ptr<ole::Dispatch> object, const QString&,
                                           const QList<ole::OleVariant>&) override
    {
        return std::make_shared<HostRecorder>(std::move(object), FShared);
    }

private:
    std::shared_ptr<Shared> FShared;
};

} // namespace scribane::testing
