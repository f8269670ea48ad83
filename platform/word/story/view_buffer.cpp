#include "platform/word/story/view_buffer.h"

#include <algorithm>
#include <cstring>

namespace scribane::word {

namespace {

// The smallest gap worth opening: a few edits' worth of growth.
constexpr int kMinimumGap = 256;

void moveChars(char16_t* to, const char16_t* from, int count)
{
    if (count > 0)
        std::memmove(to, from, static_cast<size_t>(count) * sizeof(char16_t));
}

} // namespace

void ViewBuffer::assign(QString text)
{
    FBuffer = std::move(text);
    FSize = static_cast<int>(FBuffer.size());
    FGapStart = FSize;
    FGapLength = 0;
    FMirrored = 0;
}

QString ViewBuffer::mid(int pos, int n) const
{
    pos = std::clamp(pos, 0, FSize);
    n = std::clamp(n, 0, FSize - pos);
    if (FGapLength == 0 || pos + n <= FGapStart)
        return FBuffer.mid(pos, n);
    if (pos >= FGapStart)
        return FBuffer.mid(pos + FGapLength, n);
    QString out;
    out.reserve(n);
    out.append(QStringView(FBuffer).mid(pos, FGapStart - pos));
    out.append(QStringView(FBuffer).mid(FGapStart + FGapLength, pos + n - FGapStart));
    return out;
}

const QString& ViewBuffer::whole() const
{
    if (FGapLength > 0) {
        moveGapTo(FSize);
        FBuffer.truncate(FSize);
        FGapLength = 0;
        FMirrored = 0;
    }
    return FBuffer;
}

void ViewBuffer::moveGapTo(int pos) const
{
    if (pos == FGapStart)
        return;
    if (FGapLength == 0) {
        FGapStart = pos;
        return;
    }
    char16_t* d = data();
    if (pos < FGapStart)
        moveChars(d + pos + FGapLength, d + pos, FGapStart - pos);
    else
        moveChars(d + FGapStart, d + FGapStart + FGapLength, pos - FGapStart);
    FGapStart = pos;
    mirror();
}

void ViewBuffer::mirror() const
{
    FMirrored = std::min({kMirror, FGapStart, FGapLength});
    if (FMirrored > 0) {
        char16_t* d = data();
        moveChars(d + FGapStart + FGapLength - FMirrored, d + FGapStart - FMirrored, FMirrored);
    }
}

void ViewBuffer::growGap(int atLeast)
{
    // The gap grows with the view, so a run of insertions reallocates and
    // moves the tail only now and then.
    const int gap = std::max({atLeast, kMinimumGap, FSize / 8});
    const int tail = FSize - FGapStart;
    const int oldEnd = FGapStart + FGapLength;
    FBuffer.resize(FSize + gap);
    char16_t* d = data();
    moveChars(d + FGapStart + gap, d + oldEnd, tail);
    FGapLength = gap;
}

void ViewBuffer::replace(int pos, int n, QStringView text)
{
    pos = std::clamp(pos, 0, FSize);
    n = std::clamp(n, 0, FSize - pos);
    const int length = static_cast<int>(text.size());
    if (FGapLength == 0 && n == length) {
        // Same length and no gap: written where it stands.
        if (length > 0)
            moveChars(data() + pos, reinterpret_cast<const char16_t*>(text.utf16()), length);
        return;
    }
    // The text may lie in this buffer (a copy of part of the view): take it
    // out before the buffer moves.
    const QString own = text.toString();
    moveGapTo(pos);
    FGapLength += n; // the replaced characters now belong to the gap
    FSize -= n;
    if (FGapLength < length + kMirror)
        growGap(length + kMirror);
    moveChars(data() + FGapStart, reinterpret_cast<const char16_t*>(own.utf16()), length);
    FGapStart += length;
    FGapLength -= length;
    FSize += length;
    mirror();
}

const char16_t* ViewBuffer::subjectFrom(int first) const
{
    if (FGapLength == 0)
        return reinterpret_cast<const char16_t*>(FBuffer.utf16());
    first = std::max(first, 0);
    if (first < FGapStart - FMirrored)
        moveGapTo(first);
    return reinterpret_cast<const char16_t*>(FBuffer.utf16()) + FGapLength;
}

} // namespace scribane::word
