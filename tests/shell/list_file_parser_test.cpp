// The list files' text parser, field cleaners and value converters, as
// tables of cases.
#include "tests/shell/list_files_fixture.h"

namespace scribane::testing {
namespace {

using ListFileParser = ListFilesTest;

struct ParseCase {
    const char* name;
    QStringList lines;
    QString delimiter;
    QStringList fields;
    bool incomplete;
};

// Each case goes through the fixture's parse, which feeds its lines one by one with "\r\n" as the
// line break, so a quoted field that runs over lines comes back joined by "\r\n", as in
// "first\r\nsecond". Quoted fields come back with their opening quote still on; removing it is
// left to retrieveCSV, tested further down.
TEST_F(ListFileParser, SplitsRecordsAsTheTableSays)
{
    const QString tab = QStringLiteral("\t");
    const QString comma = QStringLiteral(",");
    const std::vector<ParseCase> cases = {
        {"plain fields, an empty one kept", {"a,b,,c"}, comma, {"a", "b", "", "c"}, false},
        {"an empty line is one empty field", {""}, comma, {""}, false},
        {"quoted fields keep the opening quote only", {R"("a","b")"}, comma, {"\"a", "\"b"}, false},
        {"a delimiter inside quotes is text", {R"("a,b",c)"}, comma, {"\"a,b", "c"}, false},
        {"a doubled quote stays doubled", {R"("say ""hi""",x)"}, comma, {"\"say \"\"hi\"\"", "x"}, false},
        {"a backslash is text, also before the closing quote", {R"("D:\Docs\",c)"}, comma, {"\"D:\\Docs\\", "c"}, false},
        {"a backslash before a doubled quote is text", {R"("\""(\w+)\""",5)"}, comma, {"\"\\\"\"(\\w+)\\\"\"", "5"}, false},
        {"an apostrophe quotes too", {"'a,b',c"}, comma, {"'a,b", "c"}, false},
        {"a quote inside a field is text", {R"(a"b,c)"}, comma, {"a\"b", "c"}, false},
        {"a quoted field at the end of the line", {R"(x,"y")"}, comma, {"x", "\"y"}, false},
        {"a line break inside quotes continues the record",
         {R"(one,"first)", R"(second",two)"},
         comma,
         {"one", "first\r\nsecond", "two"},
         false},
        {"a field closed at the end of a later line keeps its quote",
         {R"(one,"first)", "", R"(third")"},
         comma,
         {"one", "\"first\r\n\r\nthird"},
         false},
        {"a quote that is never closed leaves the record open", {R"(a,"open)", "more"}, comma, {"a"}, true},
        {"tab fields", {"a\tb\t\tc"}, tab, {"a", "b", "", "c"}, false},
        {"a tab field with a leading quote is a quoted field", {"\"a\tb\"\tc"}, tab, {"\"a\tb", "c"}, false},
        {"a tab field with a lone leading quote runs on", {"\"a\tb", "c"}, tab, {}, true},
        {"commas are text in tab files", {"a,b\tc"}, tab, {"a,b", "c"}, false},
    };
    for (const ParseCase& c : cases) {
        // Only the last record's fields are returned, so every case that expects fields is a
        // single record.
        const auto [fields, incomplete] = parse(c.lines, c.delimiter);
        // The case name is printed with each failure, since all the cases share one test.
        EXPECT_EQ(incomplete, c.incomplete) << c.name;
        // An open record's fields so far are checked when the case names them.
        if (!c.incomplete || !c.fields.isEmpty()) {
            EXPECT_EQ(fields, c.fields) << c.name;
        }
    }
}

// The first call leaves a record open on an unclosed quote. The caller then clears only the
// incomplete flag and passes the same buffer again. The expectations show that the buffer is
// replaced rather than added to, and that linestate and continuedFieldData carry nothing over.
TEST_F(ListFileParser, ANewRecordStartsClean)
{
    // An open record's carried text does not leak into the next file's
    // first record once the caller starts afresh.
    bool incomplete = false;
    QStringList buffer;
    form->parseCSVintoBuffer2(QStringLiteral("\"open"), QStringLiteral("\r\n"), QStringLiteral(","), incomplete,
                              buffer);
    ASSERT_TRUE(incomplete);
    // Clearing the flag is the only reset done here; the buffer still holds what the first call
    // put in it.
    incomplete = false;
    form->parseCSVintoBuffer2(QStringLiteral("x,y"), QStringLiteral("\r\n"), QStringLiteral(","), incomplete, buffer);
    EXPECT_EQ(buffer, (QStringList{"x", "y"}));
    EXPECT_EQ(form->linestate, 0);
    EXPECT_TRUE(form->continuedFieldData.isEmpty());
}

// The same field goes through both cleaners. retrieveCSV drops a trailing comma and reports it,
// strips enclosing double quotes and halves doubled ones ("\"say \"\"hi\"\"" becomes say "hi"). It
// leaves apostrophes, backslashes and tabs alone. retrieveTab removes only a trailing tab.
TEST_F(ListFileParser, CleanersStripDelimitersAndCsvQuotes)
{
    struct Case {
        QString field;
        QString csv;
        QString tab;
        bool notLastField;
    };
    const std::vector<Case> cases = {
        {"\"a", "a", "\"a", false},
        {"a,", "a", "a,", true},
        {"a\t", "a\t", "a", false},
        {"\"say \"\"hi\"\"", "say \"hi\"", "\"say \"\"hi\"\"", false},
        {"\"\"", "", "\"\"", false},
        {"\"x\"", "x", "\"x\"", false},
        {"'a,b", "'a,b", "'a,b", false},
        {"a\\\"b", "a\\\"b", "a\\\"b", false},
    };
    for (const Case& c : cases) {
        bool notLast = false;
        EXPECT_EQ(TdefaultOfficeForm::retrieveCSV(c.field, notLast), c.csv) << c.field.toStdString();
        EXPECT_EQ(notLast, c.notLastField) << c.field.toStdString();
        EXPECT_EQ(TdefaultOfficeForm::retrieveTab(c.field, notLast), c.tab) << c.field.toStdString();
        EXPECT_EQ(notLast, c.field.endsWith(QLatin1Char('\t'))) << c.field.toStdString();
    }
}

// The word is trimmed and its case ignored. yes, true, 1 and -1 give true; no, false and 0 give
// false. Any other text gives the fallback, including an empty string, "2" and "y".
TEST_F(ListFileParser, BooleansReadTheAcceptedWordsElseTheFallback)
{
    struct Case {
        QString text;
        bool fallback;
        bool result;
    };
    const std::vector<Case> cases = {
        {" yes ", false, true}, {"True", false, true},  {"1", false, true},   {"-1", false, true},
        {"no", true, false},    {"FALSE", true, false}, {" 0", true, false},  {"maybe", true, true},
        {"maybe", false, false}, {"", true, true},      {"2", false, false}, {"y", true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TdefaultOfficeForm::StrtoBool(c.text, c.fallback), c.result) << c.text.toStdString();
    EXPECT_EQ(TdefaultOfficeForm::BooltoStr(true), QStringLiteral("true"));
    EXPECT_EQ(TdefaultOfficeForm::BooltoStr(false), QStringLiteral("false"));
}

// Blank text or text of spaces gives 0 and shows no box. Signs and surrounding spaces are
// accepted.
TEST_F(ListFileParser, IntegersAskOnlyAboutTextThatIsNoNumber)
{
    struct Case {
        QString text;
        int result;
    };
    for (const Case& c : std::vector<Case>{{"", 0}, {"   ", 0}, {" 42 ", 42}, {"-3", -3}, {"+7", 7}, {"65535", 65535}})
        EXPECT_EQ(form->MyStrToInt(c.text, 0), c.result) << c.text.toStdString();
    EXPECT_TRUE(messages->shown().empty());

    // Each answer is set just before the call whose error box it answers.
    messages->answer(mrOk);
    EXPECT_EQ(form->MyStrToInt(QStringLiteral(" Search type "), 0), 0);
    messages->answer(mrOk);
    // This value is beyond the range of int, so it is refused like text that is not a number, and
    // OK turns it into 0.
    EXPECT_EQ(form->MyStrToInt(QStringLiteral("99999999999"), 4), 0);
    const auto shown = messages->shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, QStringLiteral("\"Search type\" is not a valid integer value on line 1"));
    EXPECT_EQ(shown[0].type, TMsgDlgType::mtError);
    EXPECT_EQ(shown[0].buttons, (TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}));
    EXPECT_EQ(shown[1].text, QStringLiteral("\"99999999999\" is not a valid integer value on line 5"));

    // Cancel turns the same message into an EConvertError instead of a value.
    messages->answer(mrCancel);
    try {
        form->MyStrToInt(QStringLiteral("x1"), 9);
        ADD_FAILURE() << "Cancel must raise";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("\"x1\" is not a valid integer value on line 10"));
    }
}

TEST_F(ListFileParser, WithoutADisplayTheIntegerBoxGoesOnWithZero)
{
    // Service mode is switched back off straight after the call, so that later tests get the error
    // box again.
    SetServiceModeForced(true);
    const int value = form->MyStrToInt(QStringLiteral("abc"), 2);
    SetServiceModeForced(false);
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(messages->shown().empty());
}

// Only the last extension counts, and its case is ignored. .tab and .csv pick their own kind;
// anything else is read as a workbook, including .txt, no extension, a folder named .csv, and
// .csv.xls.
TEST_F(ListFileParser, TheFileKindFollowsTheExtensionInAnyCase)
{
    const std::vector<std::pair<QString, TListFileKind>> cases = {
        {"/a/list.tab", TListFileKind::tab},       {"/a/list.TAB", TListFileKind::tab},
        {"/a/list.Csv", TListFileKind::csv},       {"/a/list.xlsx", TListFileKind::workbook},
        {"/a/list.txt", TListFileKind::workbook},  {"/a/list", TListFileKind::workbook},
        {"/a.csv/list", TListFileKind::workbook},  {"/a/list.csv.xls", TListFileKind::workbook},
    };
    for (const auto& [name, kind] : cases)
        EXPECT_EQ(ListFileKind(name), kind) << name.toStdString();
}

} // namespace
} // namespace scribane::testing
