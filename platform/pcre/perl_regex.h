#pragma once
// A Perl-compatible regular expression over UTF-16 text (PCRE2, 16-bit code
// units), shaped like the wrapper the job model and the engine were written
// for: option sets, compile, prepare for matching, a subject, matches with
// their captured groups, and a format pattern that each match is replaced
// with.
//
// UTF mode always brings Unicode properties with it (PCRE2_UCP), so letter,
// digit and word classes match accented and non-Latin letters. A pattern is
// always checked for valid UTF-16 when it is compiled; a subject is checked
// once when it is set, so matching may skip the check. A match limit and a
// depth limit keep a runaway pattern from hanging the caller: reaching one
// raises EPerlRegExError.

#include "platform/rtl/exception.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace scribane::platform {

SCRIBANE_EXCEPTION_CLASS(EPerlRegExError, Exception);

class TDIPerlRegEx2_16 {
public:
    enum CompileOption : uint32_t {
        coCaseLess = 1u << 0,
        coDotAll = 1u << 1,
        coExtended = 1u << 2,
        coUnGreedy = 1u << 3,
        coUtf = 1u << 4,
        coNoUtfCheck = 1u << 5,
        coMultiLine = 1u << 6,
    };
    enum Option : uint32_t {
        poCaptureSubstrings = 1u << 0,
        // Kept for callers; with Unicode properties the locale's tables are
        // not consulted.
        poUserLocale = 1u << 1,
    };
    enum MatchOption : uint32_t {
        moNotEmpty = 1u << 0,
        moNoUtfCheck = 1u << 1,
    };

    static constexpr uint32_t DefaultMatchLimit = 10'000'000;
    static constexpr uint32_t DefaultDepthLimit = 100'000;

    TDIPerlRegEx2_16();
    ~TDIPerlRegEx2_16();
    TDIPerlRegEx2_16(const TDIPerlRegEx2_16&) = delete;
    TDIPerlRegEx2_16& operator=(const TDIPerlRegEx2_16&) = delete;

    uint32_t CompileOptions = 0;
    uint32_t Options = 0;
    uint32_t MatchOptions = 0;
    uint32_t MatchLimit = DefaultMatchLimit;
    uint32_t DepthLimit = DefaultDepthLimit;

    void setRegEx(const QString& pattern);
    const QString& regEx() const { return FPattern; }

    // Compiles the pattern; false with errorMessage() and errorOffset() set
    // when PCRE2 rejects it.
    bool compile();
    bool compiled() const { return FCode != nullptr; }
    // Readies the compiled pattern for matching (no just-in-time code) and
    // sets the limits; false with errorMessage() when nothing is compiled.
    bool prepareMatchContext();
    // Empty when the last compile or preparation went well.
    const QString& errorMessage() const { return FErrorMessage; }
    // The character offset of a compile error (-1 when there is none).
    int errorOffset() const { return FErrorOffset; }

    // The text matched against; raises EPerlRegExError when it is not valid
    // UTF-16 (a lone surrogate).
    void setSubject(const QString& subject);
    const QString& subject() const { return FSubject; }

    // The first match at or after `startOffset`; raises EPerlRegExError when
    // a limit is reached or nothing is compiled.
    bool match(int startOffset = 0);
    // The next match after the current one.
    bool matchNext();

    bool matched() const { return FMatched; }
    int matchedOffset() const { return subStrOffset(0); }
    int matchedLength() const { return subStrLength(0); }
    QString matchedStr() const { return subStr(0); }
    // The number of captured groups of the current match, the whole match
    // not counted.
    int subStrCount() const;
    // Group n of the current match (0: the whole match); empty when the group
    // did not take part or does not exist.
    QString subStr(int n) const;
    int subStrOffset(int n) const;
    int subStrLength(int n) const;

    // The replacement template. "\0" to "\9" stand for the groups, "\\" for
    // one backslash; any other character stands for itself.
    void setFormatPattern(const QString& format) { FFormatPattern = format; }
    const QString& formatPattern() const { return FFormatPattern; }
    // The format pattern filled with the current match's groups.
    QString format() const;
    // The subject with every match from the start replaced by format().
    QString replaceAll();

private:
    struct Code;
    struct MatchState;

    uint32_t pcreCompileOptions() const;
    uint32_t pcreMatchOptions() const;
    bool matchAt(int offset, uint32_t extraOptions);

    QString FPattern;
    QString FSubject;
    QString FFormatPattern;
    QString FErrorMessage;
    int FErrorOffset = -1;
    bool FMatched = false;
    std::unique_ptr<Code> FCode;
    std::unique_ptr<MatchState> FState;
};

} // namespace scribane::platform
