#pragma once
// Compiled PCRE2-16 patterns (JIT where available), kept per Application so
// a job that runs the same search over many documents compiles it once.

#include <QHash>
#include <QMutex>
#include <QString>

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

private:
    QMutex FMutex;
    QHash<QString, CompiledPattern> FPatterns;
};

} // namespace scribane::word
