#pragma once
// The body of a document searched with every line of a job: each body story
// (the main text, footnotes, endnotes, comments and text frames, with each
// further story of a type) and in it each search line in order, through
// Word's own Find on a copy of the story's range. A replace job replaces one
// occurrence at a time and counts each; a search-only job counts the finds.
// Lines whose patterns Word cannot run (Glyphmatch, Perl, images) are left
// for the text-value places.

#include "platform/ole/ole_object.h"

#include <QString>

#include <functional>

namespace scribane {

class TSearchLine;
class TSettingsBaseWithList;
struct TJobStatusFlags;

struct TBodyPass {
    // The document's file, for the replacement macros.
    QString fileName;
    bool justFind = false;
    // Counted before every Word search (the stall watch reads it).
    TJobStatusFlags* flags = nullptr;
    // True when the job must stop.
    std::function<bool()> checkTerminated;
    // Word answers again: hides the not-responding dialog (called before a
    // search while the dialog shows).
    std::function<void()> hideNotResponding;

    // Searches `document`; adds each line's changes (finds) to its
    // ChangesCount and returns the document's total.
    int run(const ole::OleObject& document, TSettingsBaseWithList& settings) const;
    // One line over one range; the number of changes (finds).
    int runLine(const ole::OleObject& range, TSearchLine& line) const;
};

// The line's formatting to find and to apply on Word's Find object.
void applyFormatting(const ole::OleObject& find, TSearchLine& line);

} // namespace scribane
