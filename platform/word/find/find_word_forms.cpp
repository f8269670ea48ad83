/*
 * Expands an English word into its other forms and carries an inflection from one word to another
 * for search and replace. stemsOf gathers candidate bases from a Hunspell dictionary, a
 * doubled-consonant rule and a table of irregular forms. formsOf turns each base into its
 * irregular forms plus the regular spellings the dictionary accepts, and caches the list per
 * lower-cased word. inflectionOf finds which inflection of the find word a hit is, inflect builds
 * that inflection of another base, and inflectLike chains the two for replacements. FMutex guards
 * the cache and the dictionary calls.
 */
#include "platform/word/find/find_word_forms.h"

#include <QFileInfo>

#include <hunspell/hunspell.hxx>

namespace scribane::word {

namespace {

// Irregular forms: base, plural or third person, past, past participle, -ing,
// comparative, superlative ("" where none).
struct Irregular {
    // Slots run base, plural or third person, past, past participle, -ing, comparative,
    // superlative. inflect indexes them by the Inflection's integer value, so that value must
    // equal the slot.
    const char* forms[7];
};

// The be row must stay first, because irregularEntry and formsOf point at IrregularForms[0] for
// am, are and were. A word that appears in several rows resolves to the earliest.
const Irregular IrregularForms[] = {
    {{"be", "is", "was", "been", "being", "", ""}},
    {{"have", "has", "had", "had", "having", "", ""}},
    {{"do", "does", "did", "done", "doing", "", ""}},
    {{"go", "goes", "went", "gone", "going", "", ""}},
    {{"sit", "sits", "sat", "sat", "sitting", "", ""}},
    {{"stand", "stands", "stood", "stood", "standing", "", ""}},
    {{"make", "makes", "made", "made", "making", "", ""}},
    {{"take", "takes", "took", "taken", "taking", "", ""}},
    {{"come", "comes", "came", "come", "coming", "", ""}},
    {{"see", "sees", "saw", "seen", "seeing", "", ""}},
    {{"get", "gets", "got", "gotten", "getting", "", ""}},
    {{"give", "gives", "gave", "given", "giving", "", ""}},
    {{"know", "knows", "knew", "known", "knowing", "", ""}},
    {{"think", "thinks", "thought", "thought", "thinking", "", ""}},
    {{"find", "finds", "found", "found", "finding", "", ""}},
    {{"tell", "tells", "told", "told", "telling", "", ""}},
    {{"say", "says", "said", "said", "saying", "", ""}},
    {{"become", "becomes", "became", "become", "becoming", "", ""}},
    {{"leave", "leaves", "left", "left", "leaving", "", ""}},
    {{"feel", "feels", "felt", "felt", "feeling", "", ""}},
    {{"bring", "brings", "brought", "brought", "bringing", "", ""}},
    {{"begin", "begins", "began", "begun", "beginning", "", ""}},
    {{"keep", "keeps", "kept", "kept", "keeping", "", ""}},
    {{"hold", "holds", "held", "held", "holding", "", ""}},
    {{"write", "writes", "wrote", "written", "writing", "", ""}},
    {{"hear", "hears", "heard", "heard", "hearing", "", ""}},
    {{"mean", "means", "meant", "meant", "meaning", "", ""}},
    {{"meet", "meets", "met", "met", "meeting", "", ""}},
    {{"run", "runs", "ran", "run", "running", "", ""}},
    {{"pay", "pays", "paid", "paid", "paying", "", ""}},
    {{"speak", "speaks", "spoke", "spoken", "speaking", "", ""}},
    {{"lead", "leads", "led", "led", "leading", "", ""}},
    {{"grow", "grows", "grew", "grown", "growing", "", ""}},
    {{"lose", "loses", "lost", "lost", "losing", "", ""}},
    {{"fall", "falls", "fell", "fallen", "falling", "", ""}},
    {{"send", "sends", "sent", "sent", "sending", "", ""}},
    {{"build", "builds", "built", "built", "building", "", ""}},
    {{"understand", "understands", "understood", "understood", "understanding", "", ""}},
    {{"draw", "draws", "drew", "drawn", "drawing", "", ""}},
    {{"break", "breaks", "broke", "broken", "breaking", "", ""}},
    {{"spend", "spends", "spent", "spent", "spending", "", ""}},
    {{"rise", "rises", "rose", "risen", "rising", "", ""}},
    {{"drive", "drives", "drove", "driven", "driving", "", ""}},
    {{"buy", "buys", "bought", "bought", "buying", "", ""}},
    {{"wear", "wears", "wore", "worn", "wearing", "", ""}},
    {{"choose", "chooses", "chose", "chosen", "choosing", "", ""}},
    {{"eat", "eats", "ate", "eaten", "eating", "", ""}},
    {{"drink", "drinks", "drank", "drunk", "drinking", "", ""}},
    {{"sing", "sings", "sang", "sung", "singing", "", ""}},
    {{"swim", "swims", "swam", "swum", "swimming", "", ""}},
    {{"fly", "flies", "flew", "flown", "flying", "", ""}},
    {{"forget", "forgets", "forgot", "forgotten", "forgetting", "", ""}},
    {{"sell", "sells", "sold", "sold", "selling", "", ""}},
    {{"teach", "teaches", "taught", "taught", "teaching", "", ""}},
    {{"catch", "catches", "caught", "caught", "catching", "", ""}},
    {{"fight", "fights", "fought", "fought", "fighting", "", ""}},
    {{"throw", "throws", "threw", "thrown", "throwing", "", ""}},
    {{"win", "wins", "won", "won", "winning", "", ""}},
    {{"sleep", "sleeps", "slept", "slept", "sleeping", "", ""}},
    {{"ride", "rides", "rode", "ridden", "riding", "", ""}},
    {{"steal", "steals", "stole", "stolen", "stealing", "", ""}},
    {{"hide", "hides", "hid", "hidden", "hiding", "", ""}},
    {{"put", "puts", "put", "put", "putting", "", ""}},
    {{"cut", "cuts", "cut", "cut", "cutting", "", ""}},
    {{"set", "sets", "set", "set", "setting", "", ""}},
    {{"let", "lets", "let", "let", "letting", "", ""}},
    {{"read", "reads", "read", "read", "reading", "", ""}},
    {{"lie", "lies", "lay", "lain", "lying", "", ""}},
    {{"man", "men", "", "", "", "", ""}},
    {{"woman", "women", "", "", "", "", ""}},
    {{"child", "children", "", "", "", "", ""}},
    {{"foot", "feet", "", "", "", "", ""}},
    {{"tooth", "teeth", "", "", "", "", ""}},
    {{"mouse", "mice", "", "", "", "", ""}},
    {{"person", "people", "", "", "", "", ""}},
    {{"goose", "geese", "", "", "", "", ""}},
    {{"good", "", "", "", "", "better", "best"}},
    {{"bad", "", "", "", "", "worse", "worst"}},
    {{"far", "", "", "", "", "farther", "farthest"}},
    {{"little", "", "", "", "", "less", "least"}},
};

// Forms of be that have no slot of their own; irregularEntry maps them to the first row.
const char* const ExtraBeForms[] = {"am", "are", "were"};

// Lower-case only, and y is not a vowel; the callers pass lower-cased words.
bool isVowel(QChar c) { return QStringLiteral("aeiou").contains(c); }

// "stop", "plan": a final consonant that doubles before -ed and -ing.
bool endsConsonantVowelConsonant(const QString& base)
{
    // The letter before the end must be a vowel, with consonants on both sides, and the last
    // letter must not be w, x or y. "stop" and "plan" qualify; "rain" and "show" do not. Stress is
    // not checked, so "visit" also qualifies and the dictionary has to turn away its doubled
    // spelling.
    if (base.size() < 3)
        return false;
    const QChar last = base.back();
    return !isVowel(last) && last != u'w' && last != u'x' && last != u'y' && isVowel(base[base.size() - 2]) &&
           !isVowel(base[base.size() - 3]);
}

// Regular candidates of one inflection (several spellings; the dictionary
// picks).
QStringList regularCandidates(const QString& base, Inflection inflection)
{
    // Candidates come in order of preference and may include wrong spellings: "stop" in the past
    // gives stopped, then stoped. formsOf and inflect keep only what accepts allows.
    QStringList out;
    if (base.isEmpty())
        return out;
    QChar last = base.back();
    // y after a consonant turns to i, so "city" gives cities, while "day" just takes s.
    bool consonantY = last == u'y' && base.size() > 1 && !isVowel(base[base.size() - 2]);
    bool cvc = endsConsonantVowelConsonant(base);
    QString doubled = base + last;
    switch (inflection) {
    case Inflection::Plural:
        // The -es form comes before the plain -s, which is always added too, so "box" yields boxes
        // and boxs.
        if (base.endsWith(u's') || base.endsWith(u'x') || base.endsWith(u'z') || base.endsWith(QStringLiteral("ch"))
            || base.endsWith(QStringLiteral("sh")) || base.endsWith(u'o'))
            out << base + QStringLiteral("es");
        if (consonantY)
            out << base.chopped(1) + QStringLiteral("ies");
        out << base + u's';
        break;
    case Inflection::Past:
    case Inflection::PastParticiple:
        // A final e takes only d ("like" gives liked). The doubled-consonant form is tried only
        // when neither the final-e nor the consonant-y rule applies.
        if (last == u'e')
            out << base + u'd';
        else if (consonantY)
            out << base.chopped(1) + QStringLiteral("ied");
        else {
            if (cvc)
                out << doubled + QStringLiteral("ed");
            out << base + QStringLiteral("ed");
        }
        break;
    case Inflection::Ing:
        // -ie turns to -ying ("die" gives dying), and a single final e is dropped ("make" gives
        // making, but "see" keeps it). base plus ing is always appended as the last candidate.
        if (base.endsWith(QStringLiteral("ie")))
            out << base.chopped(2) + QStringLiteral("ying");
        else if (last == u'e' && !base.endsWith(QStringLiteral("ee")))
            out << base.chopped(1) + QStringLiteral("ing");
        else if (cvc)
            out << doubled + QStringLiteral("ing");
        out << base + QStringLiteral("ing");
        break;
    case Inflection::Comparative:
    case Inflection::Superlative: {
        QString ending = inflection == Inflection::Comparative ? QStringLiteral("er") : QStringLiteral("est");
        // The ending's e merges with a final e: "large" gives larger and largest.
        if (last == u'e')
            out << base + ending.mid(1);
        else if (consonantY)
            out << base.chopped(1) + u'i' + ending;
        else {
            if (cvc)
                out << doubled + ending;
            out << base + ending;
        }
        break;
    }
    case Inflection::None: break;
    }
    return out;
}

// PastParticiple is left out because its regular spellings equal Past, so a regular -ed hit reads
// as Past.
const Inflection RegularInflections[] = {Inflection::Plural, Inflection::Past, Inflection::Ing,
                                         Inflection::Comparative, Inflection::Superlative};

// Empty slots are skipped, and a match anywhere in a row returns that row. The whole table is
// scanned before am, are and were.
const Irregular* irregularEntry(const QString& word)
{
    for (const Irregular& entry : IrregularForms)
        for (const char* form : entry.forms)
            if (*form && word == QLatin1String(form))
                return &entry;
    for (const char* form : ExtraBeForms)
        if (word == QLatin1String(form))
            return &IrregularForms[0];
    return nullptr;
}

// A model of two or more characters that has a cased letter and no lower-case letters makes the
// word all capitals ("GO" and went give WENT). Otherwise only an upper-case first letter is copied
// ("Stand" and stood give Stood).
QString applyCaseOf(const QString& model, QString word)
{
    bool allCapitals = model.size() >= 2 && model == model.toUpper() && model != model.toLower();
    if (allCapitals)
        return word.toUpper();
    if (!model.isEmpty() && model[0].isUpper() && !word.isEmpty())
        word[0] = word[0].toUpper();
    return word;
}

} // namespace

WordForms::WordForms(const QString& dictionaryBase)
{
    QString aff = dictionaryBase + QStringLiteral(".aff");
    QString dic = dictionaryBase + QStringLiteral(".dic");
    // Both files must exist. Otherwise FHunspell stays null and the object works from its own
    // tables alone, accepting every regular candidate.
    if (QFileInfo::exists(aff) && QFileInfo::exists(dic))
        FHunspell = std::make_unique<Hunspell>(aff.toLocal8Bit().constData(), dic.toLocal8Bit().constData());
}

WordForms::~WordForms() = default;

QStringList WordForms::stemsOf(const QString& word)
{
    // The word itself comes first. Dictionary stems are lower-cased and deduplicated, so a stem
    // equal to the word adds nothing.
    QStringList stems{word};
    if (FHunspell) {
        for (const std::string& stem : FHunspell->stem(word.toStdString())) {
            QString s = QString::fromStdString(stem).toLower();
            if (!stems.contains(s))
                stems << s;
        }
    }
    // "stopped", "stopping": the dictionary lists some doubled forms as words
    // of their own, without a stem. Only words it does not stem otherwise,
    // and only bases that double their last letter ("inning" is no form of
    // "in", nor "added" of "ad").
    const bool stemmedByDictionary = stems.size() > 1;
    // A word the dictionary stems only to itself still counts as unstemmed here.
    for (const QLatin1String suffix : {QLatin1String("ed"), QLatin1String("ing")}) {
        // The suffix and one of the doubled letters are dropped. "stopping" has length 8, so
        // stemLength is 4, word[4] and word[3] are both p, and the base is stop.
        const qsizetype stemLength = word.size() - suffix.size() - 1;
        if (!stemmedByDictionary && stemLength >= 2 && word.endsWith(suffix) && word[stemLength] == word[stemLength - 1]) {
            const QString base = word.left(stemLength);
            // This rule needs the dictionary, because the base must be spelled correctly there.
            if (endsConsonantVowelConsonant(base) && FHunspell && FHunspell->spell(base.toStdString()) && !stems.contains(base))
                stems << base;
        }
    }
    // The irregular base joins last, so "sat" also yields sit.
    if (const Irregular* entry = irregularEntry(word)) {
        QString base = QLatin1String(entry->forms[0]);
        if (!stems.contains(base))
            stems << base;
    }
    return stems;
}

bool WordForms::accepts(const QString& word, const QString& stem, Inflection inflection)
{
    // Without a dictionary, every candidate passes.
    if (!FHunspell)
        return true;
    std::string text = word.toStdString();
    // A candidate must be a dictionary word whose stems, lower-cased, include exactly `stem`, so
    // stem must itself be lower case.
    if (!FHunspell->spell(text))
        return false;
    for (const std::string& s : FHunspell->stem(text))
        if (QString::fromStdString(s).toLower() == stem)
            return true;
    // The dictionary lists verb forms with a doubled consonant ("stopped",
    // "stopping") as words of their own, which stem to themselves.
    const bool verb = inflection == Inflection::Past || inflection == Inflection::PastParticiple || inflection == Inflection::Ing;
    // Verb forms pass when the word starts with the stem plus its last letter doubled ("stopped"
    // starts with stopp); plurals and comparisons get no such fallback.
    return verb && !stem.isEmpty() && word.startsWith(stem + stem.back());
}

QStringList WordForms::formsOf(const QString& wordAsWritten)
{
    QString word = wordAsWritten.toLower();
    // The key is the lower-cased word, so every capitalisation shares one entry, which stays for
    // the life of the object.
    QMutexLocker lock(&FMutex);
    auto cached = FForms.constFind(word);
    if (cached != FForms.constEnd())
        return cached.value();
    // Forms are kept in the order first seen: the word, then for each stem the stem itself, its
    // irregular forms and its accepted regular forms.
    QStringList forms{word};
    auto add = [&](const QString& form) {
        if (!form.isEmpty() && !forms.contains(form))
            forms << form;
    };
    for (const QString& stem : stemsOf(word)) {
        add(stem);
        if (const Irregular* entry = irregularEntry(stem)) {
            for (const char* form : entry->forms)
                add(QLatin1String(form));
            // Only the be row adds am, are and were, since they sit outside its slots.
            if (entry == &IrregularForms[0])
                for (const char* form : ExtraBeForms)
                    add(QLatin1String(form));
        }
        for (Inflection inflection : RegularInflections)
            for (const QString& candidate : regularCandidates(stem, inflection))
                if (accepts(candidate, stem, inflection))
                    add(candidate);
    }
    FForms.insert(word, forms);
    return forms;
}

Inflection WordForms::inflectionOf(const QString& findWord, const QString& hitWord)
{
    QMutexLocker lock(&FMutex);
    // The hit's inflection is taken from the base form, so a find text that
    // is itself inflected ("sat") still gives the hit's form.
    const QString hit = hitWord.toLower();
    // Irregular rows are tried for every stem before any regular rule is used.
    const QStringList stems = stemsOf(findWord.toLower());
    for (const QString& stem : stems) {
        if (const Irregular* entry = irregularEntry(stem)) {
            if (hit == QLatin1String(entry->forms[0]))
                return Inflection::None;
            static const Inflection order[] = {Inflection::None, Inflection::Plural, Inflection::Past,
                                               Inflection::PastParticiple, Inflection::Ing, Inflection::Comparative,
                                               Inflection::Superlative};
            // The first matching slot wins. For find "sit" and hit "sat", slot 2 answers before
            // slot 3, so the result is Past. For "go" and "gone" it is PastParticiple.
            for (int k = 1; k < 7; ++k)
                if (hit == QLatin1String(entry->forms[k]))
                    return order[k];
        }
    }
    // Regular inflections are matched against unfiltered candidates, so no dictionary is needed:
    // "walk" and "walked" give Past. For stem be, a hit like "were" is outside every slot and
    // gives None.
    for (const QString& stem : stems)
        for (Inflection inflection : RegularInflections)
            if (regularCandidates(stem, inflection).contains(hit))
                return inflection;
    return Inflection::None;
}

QString WordForms::inflect(const QString& base, Inflection inflection)
{
    // A filled irregular slot wins; an empty one, such as a noun row's past, falls through to the
    // regular rules.
    if (const Irregular* entry = irregularEntry(base)) {
        int index = static_cast<int>(inflection);
        if (index > 0 && index < 7 && *entry->forms[index])
            return QLatin1String(entry->forms[index]);
    }
    QStringList candidates = regularCandidates(base, inflection);
    // Takes the first accepted candidate in preference order, and gives an empty string when none
    // is accepted. Without a dictionary that is simply the first candidate, such as stopped for
    // stop.
    for (const QString& candidate : candidates)
        if (accepts(candidate, base, inflection))
            return candidate;
    return QString();
}

QString WordForms::inflectLike(const QString& replacement, const QString& findWord, const QString& hitWord)
{
    QMutexLocker lock(&FMutex);
    Inflection inflection = inflectionOf(findWord, hitWord);
    // When the hit has no recognised inflection, or none can be built for the replacement, the
    // replacement is left as written.
    if (inflection == Inflection::None)
        return replacement;
    QString form = inflect(replacement.toLower(), inflection);
    if (form.isEmpty())
        return replacement;
    return applyCaseOf(replacement, form);
}

WordForms& englishWordForms()
{
    // Built on first use from a fixed system path. Function-local static initialisation runs once,
    // even with concurrent callers.
    static WordForms forms(QStringLiteral("/usr/share/hunspell/en_US"));
    return forms;
}

} // namespace scribane::word
