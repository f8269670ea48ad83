#pragma once
// A walk of a document's headers or footers (THeaderFooterStories) in as
// few round trips as Word in another process allows. Word gets the calls
// one by one as ever, in the same order: Sections and their Count, then for
// each section its Headers (or Footers) and their Count, then each item's
// LinkToPrevious, with its Range when the link is false. An error comes back
// as the call's that raised it, and the series stops there as the walk does.
//
// The objects (Sections, each Item, Headers or Footers) are posted, and the
// calls go in series. Where the series travel to another process, a series
// runs on past a count not yet answered as Word answers it: every section
// has the three items Word gives each (primary, first page, even pages),
// and a document has a first section. A series then holds the walk's
// opening with the first section's items, and the next one every further
// section's and, when the walk ends there, the next walk's opening and its
// first section (a document of one section: both walks in two round trips).
// Should a count come back otherwise, the answers past it are dropped and
// the walk goes on from there as the calls made one by one would: those
// calls only read. Word in this process makes each call at once, each count
// answered before the calls that follow it.

#include "engine/look_in/look_in_places.h"
#include "platform/ole/ole_object.h"

#include <QList>
#include <QString>

#include <exception>

namespace scribane {

class THeaderFooterWalk {
public:
    THeaderFooterWalk(ole::OleObject document, QString collection);

    // The walk; `next`, the walk made after this one when this one raises
    // nothing, may have its first calls made with this one's last ones.
    THeaderFooterStories::TWalk run(THeaderFooterWalk* next = nullptr);

private:
    // The most links one series holds.
    static constexpr qsizetype MaxLinksPerSeries = 64;
    // The items Word gives a section's Headers or Footers.
    static constexpr int ItemsPerSection = 3;

    // An item whose collection was counted but which was not asked yet.
    struct TItem {
        ole::OleObject items;
        int section = 0;
        int index = 0;
    };
    // Where the walk is: what it asks next.
    struct TPlace {
        bool opened = false;
        ole::OleObject sections;
        // The sections' count, once answered (or, for a plan, assumed).
        bool counted = false;
        int sectionCount = 0;
        int nextSection = 1;
        QList<TItem> waiting;
    };
    // A link of a series, as the walk asked it.
    struct TStep {
        enum Kind { Open, Count, Item } kind = Open;
        int section = 0;
        int index = 0;
        ole::OleObject object;
    };

    // The error being handled (call in a catch block) as the walk's failure:
    // an error of the walk's own posted calls is raised as the call made
    // alone raises it; one of calls posted before the walk keeps its mark.
    static std::exception_ptr walkFailure(bool ownPosted);

    bool done() const;
    // One series from where the walk is, with the next walk's first calls
    // when this one's last are in it; the answers taken.
    void askSeries(THeaderFooterWalk* next);
    // Adds the links from `place` on to `series` (at most `room`), running
    // on past unanswered counts when `ahead`. True when the walk's last
    // link is in it.
    bool plan(ole::ChainSeries& series, QList<TStep>& steps, TPlace& place, bool ahead, qsizetype room) const;
    // Takes the answers of `steps` from `at` on while each is the call the
    // walk makes next, `at` past the last one taken; raises a link's error
    // as the walk's. A step that was not that call is dropped, with the
    // steps after it.
    void take(const QList<TStep>& steps, const QList<ole::ChainAnswers>& answers, qsizetype& at);
    bool isNext(const TStep& step) const;
    // An item of its own with its range; a linked one is left out.
    void takePart(const ole::OleObject& part, const ole::ChainAnswers& answers);

    ole::OleObject FDocument;
    QString FCollection;
    THeaderFooterStories::TWalk FWalk;
    TPlace FPlace;
    bool FOwnPosted = false;
    // The walk's error, once one was raised (here or by the walk before,
    // which made this one's first calls).
    std::exception_ptr FFailure;
};

} // namespace scribane
