/*
 * Compiles search patterns with PCRE2's 16-bit API straight from QString's UTF-16 and keeps them
 * in a hash keyed by options and text. A second hash holds built Search records keyed by find
 * text, replacement and flags. One mutex guards both maps, and each map is dropped whole once it
 * passes its size bound.
 */
#include "platform/word/find/find_pattern_cache.h"

#include "platform/word/find/find_errors.h"

namespace scribane::word {

CompiledPattern FindPatternCache::compile(const QString& pattern, uint32_t options, const QString& shownPattern)
{
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    // The length is passed in code units, so the pattern needs no terminator.
    pcre2_code_16* code = pcre2_compile_16(reinterpret_cast<PCRE2_SPTR16>(pattern.utf16()), pattern.size(), options,
                                           &errorCode, &errorOffset, nullptr);
    if (!code) {
        // PCRE2 writes a terminated message into the 256-unit buffer, cutting longer messages
        // short.
        PCRE2_UCHAR16 buffer[256];
        pcre2_get_error_message_16(errorCode, buffer, 256);
        QString reason = QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer));
        throw EFindError(QStringLiteral("the search \"%1\" cannot be compiled: %2.").arg(shownPattern, reason));
    }
    // The JIT result is not checked; pcre2_match runs the interpreter when no JIT code exists.
    pcre2_jit_compile_16(code, PCRE2_JIT_COMPLETE);
    // The deleter is pcre2_code_free_16, so the code is freed when the last holder lets go.
    return CompiledPattern(code, pcre2_code_free_16);
}

CompiledPattern FindPatternCache::get(const QString& pattern, uint32_t options, const QString& shownPattern)
{
    // Options lead the key, so the same text compiled under different options is cached
    // separately.
    QString key = QString::number(options) + u':' + pattern;
    QMutexLocker lock(&FMutex);
    auto it = FPatterns.constFind(key);
    if (it != FPatterns.constEnd())
        return it.value();
    CompiledPattern compiled = compile(pattern, options, shownPattern);
    // Past 1000 entries the whole map is dropped; callers' shared_ptr copies keep their patterns
    // alive.
    if (FPatterns.size() > 1000)
        FPatterns.clear();
    FPatterns.insert(key, compiled);
    return compiled;
}

void FindPatternCache::clear()
{
    QMutexLocker lock(&FMutex);
    FPatterns.clear();
    FSearches.clear();
}

std::shared_ptr<const FindPatternCache::Search> FindPatternCache::knownSearch(const QString& findText,
                                                                             const QString& replaceWith, uint32_t flags)
{
    QMutexLocker lock(&FMutex);
    // value() gives a null pointer for a search not remembered.
    return FSearches.value(SearchKey{findText, replaceWith, flags});
}

void FindPatternCache::rememberSearch(const QString& findText, const QString& replaceWith, uint32_t flags, Search search)
{
    auto known = std::make_shared<const Search>(std::move(search));
    QMutexLocker lock(&FMutex);
    // Past 4000 entries every remembered search is dropped before the new one goes in.
    if (FSearches.size() > 4000)
        FSearches.clear();
    FSearches.insert(SearchKey{findText, replaceWith, flags}, std::move(known));
}

} // namespace scribane::word
