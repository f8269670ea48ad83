/*
 * Splits the bytes at each newline and gives the callback each line's text before its first
 * separator and everything after it.
 */
#include "platform/system/key_value_lines.h"

#include <QList>

namespace scribane::platform {

void forEachKeyValue(const QByteArray& bytes, char separator,
                     const std::function<void(const QByteArray& key, const QByteArray& value)>& take)
{
    for (const QByteArray& line : bytes.split('\n')) {
        const qsizetype at = line.indexOf(separator);
        if (at >= 0)
            take(line.left(at), line.mid(at + 1));
    }
}

} // namespace scribane::platform
