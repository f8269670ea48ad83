#pragma once
// Real jobs over SharePoint libraries into a real status window: the real
// SharePoint objects for the test, and no log-on or password of one test
// left to the next.

#include "tests/shell/status_window_job_fixture.h"

#include "platform/webdav/net_connections.h"
#include "sharepoint/credential_store.h"
#include "sharepoint/easy_sharepoint.h"

namespace scribane::testing {

class SharePointJobTest : public StatusWindowJobTest {
protected:
    void SetUp() override
    {
        StatusWindowJobTest::SetUp();
        previousFactory = SetSharePointFactory(SharePointObjectsFactory());
        factorySet = true;
    }

    void TearDown() override
    {
        if (factorySet)
            SetSharePointFactory(previousFactory);
        QStringList names;
        platform::NetConnections().enumConnections(&names);
        for (const QString& name : names)
            platform::NetConnections().cancelConnection(name, platform::CONNECT_UPDATE_PROFILE, true);
        ForgetUrlPasswords();
        StatusWindowJobTest::TearDown();
    }

    std::shared_ptr<ISharePointFactory> previousFactory;
    bool factorySet = false;
};

} // namespace scribane::testing
