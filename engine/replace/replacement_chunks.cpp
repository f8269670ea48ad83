#include "engine/replace/replacement_chunks.h"

#include <algorithm>
#include <vector>

namespace scribane {

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Up to `most` digits from `from`; the position after them.
qsizetype skipDigits(const QString& text, qsizetype from, qsizetype most)
{
    qsizetype end = from;
    while (end < text.size() && end - from < most && isAsciiDigit(text[end]))
        ++end;
    return end;
}

// The end of the Word code or "\" escape that starts at `at`.
qsizetype wordTokenEnd(const QString& text, qsizetype at)
{
    const qsizetype size = text.size();
    if (at + 1 >= size)
        return at + 1;
    const QChar next = text[at + 1];
    if (text[at] == u'\\')
        return at + 2;
    if (text[at] != u'^')
        return at + 1;
    // "^nnn" takes up to three digits, "^0nnn" four, "^unnnn" five after the u.
    if (next == u'0')
        return skipDigits(text, at + 1, 4);
    if (isAsciiDigit(next))
        return skipDigits(text, at + 1, 3);
    if (next == u'u' && at + 2 < size && isAsciiDigit(text[at + 2]))
        return skipDigits(text, at + 2, 5);
    return at + 2;
}

// The end of the "@" macro that starts at `at` (as the macro expansion reads
// it: "@@", "@" and a name with the "@" that may close it, or "@" and one
// other character); a name still going on at `stop` ends there.
qsizetype macroTokenEnd(const QString& text, qsizetype at, qsizetype stop)
{
    const qsizetype size = text.size();
    if (at + 1 >= size)
        return at + 1;
    const QChar next = text[at + 1];
    if (!isAsciiLetter(next) && next != u'_')
        return at + 2;
    qsizetype end = at + 2;
    while (end < size && end < stop && (isAsciiLetter(text[end]) || isAsciiDigit(text[end]) || text[end] == u'_'))
        ++end;
    if (end < size && end < stop && text[end] == u'@')
        ++end;
    return end;
}

// Whether a chunk of `text` may end before each position 0..`window`. Only
// the codes, macros and pairs that start before `window` are read, so the
// work grows with the window, not with the text.
std::vector<bool> cutPoints(const QString& text, qsizetype window)
{
    const qsizetype size = text.size();
    std::vector<bool> allowed(size_t(window) + 1, true);
    const auto markInside = [&allowed, window](qsizetype start, qsizetype end) {
        for (qsizetype k = start + 1; k < end && k <= window; ++k)
            allowed[size_t(k)] = false;
    };
    for (qsizetype at = 0; at < window;) {
        const qsizetype end = wordTokenEnd(text, at);
        markInside(at, end);
        at = end;
    }
    for (qsizetype at = 0; at < window;) {
        const qsizetype end = text[at] == u'@' ? macroTokenEnd(text, at, window + 1) : at + 1;
        markInside(at, end);
        at = end;
    }
    for (qsizetype k = 1; k < size && k <= window; ++k)
        if (text[k - 1].isHighSurrogate() && text[k].isLowSurrogate())
            allowed[size_t(k)] = false;
    return allowed;
}

} // namespace

qsizetype nextChunkLength(const QString& remainder, qsizetype limit)
{
    const qsizetype size = remainder.size();
    if (size == 0)
        return 0;
    const qsizetype window = std::min(limit, size);
    const std::vector<bool> allowed = cutPoints(remainder, window);
    for (qsizetype length = window; length > 1; --length) {
        const QChar last = remainder[length - 1];
        if (allowed[size_t(length)] && last != u'^' && last != u'\r')
            return length;
    }
    // No cut within the limit: the first code whole, read in a window that
    // grows until it holds the code's end (the text's end always is one).
    for (qsizetype wider = std::min(size, window * 2);; wider = std::min(size, wider * 2)) {
        const std::vector<bool> points = cutPoints(remainder, wider);
        for (qsizetype first = 1; first <= wider; ++first)
            if (points[size_t(first)])
                return first;
        if (wider == size)
            return size;
    }
}

QString continuationMarkerFor(const QString& rangeText, const QString& replacement)
{
    const auto unused = [&](QChar c) { return !rangeText.contains(c) && !replacement.contains(c); };
    const QString plain = QStringLiteral("##!##");
    if (unused(u'!') && !replacement.contains(u'^'))
        return plain;
    for (char16_t c = 0xE000; c <= 0xF8FF; ++c)
        if (unused(QChar(c)))
            return QStringLiteral("##") + QChar(c) + QStringLiteral("##");
    return plain;
}

QString uncarriedReference(const QString& rest, bool wildcards)
{
    for (qsizetype at = 0; at < rest.size();) {
        const qsizetype end = wordTokenEnd(rest, at);
        if (end == at + 2 && rest[at] == u'^' && rest[at + 1] == u'&')
            return QStringLiteral("the replacement uses the found text (^&) after its first %1 characters, where a "
                                  "replacement this long cannot carry it; nothing was replaced")
                .arg(MaxReplacementChunk);
        if (wildcards && end == at + 2 && rest[at] == u'\\' && rest[at + 1] >= u'1' && rest[at + 1] <= u'9')
            return QStringLiteral("the replacement uses a group of the found text (\\1 to \\9) after its first %1 "
                                  "characters, where a replacement this long cannot carry it; nothing was replaced")
                .arg(MaxReplacementChunk);
        at = end;
    }
    return QString();
}

QString withoutWildcardEscapes(const QString& rest)
{
    QString plain;
    plain.reserve(rest.size());
    for (qsizetype at = 0; at < rest.size(); ++at) {
        if (rest[at] == u'\\' && at + 1 < rest.size())
            ++at;
        plain += rest[at];
    }
    return plain;
}

} // namespace scribane
