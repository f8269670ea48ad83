// One form of a remote path: an address as written (escapes or the
// characters themselves), its UNC name and the path sent to the server,
// each name encoded exactly once whichever way it came in.

#include "platform/webdav/remote_path.h"

#include "platform/webdav/unc_names.h"

#include <gtest/gtest.h>

namespace scribane::platform {
namespace {

TEST(RemotePath, AddressesAsWrittenGiveOnePathEncodedOnce)
{
    const struct {
        const char* written;
        const char* url;
        const char* unc;
        const char* lastName;
    } cases[] = {
        {"https://sp/Shared Documents/a b.docx", "https://sp/Shared%20Documents/a%20b.docx",
         "\\\\sp@SSL\\Shared%20Documents\\a%20b.docx", "a b.docx"},
        {"https://sp/Shared%20Documents/a%20b.docx", "https://sp/Shared%20Documents/a%20b.docx",
         "\\\\sp@SSL\\Shared%20Documents\\a%20b.docx", "a b.docx"},
        {"http://sp:8080/lib/%D0%94%D0%BE%D0%B3.docx", "http://sp:8080/lib/%D0%94%D0%BE%D0%B3.docx",
         "\\\\sp@8080\\lib\\%D0%94%D0%BE%D0%B3.docx", "Дог.docx"},
        {"https://sp:443/lib/契約書.docx", "https://sp/lib/%E5%A5%91%E7%B4%84%E6%9B%B8.docx",
         "\\\\sp@SSL\\lib\\%E5%A5%91%E7%B4%84%E6%9B%B8.docx", "契約書.docx"},
        // "&", "," stand as they are; '"', "<", ">" and "%" are escaped.
        {"https://sp/lib/\"&<>,%23%25.docx", "https://sp/lib/%22&%3C%3E,%23%25.docx",
         "\\\\sp@SSL\\lib\\%22&%3C%3E,%23%25.docx", "\"&<>,#%.docx"},
        // A "%" that starts no escape is itself.
        {"https://sp/lib/100%.docx", "https://sp/lib/100%25.docx", "\\\\sp@SSL\\lib\\100%25.docx", "100%.docx"},
        // Credentials, parameters and bookmark do not belong to the path.
        {"https://ann:pw@sp/lib/a.docx?x=1#top", "https://sp/lib/a.docx", "\\\\sp@SSL\\lib\\a.docx", "a.docx"},
        {"https://sp/lib/", "https://sp/lib/", "\\\\sp@SSL\\lib\\", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        const RemotePath path = RemotePath::fromUrl(QString::fromUtf8(c.written));
        ASSERT_TRUE(path.isValid());
        EXPECT_EQ(path.url(), QString::fromUtf8(c.url));
        EXPECT_EQ(path.unc(), QString::fromUtf8(c.unc));
        EXPECT_EQ(path.fileName(), QString::fromUtf8(c.lastName));
        // Either form read again gives the same path: nothing is encoded twice.
        EXPECT_EQ(RemotePath::fromUrl(path.url()).url(), path.url());
        EXPECT_EQ(RemotePath::fromUnc(path.unc()).url(), path.url());
        EXPECT_EQ(urlFromUnc(uncFromUrl(QString::fromUtf8(c.written))), path.url());
    }
}

TEST(RemotePath, NamesAreEncodedAsNames)
{
    const RemotePath folder = RemotePath::fromUrl(QStringLiteral("https://sp/Shared%20Documents/"));
    // A name listed by the server is never read for escapes.
    EXPECT_EQ(folder.child(QStringLiteral("50%20off.docx")).url(), QStringLiteral("https://sp/Shared%20Documents/50%2520off.docx"));
    EXPECT_EQ(folder.child(QStringLiteral("a/b")).encodedPath(), QStringLiteral("/Shared%20Documents/a%2Fb"));
    EXPECT_EQ(encodePathName(QStringLiteral("a b&c")), QStringLiteral("a%20b&c"));
    EXPECT_EQ(encodedPathAsWritten(QStringLiteral("/a b/a%20b/%zz")), QStringLiteral("/a%20b/a%20b/%25zz"));
}

// The shown form decodes every name but for what would read otherwise, so
// that it reads back as written to the same path.
TEST(RemotePath, TheShownFormIsDecodedAndReadsBackToTheSameNames)
{
    const struct {
        const char* name;
        const char* shown;
    } cases[] = {
        {"a b.docx", "a b.docx"},
        {"\u0414\u043e\u0433 \u5951\u7d04.docx", "\u0414\u043e\u0433 \u5951\u7d04.docx"},
        {"\"&<>,'.docx", "\"&<>,'.docx"},
        {"100%.docx", "100%.docx"},
        {"a %20 b.docx", "a %2520 b.docx"},
        {"#2 50%.docx", "%232 50%.docx"},
        {"why?.docx", "why%3F.docx"},
        {"a/b\\c", "a%2Fb%5Cc"},
        {"tab\there", "tab%09here"},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(shownPathName(name), QString::fromUtf8(c.shown)) << c.name;
        EXPECT_EQ(decodePathAsWritten(shownPathName(name)), name) << c.name;
    }
    // Generated names of the characters that matter, read back.
    const QString alphabet = QStringLiteral("a %#?&/\\\"<>,'0F\u0444\u5951\t;");
    std::uint32_t seed = 72;
    for (int i = 0; i < 500; ++i) {
        QString name;
        const int length = 1 + int(seed % 9);
        for (int j = 0; j < length; ++j) {
            seed = seed * 1103515245u + 12345u;
            name += alphabet.at(int((seed >> 16) % std::uint32_t(alphabet.size())));
        }
        const QString shown = shownPathName(name);
        ASSERT_EQ(decodePathAsWritten(shown), name) << qPrintable(shown);
        const QString address = QStringLiteral("https://sp/lib/") + shown;
        ASSERT_EQ(RemotePath::fromUrl(address).fileName(), name) << qPrintable(address);
        ASSERT_EQ(RemotePath::fromUrl(address).url(), QStringLiteral("https://sp/lib/") + encodePathName(name));
    }
    // Either spelling of a path gives one shown path, its trailing "/" kept.
    for (const char* written : {"/Shared Documents/\u0414 %23&%25/", "/Shared%20Documents/%D0%94%20%23&%25/"})
        EXPECT_EQ(shownPathAsWritten(QString::fromUtf8(written)),
                  QStringLiteral("/Shared Documents/\u0414 %23&%/"))
            << written;
}

TEST(RemotePath, TextsThatAreNoRemotePathAreInvalid)
{
    for (const char* text : {"", "ftp://sp/lib", "https:///lib", "sp/lib", "https://sp:port/lib"})
        EXPECT_FALSE(RemotePath::fromUrl(QString::fromUtf8(text)).isValid()) << text;
    for (const char* text : {"", "\\\\", "\\\\@SSL\\lib", "C:\\lib", "\\\\sp@x\\lib"})
        EXPECT_FALSE(RemotePath::fromUnc(QString::fromUtf8(text)).isValid()) << text;
}

} // namespace
} // namespace scribane::platform
