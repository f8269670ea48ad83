/*
 * Windows-style file mask matching, done by a recursive walk over the name and the mask together.
 */
#include "foundation/files/file_mask.h"

namespace scribane {

namespace {

bool matchFrom(const QString& name, qsizetype n, const QString& mask, qsizetype m)
{
    while (m < mask.size()) {
        const QChar c = mask.at(m);
        if (c == QLatin1Char('*')) {
            // A run of stars acts as one. A trailing run matches whatever is left; otherwise each
            // later start in the name is tried, so "*.txt" on "a.TXT" tries positions 0, 1, ...
            // until ".TXT" matches at 1.
            while (m < mask.size() && mask.at(m) == QLatin1Char('*'))
                ++m;
            if (m == mask.size())
                return true;
            for (qsizetype i = n; i <= name.size(); ++i)
                if (matchFrom(name, i, mask, m))
                    return true;
            return false;
        }
        if (n >= name.size())
            return false;
        if (c != QLatin1Char('?') && QString::compare(QString(c), QString(name.at(n)), Qt::CaseInsensitive) != 0)
            return false;
        ++n;
        ++m;
    }
    return n == name.size();
}

} // namespace

bool MatchesFileMask(const QString& fileName, const QString& mask)
{
    if (mask == QLatin1String("*.*") || mask == QLatin1String("*"))
        return true;
    // "name.*" also matches "name" without an extension, as on Windows.
    if (mask.endsWith(QLatin1String(".*")) && matchFrom(fileName, 0, mask.left(mask.size() - 2), 0))
        return true;
    return matchFrom(fileName, 0, mask, 0);
}

} // namespace scribane
