// The grid's summary of a side's formatting, and how it is cut to the cell.
#include "shell/grid/format_summary.h"

#include "officedialogs/office_dialog_arguments_list.h"
#include "officedialogs/word_dialog_arguments.h"

#include <QFont>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace scribane {
namespace {

using officedialogs::TOfficeDialogArgumentsList;
using officedialogs::TWordFormatFontArgs;
using officedialogs::TWordStyleArgs;

TEST(FormatSummary, SetAfterSetEachEndedBySemicolon)
{
    EXPECT_EQ(FormatSummary(nullptr), "");
    TOfficeDialogArgumentsList list;
    EXPECT_EQ(FormatSummary(&list), "");

    // A set without changes adds the separator alone.
    list.Arguments<TWordStyleArgs>();
    EXPECT_EQ(FormatSummary(&list), ";");
    list.Arguments<TWordFormatFontArgs>()->SetOfficeValue(QStringLiteral("Bold"), ole::OleVariant(true));
    list.Arguments<TWordFormatFontArgs>()->SetOfficeValue(QStringLiteral("Italic"), ole::OleVariant(true));
    EXPECT_EQ(FormatSummary(&list), "; Bold, Italic;");
    list.Arguments<TWordStyleArgs>()->SetOfficeValue(QStringLiteral("Name"), ole::OleVariant(QStringLiteral("Heading 1")));
    EXPECT_EQ(FormatSummary(&list), "Style: Heading 1; Bold, Italic;");
}

// Widths counted in characters, so every cut can be written down.
TEST(FormatSummary, CutAtAWordWithAnEllipsis)
{
    const TTextWidth characters = [](const QString& text) { return int(text.size()); };
    struct Case {
        QString text;
        int width;
        QString expected;
    };
    const QString summary = QStringLiteral("Bold, Italic, Points: 12;");
    const Case cases[] = {
        {summary, 100, summary},                                 // fits
        {summary, int(summary.size()), summary},                 // fits exactly
        {summary, int(summary.size()) - 1, QStringLiteral("Bold, Italic, Points\u2026")}, // the last word goes, and the colon
        {summary, 15, QStringLiteral("Bold, Italic\u2026")},                // the separator before the cut goes too
        {summary, 12, QStringLiteral("Bold\u2026")},
        {summary, 5, QStringLiteral("Bold\u2026")},
        {summary, 4, QStringLiteral("Bol\u2026")},                          // the first word alone is too long
        {summary, 1, QStringLiteral("\u2026")},
        {summary, 0, QString()},                                 // nothing fits
        {QStringLiteral("Style: Heading 1;"), 10, QStringLiteral("Style\u2026")},
        {QStringLiteral("; Bold;"), 6, QStringLiteral("; Bol\u2026")},
        {QString(), 0, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ElideAtWord(c.text, c.width, characters), c.expected) << c.text.toStdString() << " in " << c.width;
}

TEST(FormatSummary, CutTextFitsTheFont)
{
    const QFontMetrics metrics{QFont()};
    const QString summary = QStringLiteral("Font: Times New Roman, Bold, Italic, Points: 12, Underline: 1;");
    for (int width : {20, 60, 120, 200}) {
        const QString cut = ElideAtWord(summary, width, metrics);
        EXPECT_LE(metrics.horizontalAdvance(cut), width) << width;
        EXPECT_TRUE(cut.endsWith(QChar(0x2026))) << width;
    }
    EXPECT_EQ(ElideAtWord(summary, metrics.horizontalAdvance(summary), metrics), summary);
}

} // namespace
} // namespace scribane
