#include "shell/grid/format_summary.h"

#include "officedialogs/office_dialog_arguments_list.h"

#include <QFontMetrics>

namespace scribane {

namespace {

const QString Ellipsis = QStringLiteral("\u2026");

bool isBlank(QChar c)
{
    return c.unicode() <= 32;
}

// Blanks, control characters and the separators of the summary's items.
bool isDroppedBeforeCut(QChar c)
{
    return isBlank(c) || c == QLatin1Char(',') || c == QLatin1Char(';') || c == QLatin1Char(':');
}

} // namespace

QString FormatSummary(const officedialogs::TOfficeDialogArgumentsList* list)
{
    if (!list)
        return {};
    QString summary;
    for (const auto& arguments : *list)
        summary += arguments->ChangedAsString() + QStringLiteral("; ");
    qsizetype end = summary.size();
    while (end > 0 && isBlank(summary.at(end - 1)))
        --end;
    summary.truncate(end);
    return summary;
}

QString ElideAtWord(const QString& text, int width, const TTextWidth& measure)
{
    if (measure(text) <= width)
        return text;
    if (measure(Ellipsis) > width)
        return {};
    // The last word end (a word followed by a blank) whose text still fits
    // with the ellipsis.
    for (qsizetype cut = text.size() - 1; cut > 0; --cut) {
        if (!isBlank(text.at(cut)) || isBlank(text.at(cut - 1)))
            continue;
        qsizetype end = cut;
        while (end > 0 && isDroppedBeforeCut(text.at(end - 1)))
            --end;
        if (end == 0)
            continue;
        const QString candidate = text.left(end) + Ellipsis;
        if (measure(candidate) <= width)
            return candidate;
    }
    // The first word alone is too long: cut within it.
    qsizetype start = 0;
    while (start < text.size() && isBlank(text.at(start)))
        ++start;
    for (qsizetype end = text.size() - 1; end > start; --end) {
        const QString candidate = text.mid(start, end - start) + Ellipsis;
        if (measure(candidate) <= width)
            return candidate;
    }
    return Ellipsis;
}

QString ElideAtWord(const QString& text, int width, const QFontMetrics& metrics)
{
    return ElideAtWord(text, width, [&metrics](const QString& part) { return metrics.horizontalAdvance(part); });
}

} // namespace scribane
