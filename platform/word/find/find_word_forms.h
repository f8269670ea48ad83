#pragma once
// MatchAllWordForms for English: the forms of a word (its stems from hunspell
// with the en_US dictionary, their regular inflections that the dictionary
// accepts, and a table of irregular forms), and the replacement put in the
// inflection of the hit.

#include <QHash>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>

#include <memory>

class Hunspell;

namespace scribane::word {

enum class Inflection { None, Plural, Past, PastParticiple, Ing, Comparative, Superlative };

class WordForms {
public:
    // Dictionary paths without extension ("/usr/share/hunspell/en_US"); when
    // the files are missing the forms come from the rules and the table alone.
    explicit WordForms(const QString& dictionaryBase);
    ~WordForms();

    bool hasDictionary() const { return static_cast<bool>(FHunspell); }
    // Every form of `word`, in lower case, the word itself first.
    QStringList formsOf(const QString& word);
    // The inflection `hitWord` has as a form of `findWord`.
    Inflection inflectionOf(const QString& findWord, const QString& hitWord);
    // `replacement` in the inflection the hit has; as written when the hit is
    // the find word itself or the inflection is unknown.
    QString inflectLike(const QString& replacement, const QString& findWord, const QString& hitWord);

private:
    QStringList stemsOf(const QString& word);
    // Whether the dictionary takes `word` as the form `inflection` of `stem`.
    bool accepts(const QString& word, const QString& stem, Inflection inflection);
    QString inflect(const QString& base, Inflection inflection);

    std::unique_ptr<Hunspell> FHunspell;
    QRecursiveMutex FMutex;
    QHash<QString, QStringList> FForms;
};

// The shared English word forms (Debian's hunspell-en-us dictionary).
WordForms& englishWordForms();

} // namespace scribane::word
