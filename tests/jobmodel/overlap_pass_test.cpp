// The overlap pass: a replacement is never found again by a later line.

#include "jobmodel_test_support.h"

#include "jobmodel/search_line.h"
#include "tests/foundation/log_capture.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <QPointer>

namespace scribane::testing {
namespace {

// Formatting that sets one Boolean font argument.
QString fontArgument(const QString& name)
{
    // The font argument name is spliced in at %1 and set to "True"; the test below uses "Bold" for
    // the search formatting and "Italic" for the replace formatting, so the copy's formatting can
    // be told apart from the line's.
    return QStringLiteral(R"({"ClassName":"TOfficeDialogArgumentsList","List":[{"ClassName":"TWordFormatFontArgs",)"
                          R"("Arguments":[{"Name":"%1","Type":"$000B","Value":"True"}]}]})")
        .arg(name);
}

// Each test starts from new settings whose line list owns its lines, so the lines added here and
// the marker copies the pass appends are destroyed with the settings.
class OverlapPass : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerJobModel();
        settings = create<TSettings>();
        // The last test turns ownership off again to check that the copies are still freed with
        // the settings.
        settings->SearchLines()->SetOwnsObjects(true);
    }

    // Ownership passes to the list through release, so the returned pointer stays valid while the
    // settings live; the line is keyed by its find text, and only find, replace, case rule and
    // search type vary between calls.
    TSearchLine* add(const QString& find, const QString& replace, bool matchCase = true, int searchType = styNormal)
    {
        auto line = TSearchLine::create1(find, replace, searchType, 7, matchCase, false, false, 0, 65535, false, true);
        TSearchLine* added = line.get();
        settings->SearchLines()->AddObject(find, line.release());
        return added;
    }

    // After the pass each overlap has added one copy at the end, so the count is the lines added
    // plus the overlaps found.
    int count() const { return settings->SearchLines()->Count(); }

    std::unique_ptr<TSettings> settings;
};

TEST_F(OverlapPass, AReplacementAnotherLineFindsGoesThroughAMarker)
{
    TSearchLine* cat = add(QStringLiteral("cat"), QStringLiteral("dog"));
    TSearchLine* dog = add(QStringLiteral("dog"), QStringLiteral("bird"));
    settings->checkForOverlap();
    ASSERT_EQ(count(), 3);
    EXPECT_EQ(cat->Search_Box(), u"cat");
    EXPECT_EQ(cat->Replace_Box(), u"#_#Overlap0#_#");
    EXPECT_EQ(dog->Search_Box(), u"dog");
    EXPECT_EQ(dog->Replace_Box(), u"bird");
    const TSearchLine* copy = settings->SearchLine(2);
    ASSERT_NE(copy, nullptr);
    // The copy is added with an empty key, unlike the lines added by add.
    EXPECT_EQ(settings->SearchLines()->Strings(2), u"");
    EXPECT_EQ(copy->Search_Box(), u"#_#Overlap0#_#");
    EXPECT_EQ(copy->Replace_Box(), u"dog");
    EXPECT_EQ(copy->SearchType(), styNormal);
    EXPECT_TRUE(copy->Match_Case());
    // The line still shows the user its own replacement.
    EXPECT_TRUE(cat->writesOverlapMarker());
    // Replace_Box holds the marker, while userReplaceBox still gives the replacement the line was
    // made with.
    EXPECT_EQ(cat->userReplaceBox(), u"dog");
    EXPECT_FALSE(dog->writesOverlapMarker());
    EXPECT_EQ(dog->userReplaceBox(), u"bird");
}

// "Dog" differs from the "dog" inside "hotdogs" only in case, so it overlaps only when the
// replacing line ignores case: 2 lines with match case, 3 without.
TEST_F(OverlapPass, LetterCaseCountsWhenTheLineMatchesCase)
{
    struct Row {
        bool matchCase;
        int lines;
    };
    for (const Row row : {Row {true, 2}, Row {false, 3}}) {
        // The fixture already ran SetUp once; calling it per row replaces the unique_ptr, which
        // frees the previous row's settings and their lines.
        SetUp();
        add(QStringLiteral("cat"), QStringLiteral("Dog"), row.matchCase);
        add(QStringLiteral("hotdogs"), QStringLiteral("bird"));
        settings->checkForOverlap();
        EXPECT_EQ(count(), row.lines) << row.matchCase;
    }
}

