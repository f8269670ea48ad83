// The replace prompt over a whole job: the answers of a prompting line hold
// for the occurrence, the document or the job, and Cancel stops the job.

#include "tests/engine/job_fixture.h"

#include "jobmodel/search_line.h"

namespace scribane::testing {
namespace {

using Answers = std::vector<ScriptedReplacePrompt::ScriptedAnswer>;

// Runs a prompting cat→dog line over a.docx and b.docx through a whole job, once for each
// AnswerCase. Each case scripts the answers the prompt gives in turn and whether the job only
// searches. It then gives the questions expected in each document, each body after the job, and
// the count on each document's top-level changed row. Questions are tallied by file name and rows
// by file, so a document that is never asked, or never gets a row, expects 0.
struct AnswerCase {
    const char* name;
    Answers answers;
    bool justFind;
    // Questions asked in a.docx and b.docx.
    int askedA;
    int askedB;
    QString textA;
    QString textB;
    // The changes (finds) of each document's row; 0: no changed row. Asked
    // occurrences count one by one, a range searched without asking once.
    int countA;
    int countB;
};

// Lets gtest print a failing parameter by its case name.
void PrintTo(const AnswerCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReplacePromptJob : public JobTest {};
class ReplacePromptAnswers : public JobTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(ReplacePromptAnswers, OverTwoDocuments)
{
    const AnswerCase& c = GetParam();
    const QString a = makeDocument(QStringLiteral("a.docx"), {QStringLiteral("cat one cat two cat")});
    const QString b = makeDocument(QStringLiteral("b.docx"), {QStringLiteral("cat x cat")});
    auto settings = newSettings({a, b});
    settings->justfind = c.justFind;
    TSearchLine& line = addLine(*settings, QStringLiteral("cat"), QStringLiteral("dog"));
    line.SetPrompt(true);
    window.replacePrompt.answers = c.answers;
    ASSERT_TRUE(runJob(std::move(settings)));

    int askedA = 0;
    int askedB = 0;
    for (const TReplaceQuestion& q : window.replacePrompt.questions) {
        EXPECT_EQ(q.found, QStringLiteral("cat"));
        EXPECT_TRUE(q.fromRange);
        // The conditional yields a reference to one of the two tallies, so any question not from
        // a.docx counts toward b.docx.
        ++(q.fileName == a ? askedA : askedB);
    }
    EXPECT_EQ(askedA, c.askedA);
    EXPECT_EQ(askedB, c.askedB);
    // Even after an edited answer, each later question offers the line's own replacement again.
    for (const QString& offered : window.replacePrompt.replacementsOffered)
        EXPECT_EQ(offered, QStringLiteral("dog"));
    // Each expected body ends with the \r paragraph mark that Word keeps after the last paragraph.
    EXPECT_EQ(bodyText(a), c.textA);
    EXPECT_EQ(bodyText(b), c.textB);
    int countA = 0;
    int countB = 0;
    for (const RecordedRow& row : window.rows(TResultList::changed))
        if (!row.child)
            (row.fileName == a ? countA : countB) = row.count;
    EXPECT_EQ(countA, c.countA);
    EXPECT_EQ(countB, c.countB);
}

// Worked through SkipFileThenSingleAnswers: raSkipFile leaves a.docx untouched after one question.
// In b.docx Skip keeps the first cat and Replace changes the second, giving "cat x dog" and a
// count of 1. With raReplaceAll, b.docx is searched unasked and its row counts the range once, as
// 1, although two cats change.
INSTANTIATE_TEST_SUITE_P(
    Answers, ReplacePromptAnswers,
    ::testing::Values(
        AnswerCase{"ReplaceInFileIsAskedAgainInTheNextDocument", {{raReplaceInFile, {}}, {raReplaceInFile, {}}}, false, 1, 1,
                   QStringLiteral("dog one dog two dog\r"), QStringLiteral("dog x dog\r"), 3, 2},
        AnswerCase{"ReplaceInTheJobIsNeverAskedAgain", {{raReplaceAll, {}}}, false, 1, 0, QStringLiteral("dog one dog two dog\r"),
                   QStringLiteral("dog x dog\r"), 3, 1},
        AnswerCase{"AlwaysSkipDoesNothingMore", {{raAlwaysSkip, {}}}, false, 1, 0, QStringLiteral("cat one cat two cat\r"),
                   QStringLiteral("cat x cat\r"), 0, 0},
        AnswerCase{"SkipFileThenSingleAnswers", {{raSkipFile, {}}, {raSkip, {}}, {raReplace, {}}}, false, 1, 2,
                   QStringLiteral("cat one cat two cat\r"), QStringLiteral("cat x dog\r"), 0, 1},
        AnswerCase{"AnEditHoldsOnce", {{raReplace, QStringLiteral("cow")}, {raReplaceAll, {}}}, false, 2, 0,
                   QStringLiteral("cow one dog two dog\r"), QStringLiteral("dog x dog\r"), 3, 1},
        AnswerCase{"CancelStopsTheJob", {{raReplace, {}}, {raCancel, {}}}, false, 2, 0, QStringLiteral("dog one cat two cat\r"),
                   QStringLiteral("cat x cat\r"), 1, 0},
        // Each occurrence accepted counts as a find.
        AnswerCase{"SearchOnlyReplacesNothing", {{raReplace, {}}, {raReplaceAll, {}}}, true, 2, 0,
                   QStringLiteral("cat one cat two cat\r"), QStringLiteral("cat x cat\r"), 3, 1}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

// Skip, then Replace, over "cat cat": each question carries the line's previous answer, and only
// the second cat becomes dog.
TEST_F(ReplacePromptJob, TheLastAnswerOfTheLineIsOfferedAgain)
{
    const QString a = makeDocument(QStringLiteral("a.docx"), {QStringLiteral("cat cat")});
    auto settings = newSettings({a});
    TSearchLine& line = addLine(*settings, QStringLiteral("cat"), QStringLiteral("dog"));
    line.SetPrompt(true);
    window.replacePrompt.answers = {{raSkip, {}}, {raReplace, {}}};
    ASSERT_TRUE(runJob(std::move(settings)));
    ASSERT_EQ(window.replacePrompt.questions.size(), 2u);
    EXPECT_EQ(window.replacePrompt.questions[0].lastResponse, raNone);
    EXPECT_EQ(window.replacePrompt.questions[1].lastResponse, raSkip);
    // The question's extra text joins the line's search and replacement with \r\n.
    EXPECT_EQ(window.replacePrompt.questions[1].extra, QStringLiteral("Find what:cat\r\nReplace with:dog"));
    EXPECT_EQ(bodyText(a), QStringLiteral("cat dog\r"));
    const auto changed = window.rows(TResultList::changed);
    ASSERT_FALSE(changed.empty());
    EXPECT_EQ(changed[0].count, 1);
}

} // namespace
} // namespace scribane::testing
