// Which addresses the text download fetches, and that a refused one fails
// without a request.

#include "platform/http/http_get.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace scribane::platform {
namespace {

TEST(HttpGet, OnlyHttpsOrLoopbackHttpIsFetched)
{
    const struct {
        const char* url;
        bool fetched;
    } cases[] = {
        {"https://www.quorvel.com/versions.txt?name=", true},
        {"http://127.0.0.1:8080/versions.txt", true},
        {"http://[::1]:8080/versions.txt", true},
        {"http://localhost/versions.txt", true},
        {"http://www.quorvel.com/versions.txt", false},
        {"http://10.0.0.1/versions.txt", false},
        {"file:///etc/passwd", false},
        {"ftp://127.0.0.1/versions.txt", false},
        {"https:///no-host", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsFetchableUrl(QUrl(QString::fromLatin1(c.url))), c.fetched) << c.url;
}

TEST(HttpGet, ARefusedAddressFailsAfterTheCall)
{
    THTTPGet get;
    QSignalSpy failed(&get, &THTTPGet::OnError);
    QSignalSpy done(&get, &THTTPGet::OnDoneString);
    get.URL = QStringLiteral("http://www.quorvel.com/versions.txt");
    get.GetString();
    EXPECT_EQ(failed.count(), 0) << "reported once the caller is back in the event loop";
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 10000);
    EXPECT_EQ(done.count(), 0);
    EXPECT_FALSE(get.busy());
}

} // namespace
} // namespace scribane::platform
