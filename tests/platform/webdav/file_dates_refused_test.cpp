// A server that does not keep the dates of its files: the failure carries
// the server's answer as its reason, so the row that reports it says why.

#include "platform/system/last_error.h"
#include "platform/webdav/net_errors.h"
#include "platform/webdav/unc_names.h"
#include "platform/webdav/webdav_files.h"
#include "tests/support/apache_server.h"

#include <gtest/gtest.h>

namespace scribane::platform {
namespace {

TEST(FileDatesRefused, TheServersAnswerIsTheReason)
{
    if (!test::ApacheAvailable())
        GTEST_SKIP() << "apache2 is not installed";
    test::ApacheOptions options;
    // The /nodates/ location allows every method but PROPPATCH and denies PROPPATCH, so dates can
    // be read while setting them gets 403 Forbidden.
    options.extraConfig << QStringLiteral("<Location \"/nodates/\">") << QStringLiteral("  Dav On")
                        << QStringLiteral("  <LimitExcept PROPPATCH>") << QStringLiteral("    Require all granted")
                        << QStringLiteral("  </LimitExcept>") << QStringLiteral("  <Limit PROPPATCH>")
                        << QStringLiteral("    Require all denied") << QStringLiteral("  </Limit>")
                        << QStringLiteral("</Location>");
    test::ApacheServer server(options);
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    ASSERT_TRUE(server.writeFile(QStringLiteral("nodates/a.docx"), "document"));
    const QString unc = uncFromUrl(server.httpUrl(QStringLiteral("/nodates/a.docx")));

    // PROPFIND is still allowed, so reading the times must work.
    ASSERT_TRUE(remoteReadFileTimes(unc).has_value()) << lastError();
    // Only the second time is given; the write fails on the refused PROPPATCH.
    EXPECT_FALSE(remoteWriteFileTimes(unc, std::nullopt, fileTimeFromUnix(1577836800, 0), std::nullopt));
    // Taken right after the failed call, before anything else can set the last error.
    const std::uint32_t code = lastError();
    EXPECT_EQ(code, NET_ERROR_ACCESS_DENIED);
    // The reason text carries the server's status, 403 Forbidden.
    EXPECT_EQ(netFailureReason(code), QStringLiteral("the server does not keep the file dates; it answered 403 Forbidden"));
}

} // namespace
} // namespace scribane::platform
