// The user's documents folder comes from the desktop's user-dirs.dirs, not
// from an environment variable that desktops do not set.

#include "foundation/context/registration.h"
#include "foundation/text/language_files.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace scribane::testing {
namespace {

// A home of its own whose desktop configuration names the documents folder
// (or names none); the process variables Qt reads point there meanwhile.
class DocumentsFolderTest : public ::testing::Test {
protected:
    // Each test gets a temporary home with a config folder; the members below point HOME and
    // XDG_CONFIG_HOME into it and override XDG_DOCUMENTS_DIR for the test's lifetime.
    void SetUp() override
    {
        ASSERT_TRUE(FRoot.isValid());
        home = FRoot.path() + QLatin1Char('/');
        QDir().mkpath(home + QStringLiteral("config"));
    }

    // A desktop line is always written; an empty documentsLine leaves the file without a documents
    // entry, and $HOME in it refers to the temporary home.
    void writeUserDirs(const QByteArray& documentsLine)
    {
        QFile file(home + QStringLiteral("config/user-dirs.dirs"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n" + documentsLine + "\n");
    }

    // FRoot is declared before the members that read its path, since members are built in
    // declaration order.
    QTemporaryDir FRoot;
    QString home;
    ScopedProcessVariable FHome{"HOME", FRoot.path()};
    ScopedProcessVariable FConfig{"XDG_CONFIG_HOME", FRoot.path() + QStringLiteral("/config")};
    ScopedProcessVariable FDocuments{"XDG_DOCUMENTS_DIR", QString()};
    ScopedEnvironment env;
};

TEST_F(DocumentsFolderTest, TheDesktopsChoiceIsTheDocumentsFolder)
{
    writeUserDirs("XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"");
    // The desktop's folder is returned with a trailing slash and exists afterwards, while the
    // default Documents folder is not made.
    EXPECT_EQ(environment()->documentsFolder(), home + "Dokumente/");
    EXPECT_EQ(TRegistration::myDocuments(), home + "Dokumente/");
    EXPECT_TRUE(QFileInfo(home + "Dokumente").isDir());
    EXPECT_FALSE(QFileInfo::exists(home + "Documents"));
}

TEST_F(DocumentsFolderTest, WithoutADesktopChoiceTheHomesDocumentsFolder)
{
    // Checked first without any user-dirs.dirs, then with one that names no documents folder; both
    // give Documents under home.
    EXPECT_EQ(environment()->documentsFolder(), home + "Documents/");
    writeUserDirs("");
    EXPECT_EQ(TRegistration::myDocuments(), home + "Documents/");
}

TEST_F(DocumentsFolderTest, LanguageFilesWithoutTheContextLiveInTheDesktopsDocumentsFolder)
{
    writeUserDirs("XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"");
    const QString languages = home + "Dokumente/Quorvel/Scribane/Languages/";
    QDir().mkpath(languages);
    QFile german(languages + "German.ini");
    ASSERT_TRUE(german.open(QIODevice::WriteOnly));
    german.close();
    // Clearing the hooks sends LanguageNameToFile to the desktop's documents folder; the earlier
    // hooks are put back before the last check, which shows the lookup made no Documents folder
    // either.
    const TLanguageFolderHooks previous = SetLanguageFolderHooks({});
    QString found;
    EXPECT_EQ(LanguageNameToFile("German", found, true), languages + "German.ini");
    SetLanguageFolderHooks(previous);
    EXPECT_FALSE(QFileInfo::exists(home + "Documents"));
}

} // namespace
} // namespace scribane::testing
