/*
 * Tests the mapping between program and library file names, application enum values, app ids,
 * product names and library names, plus the per-user data folder lookup. Outside a
 * ScopedEnvironment the running program counts as Scribane. Setting the program path to another
 * name makes the identity calls raise. Errors are checked through raisedMessage, which returns the
 * message of the exception the lambda raises.
 */
#include "foundation/files/identity.h"

#include "tests/foundation/raised.h"
#include "tests/support/test_environment.h"

#include <gtest/gtest.h>

using namespace scribane;
using scribane::testing::raisedMessage;
using scribane::testing::ScopedEnvironment;

TEST(Identity, NamesOfTheRunningProduct)
{
    EXPECT_EQ(GetCompanyName(), "Quorvel");
    EXPECT_EQ(GetProductName(), "Scribane");
    EXPECT_EQ(CurrentApplication(), qvaScribane);
    EXPECT_EQ(ApplicationName(qvaScribane), "Scribane");
    // qvaCurrent keeps its own name here, but ApplicationProductName resolves it to the running
    // product.
    EXPECT_EQ(ApplicationName(qvaCurrent), "Current");
    // A product name need not match the enum name: qvaSibling11 maps to "Sibling10".
    EXPECT_EQ(ApplicationProductName(qvaSibling11), "Sibling10");
    EXPECT_EQ(ApplicationProductName(qvaCurrent), "Scribane");
}