TEST_F(OverlapPass, PatternLinesTakePartAndEmptyReplacementsStayOut)
{
    add(QStringLiteral("c.t"), QStringLiteral("dog"), true, styPerlRegex);
    add(QStringLiteral("c[letter]t"), QStringLiteral("dog"), true, styGlyphmatch);
    add(QStringLiteral("fish"), QStringLiteral("d.g"));
    add(QStringLiteral("d.g"), QString(), true, styPerlRegex);
    add(QStringLiteral("dog"), QString());
    add(QStringLiteral("cow"), QStringLiteral("dog"), true, stySoundsLike);
    add(QStringLiteral("eel"), QStringLiteral("cow"));
    settings->checkForOverlap();
    // The Perl, Glyphmatch and sounds-like lines replacing by dog meet the
    // normal line finding dog; the lines finding d.g and cow are no normal
    // lines, and an empty replacement is found by nobody.
    ASSERT_EQ(count(), 10);
    for (const auto& [index, copyIndex] : {std::pair{0, 7}, std::pair{1, 8}, std::pair{5, 9}}) {
        SCOPED_TRACE(index);
        const QString marker = QStringLiteral("#_#Overlap%1#_#").arg(index);
        EXPECT_EQ(settings->SearchLine(index)->Replace_Box(), marker);
        const TSearchLine* copy = settings->SearchLine(copyIndex);
        EXPECT_EQ(copy->Search_Box(), marker);
        EXPECT_EQ(copy->Replace_Box(), u"dog");
        // The copy of a pattern line finds its marker as plain text.
        EXPECT_EQ(copy->SearchType(), styNormal);
    }
    EXPECT_EQ(settings->SearchLine(0)->SearchType(), styPerlRegex);
    EXPECT_EQ(settings->SearchLine(1)->SearchType(), styGlyphmatch);
    EXPECT_EQ(settings->SearchLine(2)->Replace_Box(), u"d.g");
    EXPECT_EQ(settings->SearchLine(6)->Replace_Box(), u"cow");
}

// A replacement that takes text from what it replaces (the found text or a
// group of it) cannot go through a marker: its line stays as it is, and the
// log says so once for each such line. The same characters where they mean
// nothing of the kind take part.
TEST_F(OverlapPass, ReplacementsThatUseTheMatchStayOutAndAreLogged)
{
    // The capture collects the log entries written during the test, read back below through
    // entries.
    LogCapture log;
    add(QStringLiteral("cat"), QStringLiteral("^&s"));
    add(QStringLiteral("(d)og"), QStringLiteral("\\1ig"), true, styWordWildcards);
    add(QStringLiteral("(p)ig"), QStringLiteral("$1en"), true, styPerlRegex);
    add(QStringLiteral("h(e)n"), QStringLiteral("${1}ow"), true, styGlyphmatch);
    add(QStringLiteral("cow"), QStringLiteral("\\1ig"));
    add(QStringLiteral("ewe"), QStringLiteral("^^&s"));
    add(QStringLiteral("ram"), QStringLiteral("$1en"), true, styWordWildcards);
    add(QStringLiteral("^&s \\1ig $1en ${1}ow ^^&s"), QStringLiteral("x"));
    settings->checkForOverlap();
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(settings->SearchLine(i)->Replace_Box().startsWith(u"#_#")) << i;
    ASSERT_EQ(count(), 11);
    EXPECT_EQ(settings->SearchLine(8)->Search_Box(), u"#_#Overlap4#_#");
    EXPECT_EQ(settings->SearchLine(9)->Search_Box(), u"#_#Overlap5#_#");
    EXPECT_EQ(settings->SearchLine(10)->Search_Box(), u"#_#Overlap6#_#");

    QStringList left;
    for (const QString& entry : log.entries())
        if (entry.contains(u"left out of the overlap check"))
            left << entry;
    ASSERT_EQ(left.size(), 4) << left.join(u'\n').toStdString();
    EXPECT_TRUE(left[0].contains(u"Search line 1 (\"cat\")")) << left[0].toStdString();
    EXPECT_TRUE(left[1].contains(u"Search line 2 (\"(d)og\")")) << left[1].toStdString();
    EXPECT_TRUE(left[2].contains(u"Search line 3 (\"(p)ig\")")) << left[2].toStdString();
    EXPECT_TRUE(left[3].contains(u"Search line 4 (\"h(e)n\")")) << left[3].toStdString();
}

