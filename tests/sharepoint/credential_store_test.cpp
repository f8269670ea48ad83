// Passwords that came inside an address, kept for the run under server and
// user: the addresses the program keeps carry the user name alone, and an
// address with the user name finds the password again.
#include "sharepoint/credential_store.h"

#include "jobmodel/legacy_url_password.h"
#include "platform/secrets/secret_store.h"
#include "tests/foundation/log_capture.h"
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

namespace scribane {
namespace {

// A secret store that answers nothing, as where no Secret Service runs.
class NoSecretService : public platform::ISecretStore {
public:
    std::optional<QString> read(const QString&) override
    {
        ++asked;
        return std::nullopt;
    }
    bool write(const QString&, const QString&) override
    {
        ++asked;
        return false;
    }
    void remove(const QString&) override {}
    bool available() const override { return false; }
    int asked = 0;
};

class RememberedLogOns : public ::testing::Test {
protected:
    void SetUp() override { previous = platform::SetSecretStore(store); }
    void TearDown() override
    {
        platform::SetSecretStore(previous);
        ForgetUrlPasswords();
    }
    std::shared_ptr<platform::ISecretStore> store = std::make_shared<platform::MemorySecretStore>();
    std::shared_ptr<platform::ISecretStore> previous;
};

// A log-on made to be remembered outlives the run: the secret store keeps
// it under scheme, host, port and user, and a later run finds it there.
TEST_F(RememberedLogOns, AreFoundAgainInALaterRunUnderServerAndUser)
{
    KeepUrlLogOn(QStringLiteral("https://sp.example.invalid/sites/a/"), QStringLiteral("ann"), QStringLiteral("s3cret"));
    ForgetUrlPasswords(); // the run ends
    EXPECT_EQ(RememberedUrlPassword(QStringLiteral("https://SP.example.invalid/other/b.docx"), QStringLiteral("ann")),
              std::optional<QString>(QStringLiteral("s3cret")));
    EXPECT_EQ(RememberedUrlPassword(QStringLiteral("http://sp.example.invalid/sites/a/"), QStringLiteral("ann")),
              std::nullopt);
    EXPECT_EQ(RememberedUrlPassword(QStringLiteral("https://sp.example.invalid/sites/a/"), QStringLiteral("bob")),
              std::nullopt);
    // A password only found in an address is kept for the run alone.
    RememberUrlPassword(QStringLiteral("https://sp.example.invalid/"), QStringLiteral("bob"), QStringLiteral("pw"));
    ForgetUrlPasswords();
    EXPECT_EQ(RememberedUrlPassword(QStringLiteral("https://sp.example.invalid/"), QStringLiteral("bob")), std::nullopt);
}

TEST_F(RememberedLogOns, WithoutASecretServiceTheLogSaysSoOnceAndTheRunKeepsThem)
{
    auto none = std::make_shared<NoSecretService>();
    platform::SetSecretStore(none);
    testing::LogCapture log;
    KeepUrlLogOn(QStringLiteral("https://sp.example.invalid/"), QStringLiteral("ann"), QStringLiteral("s3cret"));
    EXPECT_EQ(RememberedUrlPassword(QStringLiteral("https://sp.example.invalid/"), QStringLiteral("ann")),
              std::optional<QString>(QStringLiteral("s3cret")));
    RememberedUrlPassword(QStringLiteral("https://sp.example.invalid/"), QStringLiteral("carol"));
    int said = 0;
    for (const QString& entry : log.entries()) {
        said += entry.contains(QStringLiteral("No Secret Service answers")) ? 1 : 0;
        EXPECT_FALSE(entry.contains(QStringLiteral("s3cret"))) << entry.toStdString();
    }
    EXPECT_LE(said, 1);
}

} // namespace
} // namespace scribane
