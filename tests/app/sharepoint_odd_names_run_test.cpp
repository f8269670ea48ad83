// The program run from the command line with /G over a library on apache
// (Basic log-on, the password in the user's ~/.netrc) whose folder and
// documents are named with spaces, accented, Cyrillic and CJK letters and
// "&<>,#%: the run ends with 0, every document is replaced on the server,
// and the library holds the same names afterwards and nothing more.
#include "tests/app/unattended_run_fixture.h"

#include "tests/platform/word/docx_fixture.h"
#include "tests/support/apache_server.h"
#include "tests/support/test_environment.h"

#include <QUrl>

namespace scribane::testing {
namespace {

const QString LibraryFolder = QStringLiteral("Biblioth\u00e8que \u00f1 #&%");
const QStringList LibraryDocuments = {
    QStringLiteral("R\u00e9 sum\u00e9 \"A&B\" <1>,#2 50%.docx"),
    QStringLiteral("Dossier \u00f1 #&%/R\u00e9 sum\u00e9 \"A&B\" <1>,#2 50%.docx"),
    QStringLiteral("Dossier \u00f1 #&%/\u0414\u043e\u0433\u043e\u0432\u043e\u0440 & \u5951\u7d04 #3 100%.docx"),
};

// Every file below `folder`, but for apache's own property store (".DAV").
QStringList FilesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = QDir(folder).relativeFilePath(it.next());
        if (!file.startsWith(QLatin1String(".DAV/")) && !file.contains(QLatin1String("/.DAV/")))
            files << file;
    }
    files.sort();
    return files;
}

class SharePointOddNamesRun : public UnattendedRun {
protected:
    void SetUp() override
    {
        UnattendedRun::SetUp();
        if (IsSkipped())
            return;
        if (!test::ApacheAvailable())
            GTEST_SKIP() << "apache2 is not installed";
    }
};

TEST_F(SharePointOddNamesRun, ALibraryWithOddNamesEndsWithZeroAndEveryDocumentReplacedUnderItsOwnName)
{
    test::ApacheServer server;
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    const QByteArray document = word::test::DocxBuilder(word::test::para({"The colour of the fence."})).bytes();
    for (const QString& name : LibraryDocuments)
        ASSERT_TRUE(server.writeFile(QStringLiteral("dav/") + LibraryFolder + QLatin1Char('/') + name, document));
    const QString onDisk = server.documentRoot() + QStringLiteral("/dav/") + LibraryFolder;
    QStringList expected = LibraryDocuments;
    expected.sort();
    ASSERT_EQ(FilesBelow(onDisk), expected);
    const QString home = root.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home));
    ASSERT_TRUE(WriteNetrcFile(home + QStringLiteral("/.netrc"), QStringLiteral("127.0.0.1"), server.userName(),
                               server.password()));

    // The address as a browser gives it, naming the user alone.
    QString library =
        server.httpUrl(QStringLiteral("/dav/") + QString::fromLatin1(QUrl::toPercentEncoding(LibraryFolder)) + "/");
    library.replace(QStringLiteral("http://"), QStringLiteral("http://") + server.userName() + QLatin1Char('@'));
    const QString job = writeJob(QStringLiteral("library.SBJ"),
                                 {{"<StartFolder/>", "<StartFolder>" + library.toUtf8() + "</StartFolder>"},
                                  {"<FileType>*.doc*</FileType>", "<FileType>*.docx</FileType>"},
                                  {"<FileMode>2</FileMode>", "<FileMode>0</FileMode>"}});
    EXPECT_EQ(run({QStringLiteral("/F=") + job, QStringLiteral("/G"), QStringLiteral("/Q")}), 0) << printed();

    for (const QString& name : LibraryDocuments) {
        const QByteArray text = partText(onDisk + QLatin1Char('/') + name, QStringLiteral("word/document.xml"));
        EXPECT_TRUE(text.contains("The color of the fence.")) << name.toStdString() << ": " << text.toStdString();
    }
    EXPECT_EQ(FilesBelow(onDisk), expected);
    EXPECT_FALSE(logged().contains(server.password().toUtf8()));
}

} // namespace
} // namespace scribane::testing
