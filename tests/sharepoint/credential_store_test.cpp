// Passwords that came inside an address, kept for the run under server and
// user: the addresses the program keeps carry the user name alone, and an
// address with the user name finds the password again.
#include "sharepoint/credential_store.h"

#include "jobmodel/legacy_url_password.h"
#include "sharepoint/easy_sharepoint.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace scribane {
namespace {

class CredentialStore : public ::testing::Test {
protected:
    void TearDown() override
    {
        ForgetUrlPasswords();
        SetLegacyUrlPasswordHook({});
    }
};

TEST_F(CredentialStore, APasswordIsFoundForTheSameServerAndUserOnly)
{
    RememberUrlPassword(QStringLiteral("https://sp.example.invalid/sites/a/doc.docx"), QStringLiteral("ann"),
                        QStringLiteral("s3cret"));
    const struct {
        const char* url;
        const char* user;
        bool found;
    } cases[] = {
        {"https://SP.example.invalid/sites/b/other.docx", "ann", true},
        {"https://sp.example.invalid:443/x", "ann", true},
        {"https://sp.example.invalid:8443/sites/a/doc.docx", "ann", false},
        {"http://sp.example.invalid/sites/a/doc.docx", "ann", false},
        {"https://sp.example.invalid/sites/a/doc.docx", "Ann", false},
        {"https://sp.example.invalid/sites/a/doc.docx", "", false},
        {"https://other.example.invalid/sites/a/doc.docx", "ann", false},
    };
    for (const auto& c : cases) {
        const auto password = RememberedUrlPassword(QString::fromLatin1(c.url), QString::fromLatin1(c.user));
        EXPECT_EQ(password.has_value(), c.found) << c.url << " " << c.user;
        if (password) {
            EXPECT_EQ(*password, QStringLiteral("s3cret"));
        }
    }
}

TEST_F(CredentialStore, AnAddressWithTheUserNameAloneTakesTheKeptPassword)
{
    const auto typed = SharePointFactory().createSharePoint(
        {QStringLiteral("https://ann:s3cret@sp.example.invalid/sites/a/doc.docx"), true, TErrorBehavior::ebIgnore,
         false, false});
    EXPECT_EQ(typed->UrlWithCredentials(), QStringLiteral("https://ann@sp.example.invalid/sites/a/doc.docx"));

    const auto later = SharePointFactory().createSharePoint(
        {QStringLiteral("https://ann@sp.example.invalid/sites/b/next.docx"), true, TErrorBehavior::ebIgnore, false,
         false});
    EXPECT_EQ(later->Password(), QStringLiteral("s3cret"));
    EXPECT_EQ(later->UrlWithCredentials(), QStringLiteral("https://ann@sp.example.invalid/sites/b/next.docx"));

    const auto stranger = SharePointFactory().createSharePoint(
        {QStringLiteral("https://bob@sp.example.invalid/sites/b/next.docx"), true, TErrorBehavior::ebIgnore, false,
         false});
    EXPECT_TRUE(stranger->Password().isEmpty());
}

TEST_F(CredentialStore, APasswordInAnOlderSettingsFileIsKeptForTheRunAndLeavesTheAddress)
{
    EXPECT_EQ(TakeLegacyUrlPassword(QStringLiteral("https://ann:s3cret@sp.example.invalid/sites/docs")),
              QStringLiteral("https://ann@sp.example.invalid/sites/docs"));
    EXPECT_EQ(RememberedUrlPassword(QStringLiteral("https://sp.example.invalid/sites/docs"), QStringLiteral("ann")),
              QStringLiteral("s3cret"));
}

} // namespace
} // namespace scribane
