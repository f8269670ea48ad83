#pragma once
// TSearchLine: one find-and-replace instruction of a job, with searching
// inside field codes, replacing only the first occurrence and the Word
// formatting to find and to apply. Its published properties are what the
// settings file stores for a line; the formatting is stored as the JSON text
// of the Office dialogs' argument-set lists.
//
// Lines are made with create<TSearchLine>() (an empty line with the recorded
// defaults), create1, create2 or copy. Values passed to create1/create2 are
// the values the line has: the recorded defaults never replace them.

#include "jobmodel/search_line_base.h"
#include "officedialogs/office_dialog_arguments_list.h"

#include <memory>

namespace scribane {

class TFullLineCheck;
class XmlNode;
struct TLegacyStreamContext;

class TSearchLine : public TSearchLineBase {
    Q_OBJECT
    Q_PROPERTY(bool InsideFieldCodes READ InsideFieldCodes WRITE SetInsideFieldCodes)
    Q_PROPERTY(bool FirstOnly READ FirstOnly WRITE SetFirstOnly)
    Q_PROPERTY(QString SearchOfficeDlgAttrSerialized READ SearchOfficeDlgAttrSerialized WRITE
                   SetSearchOfficeDlgAttrSerialized)
    Q_PROPERTY(QString ReplaceOfficeDlgAttrSerialized READ ReplaceOfficeDlgAttrSerialized WRITE
                   SetReplaceOfficeDlgAttrSerialized)

public:
    using TOfficeDialogArgumentsList = officedialogs::TOfficeDialogArgumentsList;

    Q_INVOKABLE TSearchLine();
    ~TSearchLine() override;

    static std::unique_ptr<TSearchLine> create1(const QString& search_box, const QString& replace_box,
                                                int searchType, int ranges, bool match_case, bool whole_word,
                                                bool matchByte, int highlight, int replaceHighlightColor, bool prompt,
                                                bool skipIfIdentical);
    static std::unique_ptr<TSearchLine> create2(const QString& search_box, const QString& replace_box,
                                                int searchType, int ranges, bool match_case, bool whole_word,
                                                bool matchByte, int highlight, int replaceHighlightColor, bool prompt,
                                                bool insideFieldCodes, bool firstOnly, bool skipIfIdentical,
                                                const QString& aSearchOfficeDlgAttrSerialized,
                                                const QString& aReplaceOfficeDlgAttrSerialized);

    // A line from a "SearchLine" element of a settings file of an older
    // version.
    static std::unique_ptr<TSearchLine> createFromXML(const XmlNode* ANode);

    // A new line with this line's values and its own formatting lists;
    // ChangesCount and LastResponse are not copied.
    std::unique_ptr<TSearchLine> copy() const;

    bool InsideFieldCodes() const { return FInsideFieldCodes; }
    void SetInsideFieldCodes(bool AValue) { FInsideFieldCodes = AValue; }
    bool FirstOnly() const { return FFirstOnly; }
    void SetFirstOnly(bool AValue) { FFirstOnly = AValue; }

    // The formatting lists, created empty on first use.
    TOfficeDialogArgumentsList* SearchOfficeDlgAttr();
    TOfficeDialogArgumentsList* ReplaceOfficeDlgAttr();
    // The lists as they are: null while absent (never created here).
    const TOfficeDialogArgumentsList* SearchOfficeDlgAttrOrNull() const { return fSearchOfficeDlgAttr.get(); }
    const TOfficeDialogArgumentsList* ReplaceOfficeDlgAttrOrNull() const { return fReplaceOfficeDlgAttr.get(); }
    // The list as JSON text; "" when the list is absent.
    QString SearchOfficeDlgAttrSerialized() const;
    QString ReplaceOfficeDlgAttrSerialized() const;
    // Replaces the list: none for a text of blanks or one that holds no set
    // value; malformed JSON raises and leaves no list.
    void SetSearchOfficeDlgAttrSerialized(const QString& AValue);
    void SetReplaceOfficeDlgAttrSerialized(const QString& AValue);

    // Reads the "TSearchLine" data of a line nested in a settings file of the
    // binary component form, by the version of that file (legacy_stream.cpp).
    void readData(TLegacyStreamContext& AContext);

    bool AllowSpacesInWords() const override { return false; }
    bool CheckEmpty() const override;
    bool HasFormatChanges() const;
    // Nothing to find: no find text and no find formatting (a blank row of
    // the grid). A job drops such a line; it is no line of the job.
    bool findsNothing() const { return Search_Box().isEmpty() && CheckEmpty(); }

    // The overlap pass's roles (overlap_pass.cpp); job-time state, neither
    // stored nor copied. A line that writes a marker keeps the user's
    // replacement to show; the line appended for it turns the marker into
    // that replacement without asking or counting again.
    bool writesOverlapMarker() const { return !FOverlapReplacement.isEmpty(); }
    bool isOverlapMarkerLine() const { return FOverlapMarkerLine; }
    void setOverlapReplacement(const QString& replacement) { FOverlapReplacement = replacement; }
    void setOverlapMarkerLine(bool value) { FOverlapMarkerLine = value; }
    // The replacement the user gave the line: Replace_Box, or the one a
    // marker stands for; raw, and with its "@" macros expanded.
    QString userReplaceBox() const { return writesOverlapMarker() ? FOverlapReplacement : Replace_Box(); }
    QString userReplacement(const QString& fileName) const;

    // A line too long for Word, which Word searches through a shorter
    // wildcard phrase (Search_Box since job validation): the check of the
    // whole line that each hit of the phrase must pass before it is
    // replaced or counted. Null for any other line. Job-time state, neither
    // stored nor copied.
    const TFullLineCheck* fullLineCheck() const { return FFullLineCheck.get(); }
    void setFullLineCheck(std::shared_ptr<const TFullLineCheck> check) { FFullLineCheck = std::move(check); }

private:
    bool FInsideFieldCodes = false;
    bool FFirstOnly = false;
    QString FOverlapReplacement;
    bool FOverlapMarkerLine = false;
    std::unique_ptr<TOfficeDialogArgumentsList> fSearchOfficeDlgAttr;
    std::unique_ptr<TOfficeDialogArgumentsList> fReplaceOfficeDlgAttr;
    std::shared_ptr<const TFullLineCheck> FFullLineCheck;
};

} // namespace scribane
