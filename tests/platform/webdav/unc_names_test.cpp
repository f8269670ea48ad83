/*
 * Checks the mapping between http(s) addresses and UNC names in both directions. https adds "@SSL"
 * after the host, a non-default port adds "@port" after that, and percent escapes pass through
 * unchanged. Credentials, default ports, parameters and bookmark are dropped on the way to a UNC
 * name. Texts that are neither form map to an empty string. uncParent climbs one name at a time
 * until it reaches "\\".
 */
#include "platform/webdav/unc_names.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace scribane::platform {
namespace {

struct UncCase {
    const char* url;
    const char* unc;
};

class UncFromUrlTable : public ::testing::TestWithParam<UncCase> {};

TEST_P(UncFromUrlTable, MapsBothWays)
{
    const UncCase& c = GetParam();
    EXPECT_EQ(uncFromUrl(QString::fromUtf8(c.url)), QString::fromUtf8(c.unc));
    EXPECT_EQ(urlFromUnc(QString::fromUtf8(c.unc)), QString::fromUtf8(c.url));
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, UncFromUrlTable,
    ::testing::Values(UncCase{"http://host/lib/a.docx", R"(\\host\lib\a.docx)"},
                      UncCase{"https://host/lib/a.docx", R"(\\host@SSL\lib\a.docx)"},
                      UncCase{"https://h:8443/p", R"(\\h@SSL@8443\p)"},
                      UncCase{"http://h:8080/p", R"(\\h@8080\p)"},
                      UncCase{"http://h/sites/a%20b/", R"(\\h\sites\a%20b\)"},
                      UncCase{"http://h", R"(\\h)"}));

TEST(UncNames, DropsCredentialsDefaultPortsParametersAndBookmark)
{
    EXPECT_EQ(uncFromUrl(QStringLiteral("https://u:p@h:443/l/a.docx?x=1#b")), QStringLiteral(R"(\\h@SSL\l\a.docx)"));
    // The scheme matches whatever its case, and port 80 on http is dropped like 443 on https.
    EXPECT_EQ(uncFromUrl(QStringLiteral("HTTP://h:80/l")), QStringLiteral(R"(\\h\l)"));
}

TEST(UncNames, RejectsTextsThatAreNoAddressOrUncName)
{
    EXPECT_EQ(uncFromUrl(QString()), QString());
    EXPECT_EQ(uncFromUrl(QStringLiteral("ftp://h/x")), QString());
    EXPECT_EQ(uncFromUrl(QStringLiteral("http:///x")), QString());
    EXPECT_EQ(urlFromUnc(QStringLiteral("/local/x")), QString());
    EXPECT_EQ(urlFromUnc(QStringLiteral(R"(\\)")), QString());
}

TEST(UncNames, ParentsClimbToTheRoot)
{
    QString unc = QStringLiteral(R"(\\h@SSL\sites\lib\a.docx)");
    QStringList seen;
    // The loop ends only when "\\" is reached. Each parent keeps its trailing backslash, as the
    // expected list shows.
    while (unc != QStringLiteral(R"(\\)")) {
        unc = uncParent(unc);
        seen << unc;
    }
    EXPECT_EQ(seen, (QStringList{QStringLiteral(R"(\\h@SSL\sites\lib\)"), QStringLiteral(R"(\\h@SSL\sites\)"),
                                 QStringLiteral(R"(\\h@SSL\)"), QStringLiteral(R"(\\)")}));
    // uncServer keeps the whole server part, both "@SSL" and "@8443", and drops the path.
    EXPECT_EQ(uncServer(QStringLiteral(R"(\\h@SSL@8443\p\q)")), QStringLiteral(R"(\\h@SSL@8443)"));
}

} // namespace
} // namespace scribane::platform