TEST(Identity, ApplicationFromFileName)
{
    // Matching ignores letter case, the folder, the extension and a 32 or 64 suffix.
    // "Scribane64.exe", "SCRIBANE.EXE" and a full path to Scribane32.dll all give qvaScribane.
    const std::pair<QString, TQuorvelApplication> cases[] = {
        {"Scribane.exe", qvaScribane},
        {"SCRIBANE.EXE", qvaScribane},
        {"Scribane64.exe", qvaScribane},
        {"/opt/Program Files/Scribane/Scribane32.dll", qvaScribane},
        {"scribane", qvaScribane},
        {"/usr/local/bin/scribane", qvaScribane},
        {"GNaddIn64.dll", qvaGrapnelle},
        {"RunelastEngine.dll", qvaRunelastEngine},
        {"GlyphmatchEngine64.dll", qvaGlyphmatchEngine},
        {"/x/S11Outlook32.dll", qvaSibling11},
        {"tabrivo", qvaTabrivo},
        {"GlyphmatchHelper.exe", qvaGlyphmatchHelper},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(ApplicationFromFileName(name), expected) << name.toStdString();
}

TEST(Identity, ForeignNamesAreABadConversion)
{
    // An unknown name raises "Bad conversion for " followed by the name exactly as it was passed,
    // folder included. GMEngine64.dll is refused here even though it is the library name
    // ApplicationModuleName gives for the Glyphmatch engine.
    EXPECT_EQ(raisedMessage([] { ApplicationFromFileName("GMEngine64.dll"); }), "Bad conversion for GMEngine64.dll");
    EXPECT_EQ(raisedMessage([] { ApplicationFromFileName("/a/b/word.exe"); }), "Bad conversion for /a/b/word.exe");

    ScopedEnvironment env;
    env->setProgramFilePath("/usr/bin/test_foundation");
    // For the running program the message names only the file, without its folder, and
    // GetProductName fails the same way.
    EXPECT_EQ(raisedMessage([] { CurrentApplication(); }), "Bad conversion for test_foundation");
    EXPECT_EQ(raisedMessage([] { GetProductName(); }), "Bad conversion for test_foundation");

    // Code running inside the development environment is the IDE.
    env->setProgramFilePath("/opt/qtcreator/bin/qtcreator");
    // When the program path is the IDE's, a name that is otherwise refused resolves to qvaIDE
    // instead of raising.
    EXPECT_EQ(ApplicationFromFileName("GMEngine64.dll"), qvaIDE);
}

TEST(Identity, ApplicationModuleName)
{
    // Library names differ under a debugger, so the expected names below would not hold there.
    if (IsDebuggingOrRegistering())
        GTEST_SKIP() << "library names differ under a debugger";
    struct Case {
        TQuorvelApplication application;
        TOSArchitecture architecture;
        QString expected;
    };
    // Scribane keeps one module name on every architecture, and qvaCurrent resolves to it.
    // Libraries get a 32 or 64 suffix by architecture, for example RunelastEngine on x86 gives
    // RunelastEngine32.dll.
    const Case cases[] = {
        {qvaScribane, arIntelX64, "scribane"},
        {qvaScribane, arARM64, "scribane"},
        {qvaCurrent, arIntelX86, "scribane"},
        {qvaRunelastEngine, arIntelX86, "RunelastEngine32.dll"},
        {qvaGrapnelle, arIntelX64, "GNaddIn64.dll"},
        {qvaGlyphmatchEngine, arIntelX64, "GMEngine64.dll"},
        {qvaSibling11, arIntelX86, "S11Outlook32.dll"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ApplicationModuleName(c.application, c.architecture), c.expected) << int(c.application);

    // RunelastEngine has no ARM64 library, and qvaSibling16 and qvaIDE have no library at all.
    // Each case raises a message that names the gap.
    EXPECT_EQ(raisedMessage([] { ApplicationModuleName(qvaRunelastEngine, arARM64); }),
              "Not implemented for architecture/bitness");
    EXPECT_EQ(raisedMessage([] { ApplicationModuleName(qvaSibling16, arIntelX64); }),
              "Not implemented for qvaSibling16");
    EXPECT_EQ(raisedMessage([] { ApplicationModuleName(qvaIDE, arIntelX64); }), "Not implemented for qvaIDE");
}

TEST(Identity, ApplicationIds)
{
    EXPECT_EQ(AppIdToApplication(appScribane), qvaScribane);
    // appNone maps to no application and raises.
    EXPECT_EQ(raisedMessage([] { AppIdToApplication(appNone); }), "Not implemented: appNone");
}

TEST(Identity, DataFileFolder)
{
    struct Case {
        QString localAppData, appData, xdgDataHome, home, expected;
    };
    // The lookup order is LOCALAPPDATA, then APPDATA, then an absolute XDG_DATA_HOME, then HOME
    // plus "/.local/share". "Quorvel/Scribane/" is appended without doubling a slash, and a
    // relative XDG_DATA_HOME is skipped, as the last row shows.
    const Case cases[] = {
        {"/l", "/r", "/x", "/h", "/l/Quorvel/Scribane/"},
        {"", "/u/AppData/Roaming", "/x", "/h", "/u/AppData/Roaming/Quorvel/Scribane/"},
        {"", "/u/AppData/Roaming/", "/x", "/h", "/u/AppData/Roaming/Quorvel/Scribane/"},
        {"", "", "/x/data", "/h", "/x/data/Quorvel/Scribane/"},
        {"", "", "", "/home/u", "/home/u/.local/share/Quorvel/Scribane/"},
        {"", "", "relative", "/home/u/", "/home/u/.local/share/Quorvel/Scribane/"},
    };
    ScopedEnvironment env;
    for (const Case& c : cases) {
        env->setVariable("LOCALAPPDATA", c.localAppData);
        env->setVariable("APPDATA", c.appData);
        env->setVariable("XDG_DATA_HOME", c.xdgDataHome);
        env->setVariable("HOME", c.home);
        EXPECT_EQ(GetDataFileFolder(), c.expected) << c.expected.toStdString();
    }
    env->setVariable("LOCALAPPDATA", "");
    env->setVariable("APPDATA", "");
    env->setVariable("XDG_DATA_HOME", "");
    env->setVariable("HOME", "");
    // With all four variables empty the call raises, although the message names only the first
    // two.
    EXPECT_EQ(raisedMessage([] { GetDataFileFolder(); }),
              "Neither LOCALAPPDATA nor APPDATA environment variables are set.");
}

TEST(Identity, LongNames)
{
    // Dot and dot-dot parts are resolved. An empty name raises a message that starts with the
    // function name.
    EXPECT_EQ(ShortToLongName("/a/b/../c/./scribane"), "/a/c/scribane");
    EXPECT_TRUE(raisedMessage([] { ShortToLongName(""); }).startsWith("ShortToLongName: "));
}
