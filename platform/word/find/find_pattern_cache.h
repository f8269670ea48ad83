#pragma once
// Compiled PCRE2-16 patterns (JIT where available), kept per Application so
// a job that runs the same search over many documents compiles it once.

#include <QHash>
#include <QMutex>
#include <QString>

#include "platform/word/find/find_codes.h"

#include <memory>

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

namespace scribane::word {

using CompiledPattern = std::shared_ptr<pcre2_code_16>;

class FindPatternCache {
public:
    // The compiled pattern; raises EFindError with PCRE2's reason when it
    // does not compile (`shownPattern` is the text the user wrote).
    CompiledPattern get(const QString& pattern, uint32_t options, const QString& shownPattern);
    static CompiledPattern compile(const QString& pattern, uint32_t options, const QString& shownPattern);
    void clear();

    // What a plain search compiled, by what it was made from (the find
    // text, the replacement text and the flags that shape both), so a search
    // run again need not build it first.
    struct Search {
        CompiledPattern pattern; // null when the pattern came out empty
        int lookBehind = 0;      // code units a match may read before its start
        std::shared_ptr<const std::vector<ReplacementPart>> replacement; // null for no replacement
    };
    std::shared_ptr<const Search> knownSearch(const QString& findText, const QString& replaceWith, uint32_t flags);
    void rememberSearch(const QString& findText, const QString& replaceWith, uint32_t flags, Search search);

private:
    struct SearchKey {
        QString findText;
        QString replaceWith;
        uint32_t flags = 0;
        bool operator==(const SearchKey&) const = default;
    };
    friend size_t qHash(const SearchKey& key, size_t seed) { return qHashMulti(seed, key.findText, key.replaceWith, key.flags); }

    QMutex FMutex;
    QHash<QString, CompiledPattern> FPatterns;
    QHash<SearchKey, std::shared_ptr<const Search>> FSearches;
};

} // namespace scribane::word
