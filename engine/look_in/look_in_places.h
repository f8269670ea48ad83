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
#include <QSet>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

namespace scribane {

class IReplaceJob;
class TKnownSaved;
class TRangeSearch;
class TReplaceEngine;
class TSearchLine;

// The headers and footers of a document's sections that are their own (not
// linked to the previous section's), each with its range: walked once for
// all the lines that search them, since replacing text changes neither
// which there are nor their links. A walk that raised keeps the parts
// before the error, and a line's search raises it where it reaches it.
class THeaderFooterStories {
public:
    struct TPart {
        ole::OleObject part;
        // Nothing when Word did not give it.
        ole::OleObject range;
    };
    struct TWalk {
        QList<TPart> parts;
        std::exception_ptr failure;
    };
    explicit THeaderFooterStories(ole::OleObject document) : FDocument(std::move(document)) {}
    // The walk of "Headers" or "Footers", made when first asked.
    const TWalk& walk(const QString& collection);
    // The walk of the headers, then, when it raised nothing, of the footers,
    // sharing a round trip with Word in another process: the calls and
    // answers of walk("Headers") and then walk("Footers").
    void walkHeadersThenFooters();

private:
    ole::OleObject FDocument;
    std::optional<TWalk> FHeaders;
    std::optional<TWalk> FFooters;
};

class TLookInPlaces {
public:
    TLookInPlaces(IReplaceJob& job, TReplaceEngine& engine) : FJob(job), FEngine(engine) {}

    // --- body, headers and footers, hyperlinks, subdocuments (look_in_text.cpp)
    // The stories' searches share `saved` (see TKnownSaved): each starts
    // with the Saved flag the one before left, the story navigation between
    // them only reading; an error that ends a story drops it. The overloads
    // without start with Saved unknown.
    // Every body story (main text, notes, comments, text frames, each further
    // story of a type) with every line of the job.
    void searchBody(const ole::OleObject& document, TKnownSaved& saved);
    void searchBody(const ole::OleObject& document);
    void searchHeaders(const ole::OleObject& document, TSearchLine& line);
    void searchFooters(const ole::OleObject& document, TSearchLine& line);
    // The headers, then the footers, of those `line` selects: each walk's
    // stories, then the walk's error; a stop leaves the rest of a walk and
    // its error. A line that selects both has the two walks made first
    // (walkHeadersThenFooters). A line whose calls are fixed in advance
    // searches the stories that follow one another in series (see
    // TReplaceEngine::doReplaceInRanges), the footers' first ones with the
    // headers' last ones when the headers' walk raised nothing: Word gets
    // the calls it gets story by story.
    void searchHeadersAndFooters(THeaderFooterStories& stories, TSearchLine& line, TKnownSaved& saved);
    // Every header, then every footer, with each of `lines` (in their order)
    // that selects it, story by story: Word gets each line's calls in each
    // story as searchHeadersAndFooters line by line gives them, the
    // lines that need no answer in between going as series as in the body.
    // For lines that all show field codes alike and never prompt. False, and
    // nothing searched, when the walk of a place they select raised: the
    // lines then go one by one.
    bool searchHeadersAndFooters(THeaderFooterStories& stories, const QList<TSearchLine*>& lines, TKnownSaved& saved);
    void searchRangeHyperlinks(const ole::OleObject& range, TSearchLine& line);
    // Every hyperlink of the document with every line that selects them.
    void searchHyperlinks(const ole::OleObject& document);
    void searchSubdocuments(const ole::OleObject& document, TSearchLine& line, const QString& filename);

    // --- field codes and updates (look_in_fields.cpp)
    // Shows or hides field codes, unlocking the locked fields while shown.
    // True when it did (the fields' locks may have changed the document).
    bool SetInsideFieldCodes(bool value);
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
    // A new name Word refuses leaves the bookmark as it was, uncounted, with
    // an error row saying so.
    void searchBookmarks(const ole::OleObject& document, TSearchLine& line);
    void searchDropDowns(const ole::OleObject& document, TSearchLine& line);
    void handleTemplate(const ole::OleObject& document, TSearchLine& line);
    void replaceInDocumentProperties(const ole::OleObject& document, bool builtIn, TSearchLine& line);
    void replaceInCodeModules(const ole::OleObject& document, TSearchLine& line);

private:
    // One header's or footer's search for `line`: its text through
    // `search`, then its hyperlinks and shapes as the line asks; each one's
    // errors ignored.
    void searchHeaderOrFooter(const THeaderFooterStories::TPart& part, TSearchLine& line, TRangeSearch& search);
    // searchHeadersAndFooters of the walks of `collections` ("Headers",
    // "Footers", in that order).
    void searchHeadersOrFooters(THeaderFooterStories& stories, const QStringList& collections, TSearchLine& line,
                                TKnownSaved& saved);
    // `lines` in one header or footer, series where they can go together.
    void searchHeaderOrFooterLines(const THeaderFooterStories::TPart& part, const QList<TSearchLine*>& lines,
                                   TKnownSaved& saved);

    // A shape's own text: its hyperlinks (when the line looks at them) and
    // the line's search; a shape without text has none.
    void searchShapeText(const ole::OleObject& shape, TSearchLine& line);
    // The text of `link` the lines change ("address#sub-address"): the
    // address alone where the sub-address names a bookmark whose rename
    // Word refused, whose name the link keeps (`keptSubAddress`).
    QString changeableLinkText(const QString& linkText, std::optional<QString>& keptSubAddress) const;
    // Fills in and confirms the password window of a locked project with the
    // job's UnprotectPassword; raises when there is no window to answer.
    void unlockProject(const ole::OleObject& project);

    IReplaceJob& FJob;
    TReplaceEngine& FEngine;

    // Field codes: whether they show now, and the fields unlocked while they
    // show (locked again when they hide).
    bool fInsideFieldCodes = false;
    QList<ole::OleObject> FUnlockedFields;
    // The template the document names, read for the first line that looks
    // there and after a change ("" for the user's Normal template, which is
    // none of its own).
    std::optional<QString> FOwnTemplate;
    // The bookmarks of the document whose rename Word refused (their names
    // upper-cased, as Word compares them): a link naming one keeps that
    // name, so it still reaches the bookmark.
    QSet<QString> FKeptBookmarks;
};

} // namespace scribane
