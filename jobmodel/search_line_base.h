#pragma once
// TSearchLineBase: the fields, options and stored names any search line has.
// TSearchLine (search_line.h) is the line this program uses.

#include "jobmodel/search_type.h"
#include "persistence/serializable_object.h"
#include "platform/pcre/perl_regex.h"

#include <QString>

#include <memory>

namespace scribane {

class TSearchLineBase : public TSerializableObject {
    Q_OBJECT
    Q_PROPERTY(QString Search_Box READ Search_Box WRITE SetSearch_Box)
    Q_PROPERTY(QString Replace_Box READ Replace_Box WRITE SetReplace_Box)
    Q_PROPERTY(qint32 Ranges READ Ranges WRITE SetRanges)
    Q_PROPERTY(bool Match_Case READ Match_Case WRITE SetMatch_Case)
    Q_PROPERTY(bool Whole_Word READ Whole_Word WRITE SetWhole_Word)
    Q_PROPERTY(qint32 SearchType READ SearchType WRITE SetSearchType)
    Q_PROPERTY(bool Prompt READ Prompt WRITE SetPrompt)
    Q_PROPERTY(bool MatchByte READ MatchByte WRITE SetMatchByte)
    Q_PROPERTY(qint32 ChangesCount READ ChangesCount WRITE SetChangesCount)
    Q_PROPERTY(qint32 LastResponse READ LastResponse WRITE SetLastResponse)
    Q_PROPERTY(qint32 Highlight READ Highlight WRITE SetHighlight)
    Q_PROPERTY(bool SkipIfIdentical READ SkipIfIdentical WRITE SetSkipIfIdentical)
    Q_PROPERTY(qint32 ReplaceHighlightColor READ ReplaceHighlightColor WRITE SetReplaceHighlightColor)

public:
    const TClassInfo* SettingsClass() const { return FSettingsClass; }

    QString Search_Box() const { return FSearch_Box; }
    void SetSearch_Box(const QString& AValue) { FSearch_Box = AValue; }
    QString Replace_Box() const { return FReplace_Box; }
    void SetReplace_Box(const QString& AValue) { FReplace_Box = AValue; }
    // The same two without a copy, for a caller that looks at them line
    // after line: the reference holds until the text is set again.
    const QString& searchBoxRef() const { return FSearch_Box; }
    const QString& replaceBoxRef() const { return FReplace_Box; }
    qint32 Ranges() const { return FRanges; }
    void SetRanges(qint32 AValue) { FRanges = AValue; }
    bool Match_Case() const { return FMatch_Case; }
    void SetMatch_Case(bool AValue) { FMatch_Case = AValue; }
    bool Whole_Word() const { return FWhole_Word; }
    void SetWhole_Word(bool AValue) { FWhole_Word = AValue; }
    qint32 SearchType() const { return FSearchType; }
    void SetSearchType(qint32 AValue) { FSearchType = AValue; }
    bool Prompt() const { return FPrompt; }
    void SetPrompt(bool AValue) { FPrompt = AValue; }
    bool MatchByte() const { return FMatchByte; }
    void SetMatchByte(bool AValue) { FMatchByte = AValue; }
    qint32 ChangesCount() const { return FChangesCount; }
    void SetChangesCount(qint32 AValue) { FChangesCount = AValue; }
    qint32 LastResponse() const { return FLastResponse; }
    void SetLastResponse(qint32 AValue) { FLastResponse = AValue; }
    qint32 Highlight() const { return FHighlight; }
    void SetHighlight(qint32 AValue) { FHighlight = AValue; }
    bool SkipIfIdentical() const { return FSkipIfIdentical; }
    void SetSkipIfIdentical(bool AValue) { FSkipIfIdentical = AValue; }
    qint32 ReplaceHighlightColor() const { return FReplaceHighlightColor; }
    void SetReplaceHighlightColor(qint32 AValue) { FReplaceHighlightColor = AValue; }

    bool isPerlSearch() const { return FSearchType == styPerlRegex; }
    bool isGlyphSearch() const { return FSearchType == styGlyphmatch; }
    bool reg_exp() const { return FSearchType == styWordWildcards; }
    bool sounds_like() const { return FSearchType == stySoundsLike; }
    bool word_forms() const { return FSearchType == styWordForms; }
    virtual bool AllowSpacesInWords() const = 0;
    // True when the line has no formatting to find.
    virtual bool CheckEmpty() const = 0;

    // The most characters of find text after a field prefix.
    static constexpr qsizetype MaxFieldPrefixText = 1000;

    // The find text without its field prefix: "[Title]text" gives "text"
    // (at most MaxFieldPrefixText characters) with fieldName "Title". A find
    // text without a prefix, or of a line that does not look in document
    // properties (the one place a prefix names), is returned whole with an
    // empty fieldName.
    QString search_box_without_field_prefix(QString& fieldName) const;
    // Whether the line looks in built-in or custom document properties.
    bool looksInDocumentProperties() const
    {
        return holdsPlace(FRanges, liBuiltInProperties) || holdsPlace(FRanges, liCustomProperties);
    }

    // What a pattern line compiles: for a Glyphmatch line the find text
    // without its field prefix translated to a regular expression (raising
    // the translator's errors), for any other line that text as it stands.
    QString patternText() const;

    // Compiles `pattern` into a new Regex (dot matches all, UTF, case from
    // Match_Case, no empty matches) and sets its format pattern from
    // Replace_Box. Raises EPerlRegExError with the compiler's message on a
    // bad pattern; Regex then holds the object that failed.
    void getRegex(const QString& pattern);

    // Replace_Box with its "@" macros expanded for the document `fileName`.
    QString replace_box_Substituted(const QString& fileName) const;
    // The same; `fileAlone` as ExpandReplacementMacros tells it.
    QString replace_box_Substituted(const QString& fileName, bool& fileAlone) const;

    // The compiled pattern of a Glyphmatch or Perl line (see getRegex).
    std::unique_ptr<platform::TDIPerlRegEx2_16> Regex;

protected:
    // The serializer's construction: records the defaults and the stored
    // names taken from the name table of the class registered as "TSettings"
    // (raises "Class TSettings not found" when none is).
    TSearchLineBase();

    // Sets the fields that create1 takes: a negative search type becomes 0
    // (normal), an empty look-in set 1 (the body).
    void assignCreate1(const QString& search_box, const QString& replace_box, int searchType, int ranges,
                       bool match_case, bool whole_word, bool matchByte, int highlight, int replaceHighlightColor,
                       bool prompt, bool skipIfIdentical);

private:
    const TClassInfo* FSettingsClass = nullptr;
    QString FSearch_Box;
    qint32 FHighlight = 0;
    bool FMatch_Case = false;
    qint32 FSearchType = 0;
    qint32 FLastResponse = 0;
    bool FWhole_Word = false;
    qint32 FReplaceHighlightColor = 0;
    bool FPrompt = false;
    QString FReplace_Box;
    bool FSkipIfIdentical = false;
    qint32 FRanges = DefaultLookInLocations;
    bool FMatchByte = false;
    qint32 FChangesCount = 0;
};

} // namespace scribane
