#include "sharepoint/url_credentials.h"

#include "platform/rtl/exception.h"
#include "platform/webdav/unc_names.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <vector>

namespace scribane {
namespace {

TEST(UrlCredentials, TakenOutOfTheAddress)
{
    struct Case {
        const char* url;
        const char* withoutCredentials;
        const char* user;
        const char* password;
    };
    const Case cases[] = {
        {"https://ann:s3cret@contoso.sharepoint.com/sites/a/Shared%20Documents/a.docx",
         "https://contoso.sharepoint.com/sites/a/Shared%20Documents/a.docx", "ann", "s3cret"},
        {"http://ann@intranet/docs/a.docx", "http://intranet/docs/a.docx", "ann", ""},
        {"http://intranet/docs/a.docx#part", "http://intranet/docs/a.docx", "", ""},
        // Escaped characters in the credentials are decoded; an "@" inside
        // the password is not mistaken for the end of the user information.
        {"https://dom%5Cann:p%3Aw@d@host:8443/lib/?x=1", "https://host:8443/lib/?x=1", "dom\\ann", "p:w@d"},
        // Default ports go; the path is kept as written.
        {"http://u:p@host:80/a b/c.docx", "http://host/a b/c.docx", "u", "p"},
        {"HTTPS://host:443/x", "HTTPS://host/x", "", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        QString user = QStringLiteral("old");
        QString password = QStringLiteral("old");
        EXPECT_EQ(UrlNoCredentials(QString::fromUtf8(c.url), &user, &password), QString::fromUtf8(c.withoutCredentials)) << c.url;
        EXPECT_EQ(user, QString::fromUtf8(c.user)) << c.url;
        EXPECT_EQ(password, QString::fromUtf8(c.password)) << c.url;
        EXPECT_EQ(UrlNoCredentials(QString::fromUtf8(c.url)), QString::fromUtf8(c.withoutCredentials)) << c.url;
    }
}

TEST(UrlCredentials, PutIntoTheAddress)
{
    const QString url = QStringLiteral("https://old:pw@host/lib/a.docx#b");
    EXPECT_EQ(UrlWithCredentials(url, QStringLiteral("ann"), QStringLiteral("s3cret")), QStringLiteral("https://ann:s3cret@host/lib/a.docx"));
    EXPECT_EQ(UrlWithCredentials(url, QStringLiteral("ann"), QString()), QStringLiteral("https://ann@host/lib/a.docx"));
    EXPECT_EQ(UrlWithCredentials(url, QString(), QStringLiteral("ignored")), QStringLiteral("https://host/lib/a.docx"));
    EXPECT_EQ(UrlWithCredentials(QString(), QStringLiteral("ann"), QStringLiteral("pw")), QString());

    // Round trip with characters that must be escaped.
    const QString with = UrlWithCredentials(QStringLiteral("http://host/x"), QStringLiteral("dom\\ann"), QStringLiteral("p:w@d/1"));
    QString user;
    QString password;
    EXPECT_EQ(UrlNoCredentials(with, &user, &password), QStringLiteral("http://host/x"));
    EXPECT_EQ(user, QStringLiteral("dom\\ann"));
    EXPECT_EQ(password, QStringLiteral("p:w@d/1"));
}

// Every spelling of a library folder or document (escaped as a browser
// copies it, as its address bar shows it, as typed, with or without the
// folder's trailing "/") has one shown form, which names the same place.
TEST(UrlCredentials, EverySpellingOfAnAddressIsShownOneWay)
{
    const struct {
        std::vector<const char*> spellings;
        const char* shown;
    } cases[] = {
        {{"https://ann@sp/Shared%20Documents/%D0%9E%D1%82%D0%B4%D0%B5%D0%BB%20%E6%96%87%E6%9B%B8%20%23%26%25/",
          "https://ann@sp/Shared Documents/\u041e\u0442\u0434\u0435\u043b \u6587\u66f8 %23&%25/",
          "https://ann@sp:443/Shared%20Documents/\u041e\u0442\u0434\u0435\u043b%20\u6587\u66f8%20%23&%/"},
         "https://ann@sp/Shared Documents/\u041e\u0442\u0434\u0435\u043b \u6587\u66f8 %23&%/"},
        {{"http://sp:8080/lib/Sub%20Folder", "http://sp:8080/lib/Sub Folder"}, "http://sp:8080/lib/Sub Folder"},
        // A name holding "%20" keeps it escaped, so that it reads back.
        {{"https://sp/lib/rate%2520card.docx"}, "https://sp/lib/rate%2520card.docx"},
        {{"https://sp/lib/a%3Fb.docx#part"}, "https://sp/lib/a%3Fb.docx"},
        {{"https://sp"}, "https://sp"},
    };
    for (const auto& c : cases) {
        for (const char* spelling : c.spellings) {
            const QString shown = UrlAsShown(QString::fromUtf8(spelling));
            EXPECT_EQ(shown, QString::fromUtf8(c.shown)) << spelling;
            // The shown form is shown again unchanged and names the same place.
            EXPECT_EQ(UrlAsShown(shown), shown) << spelling;
            EXPECT_EQ(platform::uncFromUrl(UrlNoCredentials(shown)),
                      platform::uncFromUrl(UrlNoCredentials(QString::fromUtf8(spelling))))
                << spelling;
        }
    }
    // A folder with and without its trailing "/" differs only by it.
    EXPECT_EQ(UrlAsShown(QStringLiteral("https://sp/a%20b")) + QLatin1Char('/'),
              UrlAsShown(QStringLiteral("https://sp/a b/")));
    EXPECT_EQ(UrlAsShown(QString()), QString());
    EXPECT_THROW(UrlAsShown(QStringLiteral("no address")), EArgumentException);
}

TEST(UrlCredentials, TextsWithoutProtocolOrHostRaiseWithoutShowingThem)
{
    for (const char* text : {"no-address", "http:///path", "https://user:secret@/lib"}) {
        try {
            UrlNoCredentials(QString::fromUtf8(text));
            ADD_FAILURE() << text;
        } catch (const EArgumentException& error) {
            EXPECT_FALSE(error.message().contains(QStringLiteral("secret")));
        }
    }
    EXPECT_THROW(UrlWithCredentials(QStringLiteral("no-address"), QStringLiteral("u"), QStringLiteral("p")), EArgumentException);
}

} // namespace
} // namespace scribane
