#include "sharepoint/sharepoint.h"

#include "platform/rtl/exception.h"
#include "sharepoint/url_credentials.h"
#include "tests/support/scripted_messages.h"

#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

namespace scribane {
namespace {

QString repeated(QChar c, int count)
{
    return QString(count, c);
}

TEST(SharePointUrls, WhatIsASharePointAddress)
{
    struct Case {
        const char* path;
        bool expected;
    };
    const Case cases[] = {
        {"https://contoso.sharepoint.com/sites/a/Shared Documents/", true},
        {"HTTPS://Host/Lib/a.docx", true},
        {"Http://host", true},
        {"http://user:secret@host/lib/", true},
        {"ftp://host/lib/", false},
        {"http:///nohost", false},
        {"http:/host/lib", false},
        {"\\\\host\\lib\\a.docx", false},
        {"/tmp", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TSharePoint::isSharePointURL(QString::fromUtf8(c.path)), c.expected) << c.path;
}

TEST(SharePointUrls, UncAndUrlFormsMapBothWays)
{
    struct Case {
        const char* url;
        const char* unc;
        const char* back;
    };
    const Case cases[] = {
        {"http://host/lib/a.docx", R"(\\host\lib\a.docx)", "http://host/lib/a.docx"},
        {"https://host/lib/a.docx", R"(\\host@SSL\lib\a.docx)", "https://host/lib/a.docx"},
        {"https://u:p@h:8443/lib/x.docx#top", R"(\\h@SSL@8443\lib\x.docx)", "https://h:8443/lib/x.docx"},
        {"http://h:8080/p/", R"(\\h@8080\p\)", "http://h:8080/p/"},
        {"https://h:443/a%20b/c.docx", R"(\\h@SSL\a%20b\c.docx)", "https://h/a%20b/c.docx"},
    };
    for (const Case& c : cases) {
        const QString unc = TSharePoint::GetUNCFromURL(QString::fromUtf8(c.url));
        EXPECT_EQ(unc, QString::fromUtf8(c.unc)) << c.url;
        EXPECT_EQ(TSharePoint::GetURLFromUNC(unc), QString::fromUtf8(c.back)) << c.url;
        EXPECT_EQ(TSharePoint::ToUrl(unc), QString::fromUtf8(c.back)) << c.url;
    }
    EXPECT_EQ(TSharePoint::GetUNCFromURL(QString()), QString());
    EXPECT_EQ(TSharePoint::GetURLFromUNC(QString()), QString());
    EXPECT_EQ(TSharePoint::ToUrl(QStringLiteral("HTTPS://h/x")), QStringLiteral("HTTPS://h/x"));
}

TEST(SharePointUrls, ToUrlRefusesOtherTexts)
{
    for (const QString& text : {QString(), QStringLiteral("/local/a.docx"), QStringLiteral("ftp://h/x")}) {
        try {
            TSharePoint::ToUrl(text);
            ADD_FAILURE() << text.toStdString();
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Not implemented: ") + text);
        }
    }
}

TEST(SharePointUrls, CredentialsAreTakenOutAndPutIn)
{
    QString user;
    QString password;
    EXPECT_EQ(TSharePoint::GetUrlNoCredentials(QStringLiteral("https://me%40x:p%3Aw@h/l/a.docx#b"), &user, &password),
              QStringLiteral("https://h/l/a.docx"));
    EXPECT_EQ(user, QStringLiteral("me@x"));
    EXPECT_EQ(password, QStringLiteral("p:w"));
    EXPECT_EQ(TSharePoint::GetUrlNoCredentials(QString(), &user, &password), QString());
    EXPECT_TRUE(user.isEmpty());
    EXPECT_TRUE(password.isEmpty());
    EXPECT_EQ(TSharePoint::GetUrlWithCredentials(QStringLiteral("https://old@h/l/"), QStringLiteral("u"),
                                                 QStringLiteral("p w")),
              QStringLiteral("https://u:p%20w@h/l/"));
    EXPECT_EQ(TSharePoint::GetUrlWithCredentials(QStringLiteral("https://h/l/#x"), QStringLiteral("u"), QString()),
              QStringLiteral("https://u@h/l/"));
    EXPECT_EQ(TSharePoint::GetUrlWithCredentials(QStringLiteral("https://a:b@h/l/"), QString(), QStringLiteral("p")),
              QStringLiteral("https://h/l/"));
    EXPECT_EQ(TSharePoint::GetUrlWithCredentials(QString(), QStringLiteral("u"), QStringLiteral("p")), QString());
    EXPECT_EQ(TSharePoint::StripFileMask(QStringLiteral(R"(\\h\lib\*.docx)")), QStringLiteral(R"(\\h\lib\)"));
    EXPECT_EQ(TSharePoint::StripFileMask(QStringLiteral(R"(\\h\lib\a.docx)")), QStringLiteral(R"(\\h\lib\a.docx)"));
}

// Each case uses a host of its own: an address that passed is not checked
// again.
struct LimitCase {
    const char* name;
    QString url;
    QString shownName; // empty: passes
    int limit;
};

class UrlLimits : public ::testing::TestWithParam<int> {};

QList<LimitCase> limitCases()
{
    const QString a128 = repeated(QLatin1Char('a'), 128);
    const QString a129 = repeated(QLatin1Char('a'), 129);
    const QString seg100 = repeated(QLatin1Char('s'), 100);
    return {
        {"segment128", QStringLiteral("https://l1/") + a128 + QStringLiteral("/x.docx"), {}, 0},
        {"segment129", QStringLiteral("https://l2/") + a129 + QStringLiteral("/x.docx"), a129, 128},
        {"document128", QStringLiteral("https://l3/lib/") + a128, {}, 0},
        {"document129", QStringLiteral("https://l4/lib/") + a129, a129, 128},
        // "%20" counts as one character: 43 escapes and 85 letters make 128.
        {"escapes128", QStringLiteral("https://l5/lib/") + QStringLiteral("%20").repeated(43) + repeated('e', 85), {}, 0},
        {"escapes129", QStringLiteral("https://l6/lib/") + QStringLiteral("%20").repeated(43) + repeated('e', 86),
         QStringLiteral(" ").repeated(43) + repeated('e', 86), 128},
        // Path "/" + 2 x (127 + "/") = 257 characters; 256 passes.
        {"path256", QStringLiteral("https://l7/") + repeated('p', 126) + QLatin1Char('/') + repeated('q', 127) +
                        QLatin1Char('/'),
         {}, 0},
        {"path257", QStringLiteral("https://l8/") + repeated('p', 127) + QLatin1Char('/') + repeated('q', 127) +
                        QLatin1Char('/'),
         QStringLiteral("the full path"), 256},
        // Path 1 + 2 x 101 = 203, document 57 or 58: 260 or 261. At 260 the
        // file path passes and the host then makes it too long.
        {"file260", QStringLiteral("https://l9/") + seg100 + QStringLiteral("/") + seg100 + QStringLiteral("/") +
                        repeated('d', 57),
         QStringLiteral("the full file path with domain/server"), 260},
        {"file261", QStringLiteral("https://la/") + seg100 + QStringLiteral("/") + seg100 + QStringLiteral("/") +
                        repeated('d', 58),
         QStringLiteral("the full file path"), 260},
        // Host "lb" (2) + path 203 + document 55 = 260; 56 gives 261.
        {"domain260", QStringLiteral("https://lb/") + seg100 + QStringLiteral("/") + seg100 + QStringLiteral("/") +
                          repeated('d', 55),
         {}, 0},
        {"domain261", QStringLiteral("https://lc/") + seg100 + QStringLiteral("/") + seg100 + QStringLiteral("/") +
                          repeated('d', 56),
         QStringLiteral("the full file path with domain/server"), 260},
    };
}

TEST_P(UrlLimits, AreCheckedOnDecodedText)
{
    const LimitCase c = limitCases().at(GetParam());
    testing::ScopedMessageScript boxes;
    if (c.shownName.isEmpty()) {
        EXPECT_NO_THROW(TSharePoint::CheckUrlLimits(c.url)) << c.name;
        EXPECT_TRUE(boxes->shown().empty()) << c.name;
        return;
    }
    const QString message =
        QStringLiteral("CheckUrlLimits: %1 is longer than maximum %2 UCS2 characters imposed by SharePoint.")
            .arg(c.shownName)
            .arg(c.limit);
    // Reported and not remembered: the second use is reported again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_THROW(TSharePoint::CheckUrlLimits(c.url), EAbort) << c.name;
        ASSERT_EQ(boxes->shown().size(), static_cast<size_t>(attempt + 1)) << c.name;
        EXPECT_EQ(boxes->shown().back().text, message) << c.name;
    }
    // The address tests are subject to the limits too.
    EXPECT_THROW(TSharePoint::isSharePointURL(c.url), EAbort);
}

INSTANTIATE_TEST_SUITE_P(Cases, UrlLimits, ::testing::Range(0, 12), [](const ::testing::TestParamInfo<int>& info) {
    return std::string(limitCases().at(info.param).name);
});

TEST(SharePointUrls, AnAddressThatPassedIsNotCheckedAgainInOtherCase)
{
    testing::ScopedMessageScript boxes;
    // 65 "ß" pass; upper-cased they are 130 "S", which alone would exceed the
    // document limit: only the passed list lets them through.
    const QString passed = QStringLiteral("https://passed.example/lib/") + repeated(QChar(0x00DF), 65);
    TSharePoint::CheckUrlLimits(passed);
    EXPECT_NO_THROW(TSharePoint::CheckUrlLimits(passed.toUpper()));
    EXPECT_TRUE(boxes->shown().empty());
    EXPECT_THROW(TSharePoint::CheckUrlLimits(QStringLiteral("https://other.example/lib/") + repeated(QLatin1Char('S'), 130)),
                 EAbort);
}

TEST(SharePointUrls, ALimitMessageFromAWorkerIsShownInTheMainThread)
{
    testing::ScopedMessageScript boxes;
    bool aborted = false;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            TSharePoint::CheckUrlLimits(QStringLiteral("https://worker.example/lib/") + repeated('w', 200));
        } catch (const EAbort&) {
            aborted = true;
        }
    }));
    worker->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return worker->isFinished(); }, 20000));
    EXPECT_TRUE(aborted);
    ASSERT_EQ(boxes->shown().size(), 1u);
}

} // namespace
} // namespace scribane
