#include "sharepoint/sharepoint_path.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace scribane {
namespace {

TEST(SharePointPath, AddressesAndLocalPaths)
{
    struct Case {
        const char* path;
        bool expected;
    };
    const Case cases[] = {
        {"https://contoso.sharepoint.com/sites/a/Shared Documents/", true},
        {"http://intranet/docs/a.docx", true},
        {"HTTPS://Host/Lib/", true},
        {"ftp://host/lib/", false},
        {"http:///nohost", false},
        {"/tmp", false},
        {"relative/folder/a.docx", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSharePointPath(QString::fromUtf8(c.path)), c.expected) << c.path;
}

TEST(SharePointPath, ExistingLocalNameIsNeverAnAddress)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A local folder whose name happens to read like an address.
    const QString odd = dir.path() + QStringLiteral("/http:");
    ASSERT_TRUE(QDir().mkpath(odd + QStringLiteral("/host")));
    EXPECT_FALSE(IsSharePointPath(odd + QStringLiteral("/host")));
    EXPECT_FALSE(IsSharePointPath(odd + QStringLiteral("/host/missing.docx")));
}

} // namespace
} // namespace scribane
