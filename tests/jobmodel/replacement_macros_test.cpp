// The "@" macros of a replacement text, with a fixed clock, environment,
// clipboard and random source.

#include "jobmodel/replacement_macros.h"

#include "tests/support/case_names.h"

#include <gtest/gtest.h>

namespace scribane::testing {
namespace {

const QString Document = QStringLiteral("/docs/Report.docx");

TReplacementMacroSources fixedSources()
{
    TReplacementMacroSources sources;
    sources.now = [] { return QDateTime(QDate(2024, 3, 7), QTime(9, 5, 4)); };
    sources.variable = [](const QString& name) {
        return name == u"SCRIBANE_TEAM" ? QStringLiteral("Editors") : QString();
    };
    sources.clipboardText = [] { return QStringLiteral("copied"); };
    sources.random = [](int bound) { return bound - 1; };
    return sources;
}

struct Row {
    const char* text;
    const char* expected;
};

class ReplacementMacros : public ::testing::TestWithParam<Row> {};

TEST_P(ReplacementMacros, ExpandsForTheDocument)
{
    const Row& row = GetParam();
    EXPECT_EQ(ExpandReplacementMacros(QString::fromUtf8(row.text), Document, fixedSources()),
              QString::fromUtf8(row.expected))
        << row.text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReplacementMacros,
    ::testing::Values(
        // Plain text and the "@" rules.
        Row{"no macros", "no macros"}, Row{"a@@b", "a@b"}, Row{"@@", "@"}, Row{"x @ y", "x @ y"},
        Row{"ends with @", "ends with @"}, Row{"@1", "@1"}, Row{"@", "@"},
        // A name ends at "@" (dropped) or at another character (kept).
        Row{"@DATE@", "20240307"}, Row{"@DATE-", "20240307-"}, Row{"@DATE", "20240307"},
        Row{"@date@x", "20240307x"}, Row{"@DATE@@", "20240307@"},
        // The document's names.
        Row{"@INPUTFILE", "Report"}, Row{"@FILENAME", "Report"}, Row{"@INPUTFILENAME", "Report.docx"},
        Row{"@FULLINPUTFILENAME", "/docs/Report.docx"}, Row{"@INPUTPATH", "/docs/"},
        Row{"@INPUTEXTENSION", ".docx"},
        // Clock, clipboard and random values.
        Row{"@TIME", "090504"}, Row{"@_HOUR:@_MINUTE:@_SECOND", "09:05:04"},
        Row{"@_DAY.@_MONTH.@_YEAR", "07.03.2024"}, Row{"@DATETIME", "20240307090504"},
        Row{"[@CLIPBOARD]", "[copied]"}, Row{"@RANDOMDIGIT-@RANDOMLETTER", "9-Z"},
        // Environment variables: set, unset.
        Row{"@ENV_SCRIBANE_TEAM!", "Editors!"}, Row{"<@ENV_SCRIBANE_NOT_SET>", "<>"},
        // Unknown names come back in upper case; a closing "@" is dropped.
        Row{"@nothing here", "@NOTHING here"}, Row{"@unknown@x", "@UNKNOWNx"},
        // Only ASCII letters start a name.
        Row{"@\xc3\xa9t\xc3\xa9", "@\xc3\xa9t\xc3\xa9"}),
                         scribane::testing::NamedBy<&Row::text>());

TEST(ReplacementMacrosWindowsPath, SplitsBackslashPaths)
{
    const QString path = QStringLiteral("C:\\docs\\Report.docx");
    const auto sources = fixedSources();
    EXPECT_EQ(ExpandReplacementMacros(QStringLiteral("@INPUTFILE"), path, sources), u"Report");
    EXPECT_EQ(ExpandReplacementMacros(QStringLiteral("@INPUTFILENAME"), path, sources), u"Report.docx");
    EXPECT_EQ(ExpandReplacementMacros(QStringLiteral("@INPUTPATH"), path, sources), u"C:\\docs\\");
    EXPECT_EQ(ExpandReplacementMacros(QStringLiteral("@INPUTEXTENSION"), path, sources), u".docx");
}

// Every date or time macro reads the clock when it is expanded.
TEST(ReplacementMacrosClock, ReadsTheClockForEachMacro)
{
    auto sources = fixedSources();
    int second = 0;
    sources.now = [&second] { return QDateTime(QDate(2024, 3, 7), QTime(9, 5, second++)); };
    EXPECT_EQ(ExpandReplacementMacros(QStringLiteral("@_SECOND-@_SECOND"), Document, sources), u"00-01");
}

// An expansion tells whether it came of the file name alone: only then may
// it stand for every later expansion for the same document. Any clock,
// variable, clipboard or random macro makes it one of a moment; the result
// is the same either way.
TEST(ReplacementMacrosFileAlone, ToldOnlyWhereNothingButTheFileNameWasRead)
{
    struct Case {
        const char* text;
        bool fileAlone;
    };
    const Case cases[] = {
        {"no macros", true}, {"a@@b", true}, {"@", true}, {"@unknown here", true},
        {"@INPUTFILE", true}, {"@FULLINPUTFILENAME @INPUTPATH@INPUTEXTENSION", true},
        {"@INPUTFILE @DATE", false}, {"@TIME", false}, {"@_SECOND", false}, {"@ENV_SCRIBANE_TEAM", false},
        {"@ENV_SCRIBANE_NOT_SET", false}, {"@CLIPBOARD", false}, {"x@RANDOMDIGIT", false}, {"@RANDOMLETTER", false},
    };
    const auto sources = fixedSources();
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        bool fileAlone = !c.fileAlone;
        EXPECT_EQ(ExpandReplacementMacros(text, Document, sources, fileAlone),
                  ExpandReplacementMacros(text, Document, sources))
            << c.text;
        EXPECT_EQ(fileAlone, c.fileAlone) << c.text;
    }
    // With the program's own sources, a text without macros is itself.
    bool fileAlone = false;
    EXPECT_EQ(ExpandReplacementMacros(QStringLiteral("plain"), Document, fileAlone), u"plain");
    EXPECT_TRUE(fileAlone);
}

} // namespace
} // namespace scribane::testing
