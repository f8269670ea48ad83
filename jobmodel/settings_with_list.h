#pragma once
// TSettingsBaseWithList: the job options with an ordered list of search
// lines. Each entry of SearchLines is a text (empty, or the line's find text
// when the main window made the entry) and a TSearchLine. The list does not
// own its lines unless told to (a job's copy owns them; the main window's
// lines belong to its grid).

#include "jobmodel/office_base.h"
#include "persistence/object_lists.h"

namespace scribane {

class TSearchLine;

class TSettingsBaseWithList : public TOfficeBase {
    Q_OBJECT
    Q_PROPERTY(scribane::TStringList* SearchLines READ SearchLines WRITE SetSearchLines)

public:
    TSettingsBaseWithList(QObject* AOwner, const QString& ADefaultExt);

    // Creates the list, which does not own its lines.
    void AfterConstruction() override;

    TStringList* SearchLines() const { return FSearchLines; }
    void SetSearchLines(TStringList* AValue) { FSearchLines = AValue; }
    // The line of an entry (null when the entry holds none).
    TSearchLine* SearchLine(int AIndex) const;

    // The look-in set in which Glyphmatch and Perl lines are allowed.
    virtual int ourPatternsAllowedRanges() const = 0;

    static QString str(int i);

    // The options, then the search lines: compiles every Glyphmatch and Perl
    // line, turns CR LF in replacements into CR, and asks about lines that
    // look in places patterns cannot search and about find texts with
    // whitespace at either end (job_validation_lines.cpp).
    void validate(bool interactive) override;
    // Whether some line has something to find (text or formatting).
    bool hasSearchLines() const;

    // Keeps a replacement from being found again by a later line: a line
    // whose replacement occurs in another normal line's find text writes a
    // marker instead, and a plain copy appended to the list turns the marker
    // into the replacement (overlap_pass.cpp).
    void checkForOverlap();

    // A copy's list holds copies of the source's lines and owns them; the
    // lines it held before are dropped (freed when it owned them).
    void CopyFrom(const TSerializableObject* ASource, bool AIncludeMissingProperties) override;

    // Not stored: the report file named on the command line.
    QString reportFilename;
    // Not stored: what validation put in place of find texts too long for
    // Word, one note for each line it shortened; the job reports them.
    QStringList shortenedLineNotes;

protected:
    // Empties the list without freeing its lines.
    void clearBeforeLoad() override;
    void rememberBeforeLoad() override;
    void restoreAfterFailedLoad() override;
    // Every entry a load read must hold a TSearchLine.
    void checkAfterLoad() override;

private:
    void finishLoad(bool ASucceeded);

    TStringList* FSearchLines = nullptr;
    struct Entry {
        QString text;
        QObject* object = nullptr;
    };
    QList<Entry> FRememberedLines;
    bool FRememberedOwnership = false;
};

} // namespace scribane
