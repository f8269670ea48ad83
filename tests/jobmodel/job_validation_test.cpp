// Job validation: the options, the search lines and the long find texts, with
// the questions answered from a script.

#include "jobmodel/job_validation_error.h"
#include "jobmodel/look_in_names.h"
#include "scripted_questions.h"
#include "settings_fixture.h"

#include "foundation/threads/messages.h"
#include "tests/support/scripted_messages.h"

#include <functional>
#include <optional>

namespace scribane::testing {
namespace {

using platform::EPerlRegExError;

// The same message is shown both for an empty start folder and for a bare backslash.
const QString NoFolder = QStringLiteral("Please enter a valid starting folder (e.g. C:\\My Documents)");

// How a validation ended: "" when it passed, "EAbort" for the silent abort,
// else the exception's class name.
struct Outcome {
    // kind is "" on a pass, "EAbort" for the silent abort, or the exception's class name.
    // helpContext is filled only from EJobValidationError.
    QString kind;
    QString message;
    int helpContext = 0;
};

// The questions member scripts the answers and whether anyone is present, and it records what was
// asked, noted and shown as an error. Each test clears the parts it reads before each row.
class JobValidation : public SettingsTest {
protected:
    // A job that validates: an existing start folder and one normal line.
    std::unique_ptr<TSettings> job()
    {
        auto settings = create<TSettings>();
        // The lines that addLine releases into the list are owned by it once SetOwnsObjects(true)
        // is set.
        settings->SearchLines()->SetOwnsObjects(true);
        settings->SetStartFolder(root + QStringLiteral("docs"));
        addLine(*settings, QStringLiteral("cat"), QStringLiteral("dog"));
        return settings;
    }

    static TSearchLine* addLine(TSettings& settings, const QString& find, const QString& replace,
                                int searchType = styNormal, int ranges = 1)
    {
        auto line = TSearchLine::create1(find, replace, searchType, ranges, true, false, false, 0, 65535, false, true);
        // The raw pointer is kept before release(), so a test can inspect the line after
        // validation has changed it.
        TSearchLine* added = line.get();
        settings.SearchLines()->AddObject(find, line.release());
        return added;
    }

    // EJobValidationError and EAbort are caught before the general Exception so the first keeps
    // its help context. Every other failure is reported with helpContext 0.
    static Outcome run(TSettings& settings, bool interactive)
    {
        try {
            settings.validate(interactive);
            return {};
        } catch (const EJobValidationError& e) {
            return {e.className(), e.message(), e.helpContext()};
        } catch (const EAbort& e) {
            return {e.className(), e.message(), 0};
        } catch (const Exception& e) {
            return {e.className(), e.message(), 0};
        }
    }

    static QDateTime day(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }
    // Times sit on TOfficeBase::ZeroDateTime()'s date, so two times differ only in their time of
    // day.
    static QDateTime timeOfDay(int h, int n) { return QDateTime(TOfficeBase::ZeroDateTime().date(), QTime(h, n)); }

    // Sets the limits of the date window that are given.
    static void window(TSettings& s, std::optional<QDateTime> startDate, std::optional<QDateTime> endDate,
                       std::optional<QDateTime> startTime = {}, std::optional<QDateTime> endTime = {})
    {
        // Limits that are not given still get a placeholder value. Only the Has flags decide
        // whether a limit is checked.
        s.SetHasStartDate(startDate.has_value());
        s.SetStartDate(startDate.value_or(day(2000, 1, 1)));
        s.SetHasEndDate(endDate.has_value());
        s.SetEndDate(endDate.value_or(day(2000, 1, 1)));
        s.SetHasStartTime(startTime.has_value());
        s.SetStartTime(startTime.value_or(timeOfDay(0, 0)));
        s.SetHasEndTime(endTime.has_value());
        s.SetEndTime(endTime.value_or(timeOfDay(0, 0)));
    }

    QString file(const QString& name)
    {
        const QString path = root + name;
        QFile f(path);
        // Opening for writing creates an empty file, which is all the existence checks need.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return path;
    }

