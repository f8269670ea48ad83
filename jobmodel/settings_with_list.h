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

    // Not stored: the report file named on the command line.
    QString reportFilename;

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
