#pragma once
// Comparing texts that mostly share their characters (a caller's literal
// passed again, a line's own text taken again): those need no compare.

#include <QString>

namespace scribane {

inline bool sameText(const QString& a, const QString& b)
{
    return (a.size() == b.size() && a.constData() == b.constData()) || a == b;
}

} // namespace scribane