TEST_F(OverlapPass, MarkerCopiesArePlainLinesThatKeepTheReplacementsOptions)
{
    // The line ignores case, has Word-forms search, a range of 3 and both search and replace
    // formatting, so the copy can show which options it takes over and which it drops.
    auto line = TSearchLine::create2(QStringLiteral("cat"), QStringLiteral("dog"), styWordForms, 3, false, true, true,
                                     1, 255, true, true, true, false,
                                     fontArgument(QStringLiteral("Bold")), fontArgument(QStringLiteral("Italic")));
    ASSERT_FALSE(line->SearchOfficeDlgAttrSerialized().isEmpty());
    const QString replaceFormat = line->ReplaceOfficeDlgAttrSerialized();
    settings->SearchLines()->AddObject(QStringLiteral("cat"), line.release());
    // Because the cat line ignores case, its "dog" overlaps "DOGS" and the pass adds one copy.
    add(QStringLiteral("DOGS"), QStringLiteral("x"));
    settings->checkForOverlap();
    ASSERT_EQ(count(), 3);
    const TSearchLine* copy = settings->SearchLine(2);
    // The copy only has to find its own marker, so it searches plainly with match case and no
    // search formatting, but it writes "dog" with the line's replace formatting and options.
    EXPECT_EQ(copy->SearchType(), styNormal);
    EXPECT_TRUE(copy->Match_Case());
    EXPECT_FALSE(copy->Whole_Word());
    EXPECT_TRUE(copy->SearchOfficeDlgAttrSerialized().isEmpty());
    EXPECT_EQ(copy->Replace_Box(), u"dog");
    EXPECT_EQ(copy->ReplaceOfficeDlgAttrSerialized(), replaceFormat);
    EXPECT_EQ(copy->Ranges(), 3);
    EXPECT_TRUE(copy->MatchByte());
    EXPECT_EQ(copy->Highlight(), 1);
    EXPECT_EQ(copy->ReplaceHighlightColor(), 255);
    EXPECT_FALSE(copy->Prompt()) << "the user is asked at the line, once per hit";
    EXPECT_TRUE(copy->isOverlapMarkerLine());
    EXPECT_TRUE(copy->InsideFieldCodes());
    EXPECT_TRUE(copy->FirstOnly());
    EXPECT_FALSE(copy->SkipIfIdentical());
}

// Each line's replacement is found by the other, so both get markers; the copies at 2 and 3, which
// also replace by "b" and "a", get none of their own.
TEST_F(OverlapPass, VisitsOnlyTheLinesItBeganWith)
{
    add(QStringLiteral("a"), QStringLiteral("b"));
    add(QStringLiteral("b"), QStringLiteral("a"));
    settings->checkForOverlap();
    ASSERT_EQ(count(), 4);
    EXPECT_EQ(settings->SearchLine(0)->Replace_Box(), u"#_#Overlap0#_#");
    EXPECT_EQ(settings->SearchLine(1)->Replace_Box(), u"#_#Overlap1#_#");
    EXPECT_EQ(settings->SearchLine(2)->Search_Box(), u"#_#Overlap0#_#");
    EXPECT_EQ(settings->SearchLine(2)->Replace_Box(), u"b");
    EXPECT_EQ(settings->SearchLine(3)->Search_Box(), u"#_#Overlap1#_#");
    EXPECT_EQ(settings->SearchLine(3)->Replace_Box(), u"a");
}

TEST_F(OverlapPass, CopiesInAListThatOwnsNothingGoWithTheSettings)
{
    // With a list that owns nothing, cat and dog stay owned by the unique_ptrs below and outlive
    // the settings.
    settings->SearchLines()->SetOwnsObjects(false);
    auto cat = TSearchLine::create1(QStringLiteral("cat"), QStringLiteral("dog"), 0, 7, true, false, false, 0, 0,
                                    false, true);
    auto dog = TSearchLine::create1(QStringLiteral("dog"), QStringLiteral("x"), 0, 7, true, false, false, 0, 0, false,
                                    true);
    settings->SearchLines()->AddObject(QString(), cat.get());
    settings->SearchLines()->AddObject(QString(), dog.get());
    settings->checkForOverlap();
    ASSERT_EQ(count(), 3);
    // QPointer becomes null once its QObject is destroyed, which shows whether resetting the
    // settings freed the copy.
    QPointer<QObject> copy = settings->SearchLines()->Objects(2);
    settings.reset();
    EXPECT_TRUE(copy.isNull());
    // cat is still alive here, so the marker the pass wrote into it can be read after the settings
    // are gone.
    EXPECT_EQ(cat->Replace_Box(), u"#_#Overlap0#_#");
}

} // namespace
} // namespace scribane::testing
