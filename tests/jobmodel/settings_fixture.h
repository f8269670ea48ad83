#pragma once
// A fresh world for settings objects: the application context's own data,
// documents and installation folders, the job-model classes registered, and
// the process-wide log level and settings-file key put back afterwards.

#include "jobmodel_test_support.h"

#include "jobmodel/search_line.h"
#include "jobmodel/settings_cipher.h"
#include "tests/foundation/context/context_fixture.h"

namespace scribane::testing {

class SettingsTest : public ContextTest {
protected:
    void SetUp() override
    {
        ContextTest::SetUp();
        registerJobModel();
        FLogLevel = GetGlobalLogLevel();
    }
    void TearDown() override
    {
        SetSettingsFileKey(QString());
        if (GetGlobalLogLevel() != FLogLevel)
            SetGlobalLogLevel(FLogLevel);
        ContextTest::TearDown();
    }

    QString userFolder() const { return root + QStringLiteral("docs/Quorvel/Scribane/"); }

private:
    TLogLevel FLogLevel = llInfo;
};

} // namespace scribane::testing
