// The search line's field prefix, compiled pattern and expanded replacement.

#include "jobmodel/glyphmatch_translator.h"
#include "jobmodel/replacement_macros.h"
#include "jobmodel/search_line_base.h"

namespace scribane {

using platform::EPerlRegExError;
using platform::TDIPerlRegEx2_16;

QString TSearchLineBase::search_box_without_field_prefix(QString& fieldName) const
{
    fieldName.clear();
    const QString& text = FSearch_Box;
    // Only document properties have names to pick: elsewhere a bracketed
    // start is part of what the line finds ("[3 digits] apples").
    if (!looksInDocumentProperties() || !text.startsWith(u'['))
        return text;
    const qsizetype close = text.indexOf(u']');
    if (close < 2)
        return text;
    fieldName = text.mid(1, close - 1);
    return text.mid(close + 1, MaxFieldPrefixText);
}

QString TSearchLineBase::patternText() const
{
    QString fieldName;
    const QString text = search_box_without_field_prefix(fieldName);
    if (!isGlyphSearch())
        return text;
    // The translator works on the whole text: narrowing it to a legacy code
    // page first would turn every letter outside that page into "?".
    jobmodel::TGlyphmatch translator;
    return translator.Parse(text);
}

void TSearchLineBase::getRegex(const QString& pattern)
{
    Regex = std::make_unique<TDIPerlRegEx2_16>();
    TDIPerlRegEx2_16& regex = *Regex;
    regex.CompileOptions &= ~(TDIPerlRegEx2_16::coUnGreedy | TDIPerlRegEx2_16::coExtended);
    regex.CompileOptions |= TDIPerlRegEx2_16::coDotAll | TDIPerlRegEx2_16::coUtf | TDIPerlRegEx2_16::coNoUtfCheck;
    if (FMatch_Case)
        regex.CompileOptions &= ~TDIPerlRegEx2_16::coCaseLess;
    else
        regex.CompileOptions |= TDIPerlRegEx2_16::coCaseLess;
    regex.Options |= TDIPerlRegEx2_16::poCaptureSubstrings | TDIPerlRegEx2_16::poUserLocale;
    regex.MatchOptions |= TDIPerlRegEx2_16::moNotEmpty | TDIPerlRegEx2_16::moNoUtfCheck;

    regex.setRegEx(pattern);
    regex.compile();
    if (!regex.errorMessage().isEmpty())
        throw EPerlRegExError(regex.errorMessage());
    regex.prepareMatchContext();
    if (!regex.errorMessage().isEmpty())
        throw EPerlRegExError(regex.errorMessage());
    regex.setFormatPattern(QString(FReplace_Box).replace(u'\\', QStringLiteral("\\\\")));
}

QString TSearchLineBase::replace_box_Substituted(const QString& fileName) const
{
    return ExpandReplacementMacros(FReplace_Box, fileName);
}

QString TSearchLineBase::replace_box_Substituted(const QString& fileName, bool& fileAlone) const
{
    return ExpandReplacementMacros(FReplace_Box, fileName, fileAlone);
}

} // namespace scribane