    ScopedQuestions questions;
};

TEST_F(JobValidation, TheOptions)
{
    struct Row {
        const char* name;
        std::function<void(TSettings&)> setUp;
        QString kind;     // "", "EAbort" (error shown, then the silent abort) or "Exception"
        QString message;  // the error shown, or the exception's message
        int helpContext = 0;
    };
    const QString missing = QStringLiteral("/no/such/place/here");
    const Row rows[] = {
        {"a valid job", [](TSettings&) {}, "", ""},
        {"restart file missing",
         [&](TSettings& s) { s.SetRestartFileName(missing + QStringLiteral("/a.docx")); }, "EAbort",
         "Restart filename [" + missing + "/a.docx] does not exist"},
        {"restart file present",
         [&](TSettings& s) { s.SetRestartFileName(file(QStringLiteral("last.docx"))); }, "", ""},
        {"restart file named with a to z in another case",
         [&](TSettings& s) {
             // The restart file is found despite case only where the letters differ within a to z.
             // "Last ö.docx" is found as "lAST ö.DOCX", with the root upper-cased as well. "first
             // ö" against "first Ö" differs in a letter beyond that range, so the file is reported
             // missing.
             file(QStringLiteral("Last ö.docx"));
             s.SetRestartFileName(root.toUpper() + QStringLiteral("lAST ö.DOCX"));
         },
         "", ""},
        {"restart file named with a letter beyond a to z in another case",
         [&](TSettings& s) {
             file(QStringLiteral("first ö.docx"));
             s.SetRestartFileName(root + QStringLiteral("first Ö.docx"));
         },
         "EAbort", "Restart filename [" + root + "first Ö.docx] does not exist"},
        {"no file type", [&](TSettings& s) { s.SetFileType(QString()); }, "EAbort",
         "Please enter a file type (eg *.doc*)"},
        {"no start folder", [&](TSettings& s) { s.SetStartFolder(QString()); }, "EAbort", NoFolder},
        {"a backslash for a start folder", [&](TSettings& s) { s.SetStartFolder(QStringLiteral("\\")); },
         "EAbort", NoFolder},
        {"a start folder that does not exist", [&](TSettings& s) { s.SetStartFolder(missing); },
         "EAbort", "The starting folder \"" + missing + "\" does not exist"},
        {"a start folder that is a file",
         [&](TSettings& s) { s.SetStartFolder(file(QStringLiteral("plain.txt"))); }, "EAbort",
         "The starting folder \"" + root + "plain.txt\" is not a folder"},
        {"a start folder in double quotes",
         [&](TSettings& s) { s.SetStartFolder("\"" + root + "docs\""); }, "", ""},
        {"an http address that is no SharePoint address",
         [&](TSettings& s) { s.SetStartFolder(QStringLiteral("http://")); }, "Exception",
         "Invalid folder http://\r\nPlease see the help file for notes on connecting to SharePoint via a drive "
         "mapping or UNC path",
         280},
        {"a SharePoint address",
         [&](TSettings& s) {
             s.SetStartFolder(QStringLiteral("https://example.com/sites/docs/Shared Documents"));
         },
         "", ""},
        {"no start folder when a list file names the documents",
         [&](TSettings& s) {
             s.SetStartFolder(QString());
             s.SetFileType(QString());
             s.SetFileMode(1);
         },
         "", ""},
        {"equal dates", [](TSettings& s) { window(s, day(2024, 2, 1), day(2024, 2, 1)); }, "EAbort",
         "Start date time (01-02-2024) must be smaller than end date time (01-02-2024)"},
        {"dates in order", [](TSettings& s) { window(s, day(2024, 2, 1), day(2024, 2, 2)); }, "", ""},
        {"a start date only", [](TSettings& s) { window(s, day(2024, 2, 1), {}); }, "", ""},
        {"dates and times, the start after the end",
         [](TSettings& s) { window(s, day(2024, 2, 1), day(2024, 2, 1), timeOfDay(17, 5), timeOfDay(9, 0)); },
         "EAbort", "Start date time (01-02-2024 17:05:00) must be smaller than end date time (01-02-2024 09:00:00)"},
        {"dates and times, an earlier time on a later day",
         [](TSettings& s) { window(s, day(2024, 2, 1), day(2024, 2, 2), timeOfDay(17, 5), timeOfDay(9, 0)); }, "",
         ""},
        {"equal times", [](TSettings& s) { window(s, {}, {}, timeOfDay(9, 0), timeOfDay(9, 0)); }, "EAbort",
         "Start date time (09:00:00) must be smaller than end date time (09:00:00)"},
        {"both dates and one time: no check",
         [](TSettings& s) { window(s, day(2024, 2, 2), day(2024, 2, 1), timeOfDay(9, 0)); }, "", ""},
        {"one date and both times: no check",
         [](TSettings& s) { window(s, day(2024, 2, 2), {}, timeOfDay(9, 0), timeOfDay(8, 0)); }, "", ""},
        {"Word's program missing with a time-out",
         [&](TSettings& s) {
             s.SetAutoKillSeconds(30);
             // The trailing space of the path is kept in the message, which gives two spaces
             // before "- this".
             s.SetExeLocation(missing + QStringLiteral("/winword "));
         },
         "EAbort", missing + "/winword  - this executable file does not exist"},
        {"Word's program missing without a time-out",
         [&](TSettings& s) { s.SetExeLocation(missing + QStringLiteral("/winword")); }, "", ""},
        {"Word's program present with a time-out",
         [&](TSettings& s) {
             s.SetAutoKillSeconds(30);
             s.SetExeLocation(file(QStringLiteral("winword")));
         },
         "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Errors are cleared for each row. asked must stay empty for every row, because option
        // errors are shown and never asked about.
        questions->errors.clear();
        auto settings = job();
        row.setUp(*settings);
        const Outcome outcome = run(*settings, true);
        EXPECT_EQ(outcome.kind, row.kind);
        if (row.kind == u"EAbort") {
            EXPECT_EQ(questions->errors, QStringList {row.message});
            EXPECT_EQ(outcome.message, AbortedText() + QLatin1Char(' ') + row.message);
        } else {
            EXPECT_TRUE(questions->errors.isEmpty());
            EXPECT_EQ(outcome.message, row.message);
            EXPECT_EQ(outcome.helpContext, row.helpContext);
        }
        EXPECT_TRUE(questions->asked.empty());
    }
}

TEST_F(JobValidation, AJobWithoutLinesFailsBeforeAnyLineIsLookedAt)
{
    auto settings = job();
    // With no lines, a plain Exception is thrown and no error is shown. Adding an option error
    // afterwards turns the outcome into EAbort, which proves the options are checked first.
    settings->SearchLines()->Clear();
    const Outcome outcome = run(*settings, true);
    EXPECT_EQ(outcome.kind, u"Exception");
    EXPECT_EQ(outcome.message, u"Please add search/replace pairs to the grid");
    EXPECT_TRUE(questions->errors.isEmpty());
    // The options come first.
    settings->SetFileType(QString());
    EXPECT_EQ(run(*settings, true).kind, u"EAbort");
}

TEST_F(JobValidation, PatternErrorsNameThePatternAndTheWayOut)
{
    struct Row {
        int searchType;
        QString find;
        QString kind;
    };
    const Row rows[] = {{styPerlRegex, QStringLiteral("(abc"), QStringLiteral("Perl regex")},
                        {styGlyphmatch, QStringLiteral("x[ascii 65]"), QStringLiteral("Glyphmatch")}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.find.toStdString());
        // The library's own message for the pattern.
        auto probe =
            TSearchLine::create1(row.find, QString(), row.searchType, 8, true, false, false, 0, 0, false, true);
        QString library;
        try {
            probe->getRegex(probe->patternText());
        } catch (const Exception& e) {
            library = e.message();
        }
        ASSERT_FALSE(library.isEmpty());

        auto settings = job();
        addLine(*settings, row.find, QStringLiteral("x"), row.searchType, 8);
        // Row 3's replacement keeps its "\r\n". Line breaks are rewritten only when validation
        // reaches a line (see the next test), so this shows validation stopped at row 2.
        addLine(*settings, QStringLiteral("never"), QStringLiteral("a\r\nb"));
        const Outcome outcome = run(*settings, true);
        EXPECT_EQ(outcome.kind, u"Exception");
        EXPECT_EQ(outcome.message, row.kind + " Error\r\n" + library + "\r\n\r\nTry fixing your " + row.kind
                                       + " or try using a Search Type of \"Normal Search\"");
        // Validation stopped at the bad line.
        EXPECT_EQ(settings->SearchLine(2)->Replace_Box(), u"a\r\nb");
    }
}

TEST_F(JobValidation, CompilesPatternLinesAndTurnsLineBreaksIntoCarriageReturns)
{
    auto settings = job();
    // A field prefix names a property: read in a line that looks in them.
    TSearchLine* perl = addLine(*settings, QStringLiteral("[Title]c.t"), QStringLiteral("x\r\ny"), styPerlRegex,
                                1 << liBuiltInProperties);
    TSearchLine* glyph = addLine(*settings, QStringLiteral("cat[digit]"), QString(), styGlyphmatch, 8);
    TSearchLine* plain = addLine(*settings, QStringLiteral("a"), QStringLiteral("a\r\n\r\nb\nc\rd"));
    EXPECT_EQ(run(*settings, true).kind, u"");
    ASSERT_NE(perl->Regex, nullptr);
    perl->Regex->setSubject(QStringLiteral("a cut"));
    EXPECT_TRUE(perl->Regex->match());
    ASSERT_NE(glyph->Regex, nullptr);
    glyph->Regex->setSubject(QStringLiteral("cat7"));
    EXPECT_TRUE(glyph->Regex->match());
    // Normal lines get no compiled Regex.
    EXPECT_EQ(plain->Regex, nullptr);
    EXPECT_EQ(perl->Replace_Box(), u"x\ry");
    // Only "\r\n" pairs become "\r". A lone "\n" or "\r" stays, so "a\r\n\r\nb\nc\rd" becomes
    // "a\r\rb\nc\rd".
    EXPECT_EQ(plain->Replace_Box(), u"a\r\rb\nc\rd");
}

TEST_F(JobValidation, PatternLinesOutsideTheirPlaces)
{
    QStringList allowed;
    for (const char* name : {"Inside hyperlink addresses", "Inside subdocument filenames", "Built in properties",
                             "Custom properties", "Bookmark names", "Form drop down choices", "Document template",
                             "Code Modules", "Links (OLE and DDE)"})
        allowed << QStringLiteral("  ") + QLatin1String(name);
    const QString warning = "Glyphmatch wildcards and Perl regex wildcards are only allowed in the following 'Look "
                            "In' locations:\r\n\r\n"
                            + allowed.join(QStringLiteral("\r\n"));
    struct Row {
        const char* name;
        bool interactive;
        bool present;
        std::deque<int> answers;
        QString kind;
        size_t questions;
        int notes;
    };
    // OK continues. Cancel and closing the box both abort with the bare AbortedText. Unattended,
    // or with nobody present, the warning becomes a note and the job runs.
    const Row rows[] = {
        {"OK", true, true, {mrOk}, "", 1, 0},
        {"Cancel", true, true, {mrCancel}, "EAbort", 1, 0},
        {"closed", true, true, {mrClose}, "EAbort", 1, 0},
        {"unattended", false, true, {}, "", 0, 1},
        {"nobody there", true, false, {}, "", 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        questions->asked.clear();
        questions->notes.clear();
        questions->present = row.present;
        questions->answers = row.answers;
        auto settings = job();
        // 1 | 8 is Ranges 9, which the row checks is left unchanged whatever the answer.
        addLine(*settings, QStringLiteral("c[letter]t"), QStringLiteral("x"), styGlyphmatch, 1 | 8);
        const Outcome outcome = run(*settings, row.interactive);
        EXPECT_EQ(outcome.kind, row.kind);
        if (row.kind == u"EAbort") {
            EXPECT_EQ(outcome.message, AbortedText());
        }
        ASSERT_EQ(questions->asked.size(), row.questions);
        if (row.questions) {
            EXPECT_EQ(questions->asked[0].text, warning);
            EXPECT_EQ(questions->asked[0].type, TMsgDlgType::mtWarning);
            EXPECT_EQ(questions->asked[0].buttons, (TMsgDlgButtons {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}));
            EXPECT_EQ(questions->asked[0].helpContext, 0);
        }
        EXPECT_EQ(questions->notes.size(), row.notes);
        if (row.notes) {
            EXPECT_EQ(questions->notes[0], warning);
        }
        // The line is not changed either way.
        EXPECT_EQ(settings->SearchLine(1)->Ranges(), 9);
        EXPECT_TRUE(questions->errors.isEmpty());
    }
    // Within the allowed places nothing is said; normal lines may look anywhere.
    questions->asked.clear();
    questions->notes.clear();
    auto settings = job();
    // A pattern line limited to PatternsAllowedRanges, and a normal line looking everywhere, raise
    // neither a question nor a note.
    addLine(*settings, QStringLiteral("c.t"), QStringLiteral("x"), styPerlRegex, TSettings::PatternsAllowedRanges);
    addLine(*settings, QStringLiteral("c.t"), QStringLiteral("x"), styNormal, 0x3FFF);
    EXPECT_EQ(run(*settings, true).kind, u"");
    EXPECT_TRUE(questions->asked.empty());
    EXPECT_TRUE(questions->notes.isEmpty());
}

TEST_F(JobValidation, TheWarningNamesThePlacesInTheWindowsLanguage)
{
    QStringList names = EnglishLookInLocationNames();
    // Replacing entry 3 alone shows that the warning's list starts from that entry and takes the
    // following ones in order.
    names[3] = QStringLiteral("Dans les hyperliens");
    SetLookInLocationNames(names);
    questions->answers = {mrOk};
    auto settings = job();
    addLine(*settings, QStringLiteral("c.t"), QStringLiteral("x"), styPerlRegex, 1);
    const Outcome outcome = run(*settings, true);
    // The names are restored before the ASSERT below, so an early return cannot leave translated
    // names to later tests.
    SetLookInLocationNames({});
    EXPECT_EQ(outcome.kind, u"");
    ASSERT_EQ(questions->asked.size(), 1u);
    EXPECT_TRUE(
        questions->asked[0].text.contains(u"\r\n\r\n  Dans les hyperliens\r\n  Inside subdocument filenames\r\n"));
}

// Unattended, nobody answers the replace prompt: a line that asks stops the
// job in validation, named by its number and search text; the window asks.
TEST_F(JobValidation, APromptingLineIsRefusedOnlyUnattended)
{
    for (const bool interactive : {false, true}) {
        SCOPED_TRACE(interactive);
        auto settings = job();
        // Row 2, since job() supplies row 1. The refusal names the row and the search text in
        // quotes.
        addLine(*settings, QStringLiteral("colour"), QStringLiteral("color"))->SetPrompt(true);
        const Outcome outcome = run(*settings, interactive);
        if (interactive) {
            EXPECT_EQ(outcome.kind, u"") << outcome.message.toStdString();
            continue;
        }
        EXPECT_EQ(outcome.kind, u"Exception");
        EXPECT_EQ(outcome.message,
                  u"Search line 2 (\"colour\") has \"Prompt on replace\" ticked, and an unattended run cannot ask. "
                  u"Clear \"Prompt on replace\" in that line, or run the job from the window.");
        EXPECT_TRUE(questions->asked.empty());
    }
}

// A blank row is no line: "Prompt on replace" ticked in it asks nothing, and
// the unattended job runs.
TEST_F(JobValidation, ABlankRowWithPromptTickedIsNoLineToRefuse)
{
    auto settings = job();
    // The first row has neither text and the second has only a replacement: neither counts as a
    // line, so neither is refused.
    addLine(*settings, QString(), QString())->SetPrompt(true);
    addLine(*settings, QString(), QStringLiteral("colour"))->SetPrompt(true);
    const Outcome outcome = run(*settings, false);
    EXPECT_EQ(outcome.kind, u"") << outcome.message.toStdString();
}

TEST_F(JobValidation, WhitespaceAtEitherEndIsAskedAboutOnlyInteractively)
{
    // Rows 2 and 3 both have whitespace, yet one question names only the first of them.
    const QString question = QStringLiteral(
        "One or more search strings (starting with row 2) have whitespace at the start or end. This can cause words "
        "to join together if the replace string doesn't contain an equivalent amount of whitespace (remove "
        "whitespace using the Options Menu).\r\n\r\nContinue anyway?");
    struct Row {
        const char* name;
        bool interactive;
        bool present;
        std::deque<int> answers;
        QString kind;
        size_t questions;
    };
    // Yes continues, and No or Cancel abort. Unattended, or with nobody present, nothing is asked
    // and the job runs.
    const Row rows[] = {
        {"Yes", true, true, {mrYes}, "", 1},
        {"No", true, true, {mrNo}, "EAbort", 1},
        {"Cancel", true, true, {mrCancel}, "EAbort", 1},
        {"unattended", false, true, {}, "", 0},
        {"nobody there", true, false, {}, "", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        questions->asked.clear();
        questions->present = row.present;
        questions->answers = row.answers;
        auto settings = job();
        addLine(*settings, QStringLiteral("tab\t"), QStringLiteral("x"));
        addLine(*settings, QStringLiteral(" blank"), QStringLiteral("x"));
        const Outcome outcome = run(*settings, row.interactive);
        EXPECT_EQ(outcome.kind, row.kind);
        ASSERT_EQ(questions->asked.size(), row.questions);
        if (row.questions) {
            EXPECT_EQ(questions->asked[0].text, question);
            EXPECT_EQ(questions->asked[0].type, TMsgDlgType::mtConfirmation);
            EXPECT_EQ(questions->asked[0].buttons,
                      (TMsgDlgButtons {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel}));
            EXPECT_EQ(questions->asked[0].helpContext, 270);
        }
    }
}

class LongFindTexts : public JobValidation {
protected:
    // Three long lines (rows 2 to 4) after a short one.
    std::unique_ptr<TSettings> longJob()
    {
        auto settings = job();
        for (int n = 0; n < 3; ++n)
            addLine(*settings, longText(QChar(u'a' + n)), QStringLiteral("short"));
        return settings;
    }
    // longText is 296 letters plus " end", 300 characters in all. wildcardOf keeps the first 251
    // letters and joins "end" with "*", exactly 255 characters.
    static QString longText(QChar c) { return QString(296, c) + QStringLiteral(" end"); }
    static QString wildcardOf(QChar c) { return QString(251, c) + QStringLiteral("*end"); }

    // Which of the long lines are now wildcard phrases.
    static std::vector<bool> converted(const TSettings& settings)
    {
        std::vector<bool> result;
        // Starting at index 1 skips job()'s short line. The first character of the text tells
        // which long line is being read.
        for (int i = 1; i < settings.SearchLines()->Count(); ++i) {
            const TSearchLine* line = settings.SearchLine(i);
            const bool isWildcard = line->Search_Box() == wildcardOf(line->Search_Box()[0]);
            EXPECT_EQ(line->SearchType(), isWildcard ? styWordWildcards : styNormal);
            if (!isWildcard) {
                EXPECT_EQ(line->Search_Box(), longText(line->Search_Box()[0]));
            }
            result.push_back(isWildcard);
        }
        return result;
    }
};

TEST_F(LongFindTexts, AreConvertedAsTheAnswersSay)
{
    struct Row {
        const char* name;
        std::deque<int> answers;
        QString kind;
        std::vector<bool> converted;
    };
    // Yes or No decides one line. YesToAll or NoToAll decides all the lines left, so no more
    // questions follow and asked matches the answer count. Cancel or closing the box aborts,
    // leaving the later lines as they were.
    const Row rows[] = {
        {"Yes, No, Yes", {mrYes, mrNo, mrYes}, "", {true, false, true}},
        {"No to all", {mrNoToAll}, "", {false, false, false}},
        {"No, then No to all", {mrNo, mrNoToAll}, "", {false, false, false}},
        {"Yes, then No to all", {mrYes, mrNoToAll}, "", {true, false, false}},
        {"No, then Yes to all", {mrNo, mrYesToAll}, "", {false, true, true}},
        {"Yes to all", {mrYesToAll}, "", {true, true, true}},
        {"Cancel", {mrCancel}, "EAbort", {false, false, false}},
        // What was converted before stays converted in the discarded copy.
        {"Yes, then the box closed", {mrYes, mrClose}, "EAbort", {true, false, false}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        questions->asked.clear();
        questions->answers = row.answers;
        auto settings = longJob();
        EXPECT_EQ(run(*settings, true).kind, row.kind);
        const std::vector<bool> done = converted(*settings);
        EXPECT_EQ(done, row.converted);
        EXPECT_EQ(questions->asked.size(), row.answers.size());
        EXPECT_TRUE(questions->answers.empty());
        // Each converted line leaves one note naming the phrase used.
        QStringList notes;
        // Notes use row numbers, so the n-th long line is row n + 2.
        for (int n = 0; n < 3; ++n)
            if (done[n])
                notes << "Search line " + QString::number(n + 2) + " is longer than 255 characters: Word searches "
                             "for the wildcard phrase [" + wildcardOf(QChar(u'a' + n)) + "] instead, and only what "
                             "the whole line matches is replaced or counted";
        EXPECT_EQ(settings->shortenedLineNotes, notes);
    }
}

TEST_F(LongFindTexts, TheQuestionShowsTheRowTheTextAndItsWildcardPhrase)
{
    questions->answers = {mrYesToAll};
    auto settings = longJob();
    EXPECT_EQ(run(*settings, true).kind, u"");
    ASSERT_EQ(questions->asked.size(), 1u);
    const ScriptedQuestions::Question& asked = questions->asked[0];
    EXPECT_EQ(asked.text, "Search phrase 2 is longer than 255 characters and will not work with Microsoft Word ["
                              + longText(u'a') + "]\r\n\r\nScribane will convert it to the wildcard search phrase ["
                              + wildcardOf(u'a') + "]\r\n\r\nContinue?");
    EXPECT_EQ(asked.type, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(asked.buttons, (TMsgDlgButtons {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel,
                                              TMsgDlgBtn::mbNoToAll, TMsgDlgBtn::mbYesToAll}));
    EXPECT_EQ(asked.helpContext, 0);
}

TEST_F(LongFindTexts, AreConvertedWithoutAQuestionWhenNobodyIsAsked)
{
    for (bool interactive : {false, true}) {
        // Unattended with someone present, and interactive with nobody present, both convert every
        // long line without a question.
        questions->present = interactive ? false : true;
        auto settings = longJob();
        EXPECT_EQ(run(*settings, interactive).kind, u"");
        EXPECT_EQ(converted(*settings), (std::vector<bool> {true, true, true}));
    }
    EXPECT_TRUE(questions->asked.empty());
}

TEST_F(LongFindTexts, OnlyLinesWordSearchesAreConverted)
{
    auto settings = job();
    // A 255-character line fits and is left as it is, with no full-line check. A Word wildcard
    // line is shortened but keeps its type and gains a check. Perl, Glyphmatch and image lines
    // keep all 300 characters.
    const QString exact255 = QString(255, u'x');
    TSearchLine* fits = addLine(*settings, exact255, QString());
    TSearchLine* wildcards = addLine(*settings, longText(u'w'), QString(), styWordWildcards);
    TSearchLine* perl = addLine(*settings, longText(u'p'), QString(), styPerlRegex, 8);
    TSearchLine* glyph = addLine(*settings, longText(u'g'), QString(), styGlyphmatch, 8);
    TSearchLine* image = addLine(*settings, longText(u'i'), QString(), styFindImage);
    EXPECT_EQ(run(*settings, false).kind, u"");
    EXPECT_EQ(fits->Search_Box(), exact255);
    EXPECT_EQ(wildcards->Search_Box(), wildcardOf(u'w'));
    EXPECT_EQ(wildcards->SearchType(), styWordWildcards);
    EXPECT_NE(wildcards->fullLineCheck(), nullptr);
    EXPECT_EQ(fits->fullLineCheck(), nullptr);
    for (TSearchLine* untouched : {perl, glyph, image})
        EXPECT_EQ(untouched->Search_Box().size(), 300);
    EXPECT_EQ(perl->SearchType(), styPerlRegex);
    EXPECT_EQ(glyph->SearchType(), styGlyphmatch);
    EXPECT_EQ(image->SearchType(), styFindImage);
}

// A long wildcard line that no cut between whole units can shorten while
// keeping its start and its end (one group, a "(" never closed, a long
// group first) would find everything before or after what it keeps:
// validation refuses it, named by its row and the start of its text,
// before asking about it, in both modes.
TEST_F(LongFindTexts, AWildcardLineThatCannotBeCutIsRefusedNamingIt)
{
    // group is one 320-character group: "(" and repeated "[a-z]@ " cut to 318, then "d)". unclosed
    // is "The (" followed by 300 characters. groupFirst is a 295-character group followed by
    // "^13".
    QString group = QStringLiteral("(");
    while (group.size() < 318)
        group += QStringLiteral("[a-z]@ ");
    group = group.left(318) + QStringLiteral("d)");
    const QString unclosed = QStringLiteral("The (") + longText(u'u');
    // A long group first leaves no start before the end.
    const QString groupFirst =
        QStringLiteral("(<[A-Z][a-z]@> ") + QString(QStringLiteral("[a-z]@ ")).repeated(40) + QStringLiteral(")^13");
    for (const QString& line : {group, unclosed, groupFirst}) {
        for (const bool interactive : {false, true}) {
            SCOPED_TRACE(line.left(8).toStdString() + (interactive ? " interactive" : " unattended"));
            questions->asked.clear();
            questions->answers = {mrYes};
            auto settings = job();
            // Row 2 is converted before row 3 is refused, so the interactive run asks once and the
            // converted text stays in this copy.
            TSearchLine* converted = addLine(*settings, longText(u'a'), QStringLiteral("short"));
            TSearchLine* refused = addLine(*settings, line, QStringLiteral("X"), styWordWildcards);
            const Outcome outcome = run(*settings, interactive);
            EXPECT_EQ(outcome.kind, u"Exception");
            // The message quotes the first 40 characters of the line followed by "...".
            EXPECT_EQ(outcome.message, "Search line 3 (\"" + line.left(40)
                                           + "...\") is longer than 255 characters and cannot be shortened into "
                                             "a Word wildcard phrase that keeps part of it. Shorten the line, or "
                                             "split it into several lines.");
            EXPECT_EQ(converted->Search_Box(), wildcardOf(u'a'));
            EXPECT_EQ(refused->Search_Box(), line);
            // Only the line before it was asked about.
            EXPECT_EQ(questions->asked.size(), interactive ? 1u : 0u);
        }
    }
}

// A long line whose hits of a shorter phrase cannot be checked against the
// whole line is refused, named by its row, with the reason, before any
// question: lines Word finds word by word, a wildcard replacement or phrase
// that takes a group the phrase does not keep as the line has it, a line
// Word cannot search at all.
TEST_F(LongFindTexts, ALineWhoseHitsCannotBeCheckedIsRefusedWithTheReason)
{
    // 40 repeats of a 7-character unit make 280 characters, so each find below runs past 255.
    const QString lower40 = QString(QStringLiteral("[a-z]@ ")).repeated(40);
    struct Row {
        const char* name;
        QString find;
        QString replace;
        int searchType;
        QString reason;
    };
    const Row rows[] = {
        {"sounds like", longText(u's'), QString(), stySoundsLike,
         "Word finds \"Sounds like\" and \"Find all word forms\" lines word by word, which no wildcard phrase does"},
        {"all word forms", longText(u'f'), QString(), styWordForms,
         "Word finds \"Sounds like\" and \"Find all word forms\" lines word by word, which no wildcard phrase does"},
        {"a group dropped before the one the replacement takes",
         QStringLiteral("(The) (") + lower40 + QStringLiteral(") (exhibition)"), QStringLiteral("\\3"), styWordWildcards,
         "its replacement takes group 3, which the shorter phrase does not keep as it is"},
        {"a dropped group the replacement takes", QStringLiteral("(The) (") + lower40 + QStringLiteral(") end"),
         QStringLiteral("\\2"), styWordWildcards,
         "its replacement takes group 2, which the shorter phrase does not keep as it is"},
        {"a back-reference to a dropped group", QStringLiteral("(The) (") + lower40 + QStringLiteral(") (x) \\3"),
         QString(), styWordWildcards, "its shorter phrase refers to group 3, which it does not keep as it is"},
        {"a code Word refuses in a find text", longText(u'c') + QStringLiteral("^&"), QString(), styNormal,
         "Word cannot search it"},
    };
    for (const Row& row : rows) {
        for (const bool interactive : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (interactive ? " interactive" : " unattended"));
            questions->asked.clear();
            questions->answers = {mrYes};
            auto settings = job();
            // The refusal comes before any question in both modes, and it leaves the find text as
            // it was.
            TSearchLine* refused = addLine(*settings, row.find, row.replace, row.searchType);
            const Outcome outcome = run(*settings, interactive);
            EXPECT_EQ(outcome.kind, u"Exception");
            EXPECT_TRUE(outcome.message.startsWith("Search line 2 (\"" + row.find.left(40)
                                                   + "...\") is longer than 255 characters and cannot be searched "
                                                     "through a shorter Word wildcard phrase: " + row.reason))
                << outcome.message.toStdString();
            EXPECT_TRUE(outcome.message.endsWith(". Shorten the line, or split it into several lines."));
            EXPECT_EQ(refused->Search_Box(), row.find);
            EXPECT_TRUE(questions->asked.empty());
        }
    }
    // The group the replacement takes kept as it is: the line runs.
    auto settings = job();
    // The replacement takes group 1, "The", which the start of the shortened phrase keeps, so the
    // line runs and gains a full-line check.
    TSearchLine* kept = addLine(*settings, QStringLiteral("(The) (") + lower40 + QStringLiteral(") end"),
                                QStringLiteral("\\1"), styWordWildcards);
    EXPECT_EQ(run(*settings, false).kind, u"");
    EXPECT_EQ(kept->SearchType(), styWordWildcards);
    EXPECT_NE(kept->fullLineCheck(), nullptr);
}

// The questions of a running program: message boxes, and in service mode
// the log, where the unattended rules apply.
class ValidationMessageBoxes : public JobValidation {
protected:
    void SetUp() override
    {
        JobValidation::SetUp();
        // Setting the validation questions to nullptr, while keeping the previous ones for
        // TearDown, makes validation ask through the message service that ScopedMessageScript
        // scripts.
        FPrevious = setValidationQuestions(nullptr);
    }
    void TearDown() override
    {
        setValidationQuestions(FPrevious);
        // Clears the "/svc" parameter that a service-mode test sets, so it cannot reach later
        // tests.
        env->setParameters({});
        JobValidation::TearDown();
    }

private:
    std::shared_ptr<IValidationQuestions> FPrevious;
};

TEST_F(ValidationMessageBoxes, AskThroughTheMessageService)
{
    ScopedMessageScript boxes;
    // The one scripted answer, Cancel, goes to the pattern-location warning. The second run's
    // option error is then shown as an error box.
    boxes->answer(mrCancel);
    auto settings = job();
    addLine(*settings, QStringLiteral("c.t"), QStringLiteral("x"), styPerlRegex, 1);
    EXPECT_EQ(run(*settings, true).kind, u"EAbort");
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].type, TMsgDlgType::mtWarning);
    EXPECT_TRUE(boxes->shown()[0].text.startsWith(u"Glyphmatch wildcards and Perl regex wildcards"));

    settings->SetFileType(QString());
    EXPECT_EQ(run(*settings, true).kind, u"EAbort");
    ASSERT_EQ(boxes->shown().size(), 2u);
    EXPECT_EQ(boxes->shown()[1].type, TMsgDlgType::mtError);
    EXPECT_EQ(boxes->shown()[1].text, u"Please enter a file type (eg *.doc*)");
}

TEST_F(ValidationMessageBoxes, AskNothingInServiceMode)
{
    // With "/svc", the location warning, the whitespace question and the long-line question are
    // all skipped, and the 300-character line is still converted.
    env->setParameters({QStringLiteral("/svc")});
    ScopedMessageScript boxes;
    auto settings = job();
    addLine(*settings, QStringLiteral("c.t"), QStringLiteral("x"), styPerlRegex, 1);
    addLine(*settings, QStringLiteral(" blank "), QStringLiteral("x"));
    addLine(*settings, QString(300, u'z'), QStringLiteral("x"));
    EXPECT_EQ(run(*settings, true).kind, u"");
    EXPECT_TRUE(boxes->shown().empty());
    EXPECT_EQ(settings->SearchLine(3)->SearchType(), styWordWildcards);

    // Errors go to the log; validation still stops.
    settings->SetFileType(QString());
    // An option error still stops the run with EAbort, but no box is shown.
    EXPECT_EQ(run(*settings, true).kind, u"EAbort");
    EXPECT_TRUE(boxes->shown().empty());
}

} // namespace
} // namespace scribane::testing
