// Field codes read word by word as Word reads them, for the HYPERLINK
// arguments and for field updates alike.

#include "platform/word/model/field_code_tokens.h"
#include "platform/word/model/hyperlinks.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace scribane::word {
namespace {

QStringList words(const QString& code)
{
    QStringList result;
    for (const FieldCodeToken& token : tokenizeFieldCode(code))
        result << (token.quoted ? u'"' + token.value + u'"' : token.value);
    return result;
}

TEST(FieldCodeTokens, WordsQuotesAndSwitches)
{
    const struct {
        const char* code;
        QStringList expected;
    } cases[] = {
        {R"( HYPERLINK "a b.htm" \l "top" )", {"HYPERLINK", "\"a b.htm\"", "\\l", "\"top\""}},
        {R"(HYPERLINK a.htm \l"top")", {"HYPERLINK", "a.htm", "\\l", "\"top\""}},
        {R"(DATE \@"dd MMMM" \*MERGEFORMAT)", {"DATE", "\\@", "\"dd MMMM\"", "\\*", "MERGEFORMAT"}},
        {R"(REF "a \"q\" \\ b")", {"REF", "\"a \"q\" \\ b\""}},
        {R"(INCLUDEPICTURE "c:\\x.png)", {"INCLUDEPICTURE", "\"c:\\x.png\""}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(words(QString::fromUtf8(c.code)), c.expected) << c.code;
}

TEST(FieldCodeTokens, AGeneralSwitchAfterTheAddressIsNoAddressOrSubAddress)
{
    const QString code = QStringLiteral(R"(HYPERLINK \* MERGEFORMAT "a.htm" \l "top")");
    EXPECT_EQ(hyperlinkCodeArgument(code, HyperlinkArgument::Address), QStringLiteral("a.htm"));
    EXPECT_EQ(hyperlinkCodeArgument(code, HyperlinkArgument::SubAddress), QStringLiteral("top"));
}

} // namespace
} // namespace scribane::word
