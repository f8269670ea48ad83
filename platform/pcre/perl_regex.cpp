/*
 * Wraps PCRE2's 16-bit API. setRegEx and compile drop the compiled code and the match state. The
 * first match after compile creates the match context and match data. setSubject checks the text
 * once, so each match can skip PCRE2's UTF check. Group offsets are read from the match data's
 * ovector, and format and replaceAll build replacement text from them.
 */
#include "platform/pcre/perl_regex.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

namespace scribane::platform {

namespace {

QString pcreMessage(int errorCode)
{
    PCRE2_UCHAR16 buffer[256];
    // A negative result, for an unknown code or a message longer than 256 units, falls back to a
    // message with the bare number.
    const int length = pcre2_get_error_message_16(errorCode, buffer, 256);
    if (length < 0)
        return QStringLiteral("PCRE2 error %1").arg(errorCode);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer), length);
}

bool isValidUtf16(const QString& text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            if (i + 1 >= n || !text.at(i + 1).isLowSurrogate())
                return false;
            ++i;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

} // namespace

struct TDIPerlRegEx2_16::Code {
    pcre2_code_16* code = nullptr;
    ~Code() { pcre2_code_free_16(code); }
};

struct TDIPerlRegEx2_16::MatchState {
    pcre2_match_context_16* context = nullptr;
    pcre2_match_data_16* data = nullptr;
    ~MatchState()
    {
        pcre2_match_data_free_16(data);
        pcre2_match_context_free_16(context);
    }
};

TDIPerlRegEx2_16::TDIPerlRegEx2_16() = default;
TDIPerlRegEx2_16::~TDIPerlRegEx2_16() = default;

void TDIPerlRegEx2_16::setRegEx(const QString& pattern)
{
    FPattern = pattern;
    // Dropping the code means the next match throws until compile() is called again.
    FCode.reset();
    FState.reset();
    FMatched = false;
}

uint32_t TDIPerlRegEx2_16::pcreCompileOptions() const
{
    uint32_t options = 0;
    if (CompileOptions & coCaseLess)
        options |= PCRE2_CASELESS;
    if (CompileOptions & coDotAll)
        options |= PCRE2_DOTALL;
    if (CompileOptions & coExtended)
        options |= PCRE2_EXTENDED;
    if (CompileOptions & coUnGreedy)
        options |= PCRE2_UNGREEDY;
    if (CompileOptions & coMultiLine)
        options |= PCRE2_MULTILINE;
    if (CompileOptions & coUtf)
        options |= PCRE2_UTF | PCRE2_UCP;
    // Without poCaptureSubstrings, plain parentheses stop capturing, so only named groups and
    // group 0 are filled.
    if (!(Options & poCaptureSubstrings))
        options |= PCRE2_NO_AUTO_CAPTURE;
    // coNoUtfCheck is not passed on: a pattern is always checked, since an
    // unchecked invalid pattern is undefined behaviour in PCRE2.
    return options;
}

uint32_t TDIPerlRegEx2_16::pcreMatchOptions() const
{
    // setSubject rejects invalid UTF-16, so FSubject is always valid by the time a match runs.
    uint32_t options = PCRE2_NO_UTF_CHECK; // the subject was checked when set
    if (MatchOptions & moNotEmpty)
        options |= PCRE2_NOTEMPTY;
    return options;
}

bool TDIPerlRegEx2_16::compile()
{
    FCode.reset();
    FState.reset();
    FMatched = false;
    FErrorMessage.clear();
    FErrorOffset = -1;
    int errorCode = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code_16* code = pcre2_compile_16(reinterpret_cast<PCRE2_SPTR16>(FPattern.utf16()),
                                           static_cast<PCRE2_SIZE>(FPattern.size()), pcreCompileOptions(),
                                           &errorCode, &offset, nullptr);
    if (!code) {
        FErrorMessage = pcreMessage(errorCode);
        FErrorOffset = static_cast<int>(offset);
        return false;
    }
    FCode = std::make_unique<Code>();
    FCode->code = code;
    return true;
}

bool TDIPerlRegEx2_16::prepareMatchContext()
{
    FErrorMessage.clear();
    if (!FCode) {
        FErrorMessage = QStringLiteral("No regular expression compiled");
        return false;
    }
    auto state = std::make_unique<MatchState>();
    state->context = pcre2_match_context_create_16(nullptr);
    // Match data sized from the pattern holds one ovector pair per group, plus one pair for the
    // whole match; subStrCount subtracts that extra pair.
    state->data = pcre2_match_data_create_from_pattern_16(FCode->code, nullptr);
    if (!state->context || !state->data) {
        FErrorMessage = QStringLiteral("Out of memory");
        return false;
    }
    // The limits are read only here, so a change to MatchLimit or DepthLimit takes effect only
    // after setRegEx, compile or another prepareMatchContext.
    pcre2_set_match_limit_16(state->context, MatchLimit);
    pcre2_set_depth_limit_16(state->context, DepthLimit);
    FState = std::move(state);
    return true;
}

