#include "engine/replace/story_screen.h"

#include "jobmodel/search_line.h"
#include "jobmodel/search_type.h"

#include <algorithm>
#include <utility>

namespace scribane {

namespace {

// Characters Word may pass over inside a word (optional hyphens, zero-width
// spaces and joiners): left out of the story's grams, so a search finds its
// grams across them.
bool passedOver(char16_t c)
{
    return c == 0x00AD || c == 0x001F || (c >= 0x200B && c <= 0x200D) || c == 0x2060 || c == 0xFEFF;
}

// Full-width forms of the ASCII characters and the ideographic space as
// their narrow forms: an East Asian search matches either.
char16_t narrow(char16_t c)
{
    if (c >= 0xFF01 && c <= 0xFF5E)
        return static_cast<char16_t>(c - 0xFEE0);
    return c == 0x3000 ? u' ' : c;
}

// A search character Word may match with other characters than this
// screen's folding does: control characters, the characters passed over,
// quotes (straight and curly match each other), the no-break space, Hebrew
// and Arabic (kashida, points and alef forms the search may ignore), halves
// of surrogate pairs. Grams holding one are not looked up.
bool unsure(char16_t c)
{
    return c < 0x20 || c == 0x7F || passedOver(c) || c == u'"' || c == u'\'' || (c >= 0x2018 && c <= 0x201F)
           || c == 0x00A0 || (c >= 0x0590 && c <= 0x08FF)
           || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) || (c >= 0xD800 && c <= 0xDFFF);
}

// Simple case folding, the dotted and dotless i with the others (a search
// may take either for i).
char16_t folded(char16_t c)
{
    if (c == 0x0130 || c == 0x0131)
        return u'i';
    return QChar::toCaseFolded(c);
}

quint64 gramKey(const char16_t* units, qsizetype length)
{
    quint64 key = quint64(length) << 48;
    for (qsizetype k = 0; k < length; ++k)
        key |= quint64(units[k]) << (16 * (length - 1 - k));
    return key;
}

// `text` as the grams are taken: the characters passed over left out, the
// full-width ones narrow.
QString gramText(const QString& text)
{
    QString units;
    units.reserve(text.size());
    for (const QChar c : text)
        if (!passedOver(c.unicode()))
            units.append(QChar(narrow(c.unicode())));
    return units;
}

QString foldedText(QString units)
{
    for (QChar& c : units)
        c = QChar(folded(c.unicode()));
    return units;
}

// A character of a word as the words are taken here: a letter, digit or
// mark of the alphabets before Hebrew or of the extended Latin and Greek.
// Word's words hold those of every script, so a word taken here is one of
// Word's or a part of one, and a whole word of these characters that Word
// finds is a word taken here.
bool inWord(char16_t c)
{
    return (c < 0x0590 || (c >= 0x1E00 && c <= 0x1FFF)) && (QChar::isLetterOrNumber(c) || QChar::isMark(c));
}

// A search text that Word looks for as a whole word, of such characters only.
bool wholeWordText(const QString& units)
{
    return !units.isEmpty() && std::all_of(units.cbegin(), units.cend(), [](QChar c) { return inWord(c.unicode()); });
}

} // namespace

TStoryScreen::TStoryScreen(const QString& text) : FTexts{gramText(text)} {}

void TStoryScreen::addGrams(QSet<quint64>& grams, const QString& units)
{
    const auto* u = reinterpret_cast<const char16_t*>(units.constData());
    const qsizetype n = units.size();
    grams.reserve(grams.size() + std::min<qsizetype>(n, 1 << 16));
    for (qsizetype i = 0; i < n; ++i)
        for (qsizetype length = 1; length <= 3 && i + length <= n; ++length)
            grams.insert(gramKey(u + i, length));
}

