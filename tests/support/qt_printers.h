#pragma once
// How GoogleTest shows Qt values in failure messages: QStrings as quoted text.

#include <QString>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
