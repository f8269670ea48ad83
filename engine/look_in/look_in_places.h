#pragma once
// The look-in places of a document: where the run loop sends each search
// line. Text in Word ranges goes to the replace engine's doReplace; names,
// addresses and properties are strings changed by its tryReplace and written
// back here. Each place ignores or reports its own errors as the run loop
// expects; an error it lets through ends the document.
//
// Runs in the job thread; one object per job. The methods are grouped by
// the file that holds them.

#include "platform/ole/ole_object.h"

#include <QList>
#include <QString>

namespace scribane {

class IReplaceJob;
class TReplaceEngine;
class TSearchLine;

class TLookInPlaces {
public:
    TLookInPlaces(IReplaceJob& job, TReplaceEngine& engine) : FJob(job), FEngine(engine) {}

    // --- body, headers and footers, hyperlinks, subdocuments (look_in_text.cpp)
    // Every body story (main text, notes, comments, text frames, each further
    // story of a type) with every line of the job.
    void searchBody(const ole::OleObject& document);
    void searchHeaders(const ole::OleObject& document, TSearchLine& line);
    void searchFooters(const ole::OleObject& document, TSearchLine& line);
    void searchRangeHyperlinks(const ole::OleObject& range, TSearchLine& line);
    // Every hyperlink of the document with every line that selects them.
    void searchHyperlinks(const ole::OleObject& document);
    void searchSubdocuments(const ole::OleObject& document, TSearchLine& line, const QString& filename);

    // --- field codes and updates (look_in_fields.cpp)
    // Shows or hides field codes, unlocking the locked fields while shown.
    void SetInsideFieldCodes(bool value);
    // The state the document was opened with (per document, before the lines).
    void startDocument(bool originalFieldCodes);
    // After the lines: the document's own display again, and every field
    // unlocked for them locked again, also when the display was already the
    // document's own (a document opened with codes shown).
    void endLines(bool originalFieldCodes);
    void updateAllFields();

    // --- shapes, inline shapes, link sources (look_in_shapes.cpp)
    void searchShapes(const ole::OleObject& shapes);
    void searchInlineShapes(const ole::OleObject& document);
    void searchLinks(const ole::OleObject& shapes);
    void searchRangeShapes(const ole::OleObject& shapes, TSearchLine& line);
    void searchRangeInlineShapes(const ole::OleObject& headerOrFooter, TSearchLine& line);

    // --- bookmarks, drop-downs, template, properties, code modules (look_in_strings.cpp)
    void searchBookmarks(const ole::OleObject& document, TSearchLine& line);
    void searchDropDowns(const ole::OleObject& document, TSearchLine& line);
    void handleTemplate(const ole::OleObject& document, TSearchLine& line);
    void replaceInDocumentProperties(const ole::OleObject& document, bool builtIn, TSearchLine& line);
    void replaceInCodeModules(const ole::OleObject& document, TSearchLine& line);

private:
    // A shape's own text: its hyperlinks (when the line looks at them) and
    // the line's search; a shape without text has none.
    void searchShapeText(const ole::OleObject& shape, TSearchLine& line);
    // Fills in and confirms the password window of a locked project with the
    // job's UnprotectPassword; raises when there is no window to answer.
    void unlockProject(const ole::OleObject& project);

    IReplaceJob& FJob;
    TReplaceEngine& FEngine;

    // Field codes: whether they show now, and the fields unlocked while they
    // show (locked again when they hide).
    bool fInsideFieldCodes = false;
    QList<ole::OleObject> FUnlockedFields;
};

} // namespace scribane
