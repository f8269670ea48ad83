// Lines longer than Word searches go through a shorter wildcard phrase, and
// change only text the whole line matches: lines of every Word-searched type
// built from units at their start, middle and end, run as jobs over
// documents that hold what the line matches and near misses the phrase
// alone would find (the same start and end with another middle, the same
// first 251 characters and last word, paragraphs the phrase runs across).
// Every changed text is compared with a full match of the whole line by an
// expression built here from the units, and every text the line matches in
// a paragraph must be gone.

#include "tests/engine/job_fixture.h"

#include "jobmodel/search_line.h"
#include "jobmodel/search_type.h"

#include <QRegularExpression>

#include <functional>
#include <random>

namespace scribane::testing {
namespace {

// What replaces each match: a character no document holds.
const QString Marker = QStringLiteral("\u00a4");

const QString WordClass = QStringLiteral("[\\p{L}\\p{N}]");
const QString WordStart = QStringLiteral("(?<!") + WordClass + QStringLiteral(")(?=") + WordClass + u')';
const QString WordEnd = QStringLiteral("(?<=") + WordClass + QStringLiteral(")(?!") + WordClass + u')';

using Rng = std::mt19937;

QString lowerWord(Rng& rng, int from = 2, int to = 8)
{
    static const QString letters = QStringLiteral("bcdfghjklmnpqrstvwxyz");
    QString word;
    for (int n = std::uniform_int_distribution<int>(from, to)(rng); n > 0; --n)
        word += letters[std::uniform_int_distribution<int>(0, int(letters.size()) - 1)(rng)];
    return word;
}

QString upperWord(Rng& rng)
{
    return lowerWord(rng, 2, 5).toUpper();
}

QString digits(Rng& rng, int from, int to)
{
    QString text;
    for (int n = std::uniform_int_distribution<int>(from, to)(rng); n > 0; --n)
        text += QChar(u'0' + std::uniform_int_distribution<int>(0, 9)(rng));
    return text;
}

// One unit of a line: how a wildcard line and a normal line write it (empty
// where that type has no such unit), what it matches as an expression of
// its own, and a text it matches.
struct Unit {
    QString wildcard;
    QString normal;
    QString regex;       // for a wildcard line
    QString normalRegex; // for a normal line (the same when empty)
    std::function<QString(Rng&)> sample;
};

QString literal(const QString& text)
{
    return QRegularExpression::escape(text);
}

Unit word(const QString& text)
{
    return {text, text, literal(text), QString(), [text](Rng&) { return text; }};
}

const std::vector<Unit>& startUnits()
{
    static const std::vector<Unit> units = {
        {QStringLiteral("?"), QStringLiteral("^?"), QStringLiteral("."), QString(), [](Rng&) { return QStringLiteral("Q"); }},
        {QStringLiteral("<Minutes "), QString(), WordStart + QStringLiteral("Minutes "), QString(),
         [](Rng&) { return QStringLiteral("Minutes "); }},
        {QStringLiteral("[A-Z]"), QStringLiteral("^$"), QStringLiteral("[A-Z]"), QStringLiteral("\\p{L}"),
         [](Rng&) { return QStringLiteral("K"); }},
        {QStringLiteral("^13"), QStringLiteral("^p"), QStringLiteral("\\r"), QString(), [](Rng&) { return QStringLiteral("\r"); }},
        {QStringLiteral("(The) "), QStringLiteral("The "), QStringLiteral("(The) "), QStringLiteral("The "),
         [](Rng&) { return QStringLiteral("The "); }},
        word(QStringLiteral("Report ")),
        word(QStringLiteral(" ")),
        {QStringLiteral("^t"), QStringLiteral("^t"), QStringLiteral("\\t"), QString(), [](Rng&) { return QStringLiteral("\t"); }},
        {QStringLiteral("^0149 "), QStringLiteral("^0149 "), QStringLiteral("\\x{2022} "), QString(),
         [](Rng&) { return QStringLiteral("\u2022 "); }},
        {QStringLiteral("^^ "), QStringLiteral("^^ "), QStringLiteral("\\^ "), QString(), [](Rng&) { return QStringLiteral("^ "); }},
        {QStringLiteral("[0-9]{2,4} "), QStringLiteral("^#^# "), QStringLiteral("[0-9]{2,4} "), QStringLiteral("[0-9][0-9] "),
         [](Rng& rng) { return digits(rng, 2, 2) + u' '; }},
    };
    return units;
}

const std::vector<Unit>& middleUnits()
{
    static const std::vector<Unit> units = {
        {QStringLiteral("[a-z]@ "), QString(), QStringLiteral("[a-z]+ "), QString(), [](Rng& rng) { return lowerWord(rng) + u' '; }},
        {QStringLiteral("[a-z]{2,8} "), QString(), QStringLiteral("[a-z]{2,8} "), QString(),
         [](Rng& rng) { return lowerWord(rng) + u' '; }},
        {QStringLiteral("([a-z]@) "), QString(), QStringLiteral("([a-z]+) "), QString(), [](Rng& rng) { return lowerWord(rng) + u' '; }},
        {QStringLiteral("[A-Z]@ "), QString(), QStringLiteral("[A-Z]+ "), QString(), [](Rng& rng) { return upperWord(rng) + u' '; }},
        {QStringLiteral("[!0-9 ^13]@ "), QString(), QStringLiteral("[^0-9 \\r]+ "), QString(),
         [](Rng& rng) { return lowerWord(rng) + u' '; }},
        {QStringLiteral("[0-9]{2,4} "), QStringLiteral("^#^#^# "), QStringLiteral("[0-9]{2,4} "), QStringLiteral("[0-9]{3} "),
         [](Rng& rng) { return digits(rng, 3, 3) + u' '; }},
        {QStringLiteral("?? "), QStringLiteral("^?^? "), QStringLiteral(".. "), QString(), [](Rng& rng) { return lowerWord(rng, 2, 2) + u' '; }},
        {QStringLiteral("meeting "), QStringLiteral("meeting "), QStringLiteral("meeting "), QString(),
         [](Rng&) { return QStringLiteral("meeting "); }},
        {QString(), QStringLiteral("of the garden club "), QString(), QStringLiteral("of the garden club "),
         [](Rng&) { return QStringLiteral("of the garden club "); }},
        {QString(), QStringLiteral("^$^$^$ "), QString(), QStringLiteral("\\p{L}\\p{L}\\p{L} "), [](Rng& rng) { return lowerWord(rng, 3, 3) + u' '; }},
        {QString(), QStringLiteral("tab^tstop "), QString(), QStringLiteral("tab\\tstop "), [](Rng&) { return QStringLiteral("tab\tstop "); }},
    };
    return units;
}

const std::vector<Unit>& endUnits()
{
    static const std::vector<Unit> units = {
        word(QStringLiteral("exhibition.")),
        {QStringLiteral("^13"), QStringLiteral("^p"), QStringLiteral("\\r"), QString(), [](Rng&) { return QStringLiteral("\r"); }},
        {QStringLiteral("[A-Z]"), QStringLiteral("^$"), QStringLiteral("[A-Z]"), QStringLiteral("\\p{L}"),
         [](Rng&) { return QStringLiteral("Z"); }},
        {QStringLiteral("fin>"), QString(), QStringLiteral("fin") + WordEnd, QString(), [](Rng&) { return QStringLiteral("fin"); }},
        {QStringLiteral("(end)"), QStringLiteral("end"), QStringLiteral("(end)"), QStringLiteral("end"),
         [](Rng&) { return QStringLiteral("end"); }},
        {QStringLiteral("^t"), QStringLiteral("^t"), QStringLiteral("\\t"), QString(), [](Rng&) { return QStringLiteral("\t"); }},
        {QStringLiteral("?"), QStringLiteral("^?"), QStringLiteral("."), QString(), [](Rng&) { return QStringLiteral("x"); }},
        {QStringLiteral("[0-9]{4}"), QStringLiteral("^#^#^#^#"), QStringLiteral("[0-9]{4}"), QStringLiteral("[0-9]{4}"),
         [](Rng& rng) { return digits(rng, 4, 4); }},
        word(QStringLiteral("the")),
    };
    return units;
}

// A long line, its independent expression, and texts for the document.
struct Case {
    std::string name;
    QString find;
    int searchType = styNormal;
    bool matchCase = true;
    bool wholeWord = false;
    QString regex;
    QStringList instances; // texts the whole line matches
    QStringList misses;    // texts the phrase may find that the line does not match
};

// A line of `type` from one start unit, middle units to past 255
// characters, and one end unit; its instances and near misses.
Case generated(Rng& rng, int type, bool matchCase, const Unit& start, const Unit& end)
{
    const auto form = [type](const Unit& unit) { return type == styWordWildcards ? unit.wildcard : unit.normal; };
    const auto pattern = [type](const Unit& unit) {
        return type == styNormal && !unit.normalRegex.isEmpty() ? unit.normalRegex : unit.regex;
    };
    std::vector<const Unit*> middle;
    for (const Unit& unit : middleUnits())
        if (!form(unit).isEmpty())
            middle.push_back(&unit);
    Case c;
    c.searchType = type;
    c.matchCase = matchCase;
    c.find = form(start);
    c.regex = pattern(start);
    std::vector<const Unit*> chosen;
    const int target = 256 + std::uniform_int_distribution<int>(0, 90)(rng);
    while (c.find.size() + form(end).size() < target) {
        const Unit* unit = middle[std::uniform_int_distribution<size_t>(0, middle.size() - 1)(rng)];
        chosen.push_back(unit);
        c.find += form(*unit);
        c.regex += pattern(*unit);
    }
    c.find += form(end);
    c.regex += pattern(end);
    c.name = (type == styWordWildcards ? "wildcards " : matchCase ? "normal, case " : "normal, any case ")
             + c.find.left(12).toStdString() + "..." + form(end).toStdString();

    const auto text = [&](const std::vector<QString>& middleTexts) {
        QString t = start.sample(rng);
        for (const QString& m : middleTexts)
            t += m;
        return t + end.sample(rng);
    };
    std::vector<QString> middleTexts;
    for (const Unit* unit : chosen)
        middleTexts.push_back(unit->sample(rng));
    QString instance = text(middleTexts);
    // Without match case, the document's text is in other cases.
    if (!matchCase)
        for (qsizetype k = 0; k < instance.size(); k += 3)
            instance[k] = instance[k].isUpper() ? instance[k].toLower() : instance[k].toUpper();
    c.instances << instance;
    // The same start and end, another middle: one word too many, one too
    // few, and one that no middle unit takes.
    std::vector<QString> longer = middleTexts;
    longer.push_back(QStringLiteral("extra "));
    std::vector<QString> shorter(middleTexts.begin() + 1, middleTexts.end());
    std::vector<QString> other = middleTexts;
    other[other.size() / 2] = QStringLiteral("9-Z! ");
    c.misses << text(longer) << text(shorter) << text(other);
    // The same first 251 characters and the same last word, then 1,000
    // characters.
    QString sameEnds = instance.left(251);
    while (sameEnds.size() < 990)
        sameEnds += lowerWord(rng) + u' ';
    c.misses << sameEnds + end.sample(rng);
    return c;
}

// The texts of `original` that became the marker in `result`, in order,
// with how many markers each became (markers side by side are one text
// here: where one ends is not to be told); false when `result` is not
// `original` with some texts replaced by markers.
bool replacedTexts(const QString& original, const QString& result, QList<QPair<QString, int>>& replaced)
{
    static const QRegularExpression markers(Marker + u'+');
    QString pattern = QStringLiteral("\\A");
    QList<int> runs;
    qsizetype at = 0;
    for (QRegularExpressionMatchIterator it = markers.globalMatch(result); it.hasNext();) {
        const QRegularExpressionMatch run = it.next();
        pattern += literal(result.mid(at, run.capturedStart() - at)) + QStringLiteral("(.+?)");
        runs.append(int(run.capturedLength()));
        at = run.capturedEnd();
    }
    pattern += literal(result.mid(at)) + QStringLiteral("\\z");
    const QRegularExpression expression(pattern, QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = expression.match(original);
    if (!match.hasMatch())
        return false;
    for (int k = 0; k < runs.size(); ++k)
        replaced.append({match.captured(k + 1), runs[k]});
    return true;
}

class LongLineCheck : public JobTest {
protected:
    // Runs the case's line as a job over one document that holds its
    // instances and misses among other paragraphs, and checks the result.
    void expectOnlyWholeLineMatchesChange(const Case& c)
    {
        SCOPED_TRACE(c.name + "\n" + c.find.toStdString());
        ASSERT_GT(c.find.size(), 255);
        QRegularExpression::PatternOptions options =
            QRegularExpression::UseUnicodePropertiesOption | QRegularExpression::DotMatchesEverythingOption;
        if (c.searchType == styNormal && !c.matchCase)
            options |= QRegularExpression::CaseInsensitiveOption;
        const QRegularExpression whole(QStringLiteral("\\A(?:") + c.regex + QStringLiteral(")\\z"), options);
        ASSERT_TRUE(whole.isValid()) << whole.errorString().toStdString();
        for (const QString& instance : c.instances)
            ASSERT_TRUE(whole.match(instance).hasMatch()) << instance.toStdString();

        // Paragraphs: plain ones, short ones the bare phrase would run
        // across, the misses and the instances (twice); a text that does not
        // end a paragraph itself is one.
        QStringList texts = {QStringLiteral("Minutes of the annual meeting."), QStringLiteral("Hello World"),
                             QStringLiteral("ABC DEF GHI"), QStringLiteral("The cat saw the exhibition."),
                             QStringLiteral("the end"), QStringLiteral("Q")};
        texts << c.misses << c.instances << QStringLiteral("Between them.") << c.instances
              << QStringLiteral("Last words: fin, end, the exhibition.");
        QString body;
        for (const QString& text : texts)
            body += text.endsWith(u'\r') ? text : text + u'\r';
        body.chop(1);
        const QString file = makeDocument(QStringLiteral("long line.docx"), body.split(u'\r'));
        const QString before = bodyText(file);
        ASSERT_EQ(before, body + u'\r');

        auto settings = newSettings({file});
        addLine(*settings, c.find, Marker, c.searchType, c.matchCase, c.wholeWord);
        settings->validate(false);
        const QString phrase = settings->SearchLine(0)->Search_Box();
        ASSERT_LE(phrase.size(), 255);
        ASSERT_TRUE(runJob(std::move(settings)));
        const QString after = bodyText(file);
        QString rows;
        for (const RecordedRow& row : window.allRows())
            rows += row.text + u'\n';
        SCOPED_TRACE("phrase: " + phrase.toStdString() + "\nbefore: " + before.toStdString() + "\nafter: "
                     + after.toStdString() + "\nrows: " + rows.toStdString());

        // Nothing changed but texts the whole line matches...
        QList<QPair<QString, int>> replaced;
        ASSERT_TRUE(replacedTexts(before, after, replaced));
        int changes = 0;
        for (const auto& [text, times] : replaced) {
            const QRegularExpression matches(
                QStringLiteral("\\A(?:(?:") + c.regex + QStringLiteral(")){%1}\\z").arg(times), options);
            EXPECT_TRUE(matches.match(text).hasMatch()) << "replaced without a match: " << text.toStdString();
            changes += times;
        }
        // ...and each of them is gone.
        for (const QString& instance : c.instances) {
            if (before.count(instance) == 2) {
                EXPECT_EQ(after.count(instance), 0) << "left: " << instance.toStdString();
            }
        }
        EXPECT_GE(changes, 2);
    }
};

TEST_F(LongLineCheck, GeneratedLinesOfEveryTypeChangeOnlyWhatTheWholeLineMatches)
{
    Rng rng(20261216);
    int cases = 0;
    for (const Unit& start : startUnits()) {
        for (const Unit& end : endUnits()) {
            for (const int type : {int(styWordWildcards), int(styNormal)}) {
                if ((type == styWordWildcards ? start.wildcard : start.normal).isEmpty()
                    || (type == styWordWildcards ? end.wildcard : end.normal).isEmpty())
                    continue;
                // Normal lines alternate between match case on and off.
                const bool matchCase = type == styWordWildcards || cases % 2 == 0;
                expectOnlyWholeLineMatchesChange(generated(rng, type, matchCase, start, end));
                ++cases;
                if (HasFatalFailure())
                    return;
            }
        }
    }
    EXPECT_GE(cases, 100);
}

QString repeated(const QString& unit, int times)
{
    return unit.repeated(times);
}

// The lines of the faults: a short unit before a long group, a literal end,
// a 300-character normal line, a 348-character wildcard line over four
// paragraphs.
TEST_F(LongLineCheck, TheReportedLinesChangeOnlyWhatTheyMatch)
{
    Rng rng(7);
    const auto words = [&rng](int count, bool upper = false) {
        QString text;
        for (int k = 0; k < count; ++k)
            text += (upper ? upperWord(rng) : lowerWord(rng)) + u' ';
        return text;
    };
    const QString lower40 = repeated(QStringLiteral("[a-z]@ "), 40);
    const QString lowerRegex40 = QStringLiteral("(?:[a-z]+ ){40}");
    QString normal300 = QStringLiteral("The committee met on Tuesday ");
    while (normal300.size() < 296)
        normal300 += lowerWord(rng) + u' ';
    normal300 = normal300.left(296) + QStringLiteral(" end");
    const QString item348 = QStringLiteral("Item ") + repeated(QStringLiteral("[a-z]@ "), 48) + QStringLiteral("closed.");
    const QString item348Regex = QStringLiteral("Item (?:[a-z]+ ){48}closed\\.");
    ASSERT_EQ(item348.size(), 348);
    const Case cases[] = {
        {"? then a group of capitals", QStringLiteral("?(") + repeated(QStringLiteral("[A-Z]@ "), 40) + QStringLiteral(")^13"),
         styWordWildcards, true, false, QStringLiteral(".((?:[A-Z]+ ){40})\\r"),
         {QStringLiteral("Q") + words(40, true) + u'\r'}, {QStringLiteral("Q") + words(39, true) + u'\r'}},
        {"< then a group", QStringLiteral("<(") + lower40 + QStringLiteral(")^13"), styWordWildcards, true, false,
         WordStart + u'(' + lowerRegex40 + QStringLiteral(")\\r"), {words(40) + u'\r'}, {words(41) + u'\r'}},
        {"a class then a group", QStringLiteral("[A-Z](") + lower40 + QStringLiteral(")^13"), styWordWildcards, true, false,
         QStringLiteral("[A-Z](") + lowerRegex40 + QStringLiteral(")\\r"), {QStringLiteral("A") + words(40) + u'\r'},
         {QStringLiteral("A") + words(3) + u'\r'}},
        {"paragraph marks around a group", QStringLiteral("^13(") + lower40 + QStringLiteral(")^13"), styWordWildcards, true,
         false, QStringLiteral("\\r(") + lowerRegex40 + QStringLiteral(")\\r"), {u'\r' + words(40) + u'\r'},
         {u'\r' + words(39) + u'\r'}},
        {"a literal end", QStringLiteral("The ") + lower40 + QStringLiteral("exhibition."), styWordWildcards, true, false,
         QStringLiteral("The ") + lowerRegex40 + QStringLiteral("exhibition\\."),
         {QStringLiteral("The ") + words(40) + QStringLiteral("exhibition.")},
         {QStringLiteral("The cat saw the exhibition."), QStringLiteral("The ") + words(20) + QStringLiteral("exhibition.")}},
        {"groups at both ends", QStringLiteral("(The) ") + lower40 + QStringLiteral("(exhibition)"), styWordWildcards, true,
         false, QStringLiteral("(The) ") + lowerRegex40 + QStringLiteral("(exhibition)"),
         {QStringLiteral("The ") + words(40) + QStringLiteral("exhibition")},
         {QStringLiteral("The ") + words(10) + QStringLiteral("exhibition")}},
        {"a blank first", QStringLiteral(" ") + lower40 + QStringLiteral("end"), styWordWildcards, true, false,
         QStringLiteral(" ") + lowerRegex40 + QStringLiteral("end"), {QStringLiteral(" ") + words(40) + QStringLiteral("end")},
         {QStringLiteral(" the end")}},
        {"a 300-character normal line", normal300, styNormal, false, false, literal(normal300), {normal300},
         {normal300.left(251) + words(100) + QStringLiteral(" end")}},
        {"a 348-character wildcard line", item348, styWordWildcards, true, false, item348Regex,
         {QStringLiteral("Item ") + words(48) + QStringLiteral("closed.")},
         {QStringLiteral("Item ") + words(12), QStringLiteral("Item ") + words(12), QStringLiteral("Item ") + words(12),
          QStringLiteral("Item ") + words(12) + QStringLiteral("closed.")}},
        // Whole words: a text of letters and digits only.
        {"a whole word of 300 letters", QString(300, u'k'), styNormal, false, true,
         WordStart + QString(300, u'k') + WordEnd, {QString(300, u'K')},
         {QString(300, u'k') + u's', u'x' + QString(300, u'k')}},
    };
    for (const Case& c : cases)
        expectOnlyWholeLineMatchesChange(c);
}

} // namespace
} // namespace scribane::testing
