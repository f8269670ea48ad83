#include "engine/connection/office_processes.h"

#include "platform/olehost/child_hosts.h"

#include <QProcess>
#include <QThread>

namespace scribane {

namespace {

class TSystemOfficeProcesses : public IOfficeProcesses {
public:
    std::int64_t processIdOf(const ole::OleObject& application) override
    {
        return application.isNull() ? 0 : application.dispatch()->serverProcessId();
    }
    bool isRunning(std::int64_t pid) override { return olehost::isChildHostRunning(pid); }
    void end(std::int64_t pid, bool force) override { olehost::endChildHost(pid, force); }
    bool startProgram(const QString& program, const QStringList& arguments) override
    {
        return QProcess::startDetached(program, arguments);
    }
    void sleep(int milliseconds) override { QThread::msleep(static_cast<unsigned long>(milliseconds)); }
};

} // namespace

std::shared_ptr<IOfficeProcesses> systemOfficeProcesses()
{
    static const auto processes = std::make_shared<TSystemOfficeProcesses>();
    return processes;
}

} // namespace scribane