void TStoryScreen::addWords(QSet<QString>& words, const QString& units)
{
    const auto* u = reinterpret_cast<const char16_t*>(units.constData());
    const qsizetype n = units.size();
    for (qsizetype i = 0; i < n;) {
        if (!inWord(u[i])) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < n && inWord(u[i]))
            ++i;
        words.insert(units.mid(start, i - start));
    }
}

const QSet<quint64>& TStoryScreen::grams(bool matchCase) const
{
    TSets& sets = matchCase ? FExact : FFolded;
    if (!std::exchange(sets.gramsMade, true))
        for (const QString& units : FTexts)
            addGrams(sets.grams, matchCase ? units : foldedText(units));
    return sets.grams;
}

const QSet<QString>& TStoryScreen::words(bool matchCase) const
{
    TSets& sets = matchCase ? FExact : FFolded;
    if (!std::exchange(sets.wordsMade, true))
        for (const QString& units : FTexts)
            addWords(sets.words, matchCase ? units : foldedText(units));
    return sets.words;
}

void TStoryScreen::addToMade(const QString& units)
{
    FTexts.append(units);
    const QString folded = foldedText(units);
    if (FExact.gramsMade)
        addGrams(FExact.grams, units);
    if (FExact.wordsMade)
        addWords(FExact.words, units);
    if (FFolded.gramsMade)
        addGrams(FFolded.grams, folded);
    if (FFolded.wordsMade)
        addWords(FFolded.words, folded);
}

void TStoryScreen::add(const QString& text)
{
    // Word gives a replacement the case of the text it replaces: as written,
    // in capitals, or with a capital first.
    const QString units = gramText(text);
    QString capitalFirst = units;
    if (!capitalFirst.isEmpty())
        capitalFirst[0] = capitalFirst[0].toUpper();
    for (const QString& written : {units, units.toUpper(), capitalFirst})
        addToMade(written);
}

TStoryScreen::TFinding TStoryScreen::judge(const TSearchLine& line) const
{
    // The calls of a line with its own highlight or formatting, or checked
    // against a longer line, are not one plain search.
    const bool plain = line.SearchType() == styNormal && line.Highlight() == 0 && !line.HasFormatChanges()
                       && !line.fullLineCheck();
    return plain ? judge(line.searchBoxRef(), line.Match_Case(), line.Whole_Word()) : TFinding::Unknown;
}

TStoryScreen::TFinding TStoryScreen::judge(const QString& findText, bool matchCase, bool wholeWord) const
{
    if (findText.isEmpty() || findText.contains(u'^'))
        return TFinding::Unknown;
    if (wholeWord) {
        QString word;
        word.reserve(findText.size());
        for (const QChar c : findText) {
            const char16_t unit = narrow(c.unicode());
            word.append(QChar(matchCase ? unit : folded(unit)));
        }
        if (wholeWordText(word))
            return words(matchCase).contains(word) ? TFinding::Likely : TFinding::None;
    }
    // The runs of sure characters: each of their grams of three (the whole
    // run when shorter) must be in the story.
    const QSet<quint64>& known = grams(matchCase);
    QString run;
    bool looked = false;
    const auto runFound = [&] {
        const auto* u = reinterpret_cast<const char16_t*>(run.constData());
        const qsizetype n = run.size();
        looked = looked || n > 0;
        if (n > 0 && n < 3)
            return known.contains(gramKey(u, n));
        for (qsizetype i = 0; i + 3 <= n; ++i)
            if (!known.contains(gramKey(u + i, 3)))
                return false;
        return true;
    };
    for (const QChar c : findText) {
        const char16_t unit = narrow(c.unicode());
        if (unsure(unit) || passedOver(c.unicode())) {
            if (!runFound())
                return TFinding::None;
            run.clear();
            continue;
        }
        run.append(QChar(matchCase ? unit : folded(unit)));
    }
    if (!runFound())
        return TFinding::None;
    return looked ? TFinding::Likely : TFinding::Unknown;
}

} // namespace scribane
