// The SharePoint objects' working address, the address kept without its
// password, the default objects, which report that SharePoint access is not
// available as the caller's error behaviour asks, the real objects' own
// error behaviour and log-in dialog, and the replaceable factory.
#include "sharepoint/easy_sharepoint.h"

#include "foundation/threads/messages.h"
#include "platform/rtl/exception.h"

#include "tests/support/qt_printers.h"
#include "tests/support/scripted_messages.h"

#include <gtest/gtest.h>

#include <thread>

namespace scribane {
namespace {

using testing::ScopedMessageScript;

TEST(EasySharePoint, TheWorkingAddressIsTakenApart)
{
    const auto object = SharePointFactory().createSharePoint(
        {QStringLiteral("https://ann:s3cret@sp.example.invalid/sites/a/Shared%20Documents/a.docx#top"), true,
         TErrorBehavior::ebShowMessage, false, false});
    EXPECT_EQ(object->UserName(), QStringLiteral("ann"));
    EXPECT_EQ(object->Password(), QStringLiteral("s3cret"));
    EXPECT_EQ(object->UrlNoCredentials(), QStringLiteral("https://sp.example.invalid/sites/a/Shared%20Documents/a.docx"));
    EXPECT_EQ(object->UNC(), QStringLiteral("\\\\sp.example.invalid@SSL\\sites\\a\\Shared%20Documents\\a.docx"));
    EXPECT_FALSE(object->UNC().contains(QStringLiteral("s3cret")));
    EXPECT_EQ(object->UrlWithCredentials(), QStringLiteral("https://ann@sp.example.invalid/sites/a/Shared%20Documents/a.docx"));

    object->ClearWorkingUrl();
    for (const QString& part : {object->UserName(), object->Password(), object->UrlNoCredentials(),
                                object->UrlWithCredentials(), object->UNC()})
        EXPECT_TRUE(part.isEmpty());
}

TEST(EasySharePoint, UncNames)
{
    const struct {
        const char* url;
        const char* unc;
    } cases[] = {
        {"http://intranet/docs/a.docx", "\\\\intranet\\docs\\a.docx"},
        {"https://u:p@host:8443/lib/", "\\\\host@SSL@8443\\lib\\"},
        {"http://host:80/x", "\\\\host\\x"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UncFromUrl(QString::fromUtf8(c.url)), QString::fromUtf8(c.unc)) << c.url;
}

TEST(EasySharePoint, AddressesKeepTheUserButNotThePassword)
{
    const struct {
        const char* text;
        const char* kept;
    } cases[] = {
        {"https://ann:s3cret@sp.example.invalid/lib/a.docx", "https://ann@sp.example.invalid/lib/a.docx"},
        {"https://ann@sp.example.invalid/lib/a.docx", "https://ann@sp.example.invalid/lib/a.docx"},
        {"https://sp.example.invalid/lib/", "https://sp.example.invalid/lib/"},
        {"/home/ann/a.docx", "/home/ann/a.docx"},
        {"C:\\docs\\*.doc", "C:\\docs\\*.doc"},
        {"", ""},
        {"://nohost", "://nohost"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UrlWithoutPassword(QString::fromUtf8(c.text)), QString::fromUtf8(c.kept)) << c.text;
}

TEST(EasySharePoint, WithoutTheRemoteLayerEveryOperationFailsAsAsked)
{
    ScopedMessageScript messages;
    const auto object = SharePointFactory().createSharePoint(
        {QStringLiteral("https://sp.example.invalid/lib/a.docx"), true, TErrorBehavior::ebShowMessage, false, false});
    // ebDefault is the object's default, which never shows or raises.
    EXPECT_FALSE(object->Auth(TErrorBehavior::ebDefault, false));
    EXPECT_FALSE(object->Upload(QStringLiteral("/tmp/a.bak"), false, TErrorBehavior::ebIgnore));
    EXPECT_TRUE(messages->shown().empty());
    EXPECT_EQ(object->GetErrors(), SharePointUnavailableText());

    EXPECT_FALSE(object->DeleteFile(TErrorBehavior::ebShowMessage));
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_EQ(messages->shown()[0].text, QStringLiteral("SharePoint access is not available in this version"));

    EXPECT_THROW(object->CheckInFile(TSharePointCheckingType::spctOverwriteCheckin, TErrorBehavior::ebRaiseException),
                 Exception);
}

TEST(EasySharePoint, TheLogInDialogSaysSoAndCountsAsCancelled)
{
    ScopedMessageScript messages;
    const auto login = SharePointFactory().createSharePointUI({});
    login->SetGenericWorkingUrl(QStringLiteral("https://ann:pw@sp.example.invalid/lib/"), true,
                                TErrorBehavior::ebShowMessage);
    EXPECT_FALSE(login->ShowUIAuth());
    EXPECT_TRUE(login->UrlWithCredentials().isEmpty()) << "a cancelled log-in clears the address";
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_EQ(messages->shown()[0].text, SharePointUnavailableText());
}

TEST(EasySharePoint, TheObjectsDefaultNeverShowsOrRaises)
{
    ScopedMessageScript messages;
    const auto object = SharePointObjectsFactory()->createSharePoint(
        {QStringLiteral("http://127.0.0.1:1/lib/a.docx"), false, TErrorBehavior::ebShowMessage, false, false});
    EXPECT_FALSE(object->DeleteFile(TErrorBehavior::ebDefault));
    EXPECT_FALSE(object->GetErrors().isEmpty());
    EXPECT_TRUE(messages->shown().empty());
    EXPECT_THROW(object->DeleteFile(TErrorBehavior::ebRaiseException), Exception);
}

TEST(EasySharePoint, TheLogInDialogIsShownInTheMainThreadOnly)
{
    ScopedMessageScript messages;
    SetServiceModeForced(true);
    const auto login = SharePointObjectsFactory()->createSharePointUI(
        {QStringLiteral("https://ann:pw@sp.example.invalid/lib/"), true, TErrorBehavior::ebIgnore, false, false});
    EXPECT_FALSE(login->ShowUIAuth()) << "in service mode no one could answer it";
    SetServiceModeForced(false);
    EXPECT_TRUE(messages->shown().empty());
    EXPECT_TRUE(login->UrlNoCredentials().isEmpty());

    QString createdError;
    QString shownError;
    std::thread worker([&] {
        try {
            SharePointObjectsFactory()->createSharePointUI({});
        } catch (const Exception& e) {
            createdError = e.message();
        }
        try {
            login->ShowUIAuth();
        } catch (const Exception& e) {
            shownError = e.message();
        }
    });
    worker.join();
    EXPECT_EQ(createdError, QStringLiteral("PROGRAMMING ERROR: created VCL form from non-main thread."));
    EXPECT_EQ(shownError, QStringLiteral("PROGRAMMING ERROR: showing VCL form from non-main thread."));
}

class CountingFactory : public ISharePointFactory {
public:
    std::unique_ptr<TEasySharePoint> createSharePoint(const TEasySharePointOptions&) override
    {
        ++made;
        return nullptr;
    }
    std::unique_ptr<TEasySharePointUI> createSharePointUI(const TEasySharePointOptions&) override
    {
        ++made;
        return nullptr;
    }
    int made = 0;
};

TEST(EasySharePoint, AnInstalledFactoryMakesTheObjectsUntilItIsTakenBack)
{
    auto counting = std::make_shared<CountingFactory>();
    EXPECT_EQ(SetSharePointFactory(counting), nullptr);
    SharePointFactory().createSharePoint({});
    EXPECT_EQ(counting->made, 1);
    EXPECT_EQ(SetSharePointFactory(nullptr), counting);
    EXPECT_NE(SharePointFactory().createSharePoint({}), nullptr) << "the default factory again";
    EXPECT_EQ(counting->made, 1);
}

} // namespace
} // namespace scribane