void TDIPerlRegEx2_16::setSubject(const QString& subject)
{
    FMatched = false;
    if (!isValidUtf16(subject)) {
        // The old subject is cleared before throwing, so a failed set leaves an empty subject
        // rather than the previous one.
        FSubject.clear();
        throw EPerlRegExError(QStringLiteral("The text to search is not valid UTF-16"));
    }
    FSubject = subject;
}

bool TDIPerlRegEx2_16::matchAt(int offset, uint32_t extraOptions)
{
    FMatched = false;
    if (!FCode)
        throw EPerlRegExError(QStringLiteral("No regular expression compiled"));
    // The match state is made lazily on the first match after compile, so callers need not call
    // prepareMatchContext themselves.
    if (!FState && !prepareMatchContext())
        throw EPerlRegExError(FErrorMessage);
    // An offset past the end counts as no match rather than an error. An offset equal to the size
    // is allowed, so a pattern that can match empty still matches at the end.
    if (offset < 0 || offset > FSubject.size())
        return false;
    const int rc = pcre2_match_16(FCode->code, reinterpret_cast<PCRE2_SPTR16>(FSubject.utf16()),
                                  static_cast<PCRE2_SIZE>(FSubject.size()), static_cast<PCRE2_SIZE>(offset),
                                  pcreMatchOptions() | extraOptions, FState->data, FState->context);
    if (rc == PCRE2_ERROR_NOMATCH)
        return false;
    // Other negative codes, such as hitting the match or depth limit, are raised with PCRE2's
    // message.
    if (rc < 0)
        throw EPerlRegExError(pcreMessage(rc));
    FMatched = true;
    return true;
}

bool TDIPerlRegEx2_16::match(int startOffset)
{
    return matchAt(startOffset, 0);
}

bool TDIPerlRegEx2_16::matchNext()
{
    if (!FMatched)
        return false;
    // For example, a match at 3 of length 2 continues at 5. An empty match at 5 searches again
    // from 5 with PCRE2_NOTEMPTY_ATSTART.
    const int end = matchedOffset() + matchedLength();
    // After an empty match the next one must not be empty at the same place.
    return matchAt(end, matchedLength() == 0 ? PCRE2_NOTEMPTY_ATSTART : 0);
}

int TDIPerlRegEx2_16::subStrCount() const
{
    if (!FMatched)
        return 0;
    return static_cast<int>(pcre2_get_ovector_count_16(FState->data)) - 1;
}

int TDIPerlRegEx2_16::subStrOffset(int n) const
{
    if (!FMatched || n < 0 || n > subStrCount())
        return -1;
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer_16(FState->data);
    // Groups that did not take part in the match are unset and give -1; subStrLength and subStr
    // then give 0 and an empty string.
    if (ovector[2 * n] == PCRE2_UNSET)
        return -1;
    return static_cast<int>(ovector[2 * n]);
}

int TDIPerlRegEx2_16::subStrLength(int n) const
{
    const int start = subStrOffset(n);
    if (start < 0)
        return 0;
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer_16(FState->data);
    return static_cast<int>(ovector[2 * n + 1]) - start;
}

QString TDIPerlRegEx2_16::subStr(int n) const
{
    const int start = subStrOffset(n);
    if (start < 0)
        return QString();
    return FSubject.mid(start, subStrLength(n));
}

QString TDIPerlRegEx2_16::format() const
{
    QString out;
    const qsizetype n = FFormatPattern.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = FFormatPattern.at(i);
        if (c == QLatin1Char('\\') && i + 1 < n) {
            const QChar next = FFormatPattern.at(i + 1);
            if (next == QLatin1Char('\\')) {
                out += next;
                ++i;
                continue;
            }
            // Only ASCII digits count, so "\3" inserts group 3 (empty when that group is absent).
            // A backslash before any other character, or at the very end, is copied as is.
            if (next.isDigit() && next.unicode() < 128) {
                out += subStr(next.unicode() - '0');
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString TDIPerlRegEx2_16::replaceAll()
{
    QString out;
    int copied = 0;
    bool found = match(0);
    while (found) {
        const int start = matchedOffset();
        // copied marks the end of the text already handled. For example, subject "a-b-c" with
        // pattern "-" and format "+" gives "a", "+", "b", "+", then the rest "c", which makes
        // "a+b+c".
        out += QStringView(FSubject).mid(copied, start - copied);
        out += format();
        copied = start + matchedLength();
        found = matchNext();
    }
    out += QStringView(FSubject).mid(copied);
    return out;
}

} // namespace scribane::platform
