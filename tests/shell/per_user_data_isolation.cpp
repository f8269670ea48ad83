// Every test of the main windows starts without remembered per-user window
// data: the process-wide file registries are dropped and the per-user
// folder (LOCALAPPDATA, unless the test sets its own) is a fresh one.
#include "persistence/file_registry.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace scribane::testing {
namespace {

class PerUserDataIsolation : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        FreeApplicationRegistries();
        FFolder = std::make_unique<QTemporaryDir>();
        FHadValue = qEnvironmentVariableIsSet("LOCALAPPDATA");
        FPrevious = qgetenv("LOCALAPPDATA");
        qputenv("LOCALAPPDATA", FFolder->path().toLocal8Bit());
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        FreeApplicationRegistries();
        if (FHadValue)
            qputenv("LOCALAPPDATA", FPrevious);
        else
            qunsetenv("LOCALAPPDATA");
        FFolder.reset();
    }

private:
    std::unique_ptr<QTemporaryDir> FFolder;
    bool FHadValue = false;
    QByteArray FPrevious;
};

[[maybe_unused]] const bool installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new PerUserDataIsolation);
    return true;
}();

} // namespace
} // namespace scribane::testing
