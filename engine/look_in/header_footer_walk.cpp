/*
 * Runs a header or footer walk as a loop of series. Each round plans links from a copy of the
 * walk's place and lets the next walk plan into any room left. It finishes the series in one round
 * trip, then takes the answers back while each is the call the walk would make next. Only take
 * moves FPlace, so a plan that ran ahead on guessed counts costs nothing when Word answers
 * otherwise. An error becomes the walk's failure and ends the loop.
 */
#include "engine/look_in/header_footer_walk.h"

#include "engine/look_in/word_calls.h"
#include "platform/ole/ole_errors.h"
#include "platform/rtl/exception.h"

#include <utility>

namespace scribane {

using ole::OleObject;

THeaderFooterWalk::THeaderFooterWalk(OleObject document, QString collection)
    : FDocument(std::move(document)), FCollection(std::move(collection))
{
}

THeaderFooterStories::TWalk THeaderFooterWalk::run(THeaderFooterWalk* next)
{
    try {
        // The loop ends on a failure, or once the sections were counted, every queued item was
        // taken and the last section's collection was counted.
        while (!FFailure && !done())
            askSeries(next);
    } catch (const Exception&) {
        // walkFailure rethrows the exception being handled, so it must be called inside this
        // catch.
        FFailure = walkFailure(FOwnPosted);
    }
    FWalk.failure = FFailure;
    return std::move(FWalk);
}

std::exception_ptr THeaderFooterWalk::walkFailure(bool ownPosted)
{
    try {
        // This rethrows the exception currently handled; outside a catch block it would terminate
        // the program.
        throw;
    } catch (ole::EOleSysError& e) {
        // The mark is cleared for the walk's own calls and for the Sections get, the walk's first
        // posted call made before FOwnPosted is set, so the error reads as a plain call's.
        if (ownPosted || e.postedMember() == QLatin1String("Sections"))
            e.setPostedMember(QString());
        return std::current_exception();
    } catch (...) {
        return std::current_exception();
    }
}

bool THeaderFooterWalk::done() const
{
    // Example: with one section, taking Open sets sectionCount to 1 and taking its Count moves
    // nextSection to 2; once its three items are taken, the walk is done.
    return FPlace.opened && FPlace.waiting.isEmpty() && FPlace.nextSection > FPlace.sectionCount;
}

void THeaderFooterWalk::askSeries(THeaderFooterWalk* next)
{
    // When calls do not travel together, plan stops after each counting link, so every count is
    // answered before more is asked.
    const bool ahead = ole::ChainSeries::travelsTogether(FDocument, {});
    ole::ChainSeries series(ole::SeriesRule::WhileNoneRaised);
    QList<TStep> own;
    QList<TStep> nextSteps;
    // Word in this process raises a posted call's error at once: the links
    // asked before it are taken first.
    std::exception_ptr raised;
    try {
        // Planning works on a copy because FPlace moves only as answers are taken.
        TPlace place = FPlace;
        // Example: with three sections, the second series holds two counts and six items, and plan
        // returns true, so the next walk gets the remaining 56 links.
        if (plan(series, own, place, ahead, MaxLinksPerSeries) && ahead && next && !next->FFailure) {
            TPlace nextPlace = next->FPlace;
            try {
                next->plan(series, nextSteps, nextPlace, ahead, MaxLinksPerSeries - own.size());
            } catch (const Exception&) {
                // The next walk makes those calls again itself, and meets
                // the error there.
                nextSteps.clear();
            }
        }
    } catch (const Exception&) {
        // A posted call's error waits until the answers already in the series are taken, so the
        // links before it still count.
        raised = std::current_exception();
    }
    // take reads these answers in link order, this walk's first and then the next walk's.
    const QList<ole::ChainAnswers> answers = series.finish();
    qsizetype at = 0;
    take(own, answers, at);
    if (raised)
        std::rethrow_exception(raised);
    // The next walk's answers count only where this walk took all of its own
    // and ended just before them, as the calls made one by one would have it.
    if (at != own.size() || !done() || nextSteps.isEmpty())
        return;
    // The next walk starts reading at `at`: for example, after 8 own answers its Open answer is
    // answers[8]. Its error is kept as its own failure rather than raised here.
    try {
        next->take(nextSteps, answers, at);
    } catch (const Exception&) {
        next->FFailure = walkFailure(next->FOwnPosted);
    }
}

bool THeaderFooterWalk::plan(ole::ChainSeries& series, QList<TStep>& steps, TPlace& place, bool ahead, qsizetype room) const
{
    while (steps.size() < room && !series.stopped()) {
        if (!place.opened) {
            const OleObject sections = FDocument.postGetObject(QStringLiteral("Sections"));
            series.addGet(sections, QStringLiteral("Count"), {});
            steps.append({TStep::Open, 0, 0, sections});
            place.opened = true;
            place.sections = sections;
            // Without ahead, the Sections count must be answered before anything more is planned.
            if (!ahead)
                return false;
            continue;
        }
        if (!place.waiting.isEmpty()) {
            const TItem item = place.waiting.takeFirst();
            // Each item costs one link: its LinkToPrevious, with a Range read following only when
            // that is false.
            const OleObject part = item.items.postCallObject(QStringLiteral("Item"), {std::int32_t(item.index)});
            series.addGet(part, QStringLiteral("LinkToPrevious"),
                          {{part, QStringLiteral("Range"), ole::FollowUpGet::AfterFalse}});
            steps.append({TStep::Item, item.section, item.index, part});
            continue;
        }
        // Before the count is answered, only the first section is sure.
        const bool another =
            place.counted ? place.nextSection <= place.sectionCount : ahead && place.nextSection == 1;
        if (!another)
            return place.counted;
        const int section = place.nextSection++;
        const OleObject counted = place.sections.postCallObject(QStringLiteral("Item"), {std::int32_t(section)})
                                      .postGetObject(FCollection);
        series.addGet(counted, QStringLiteral("Count"), {});
        steps.append({TStep::Count, section, 0, counted});
        if (!ahead)
            return false;
        // Three items are queued on the guess that Word gives each section three. take queues the
        // real count.
        for (int index = 1; index <= ItemsPerSection; ++index)
            place.waiting.append({counted, section, index});
    }
    return false;
}

void THeaderFooterWalk::take(const QList<TStep>& steps, const QList<ole::ChainAnswers>& answers, qsizetype& at)
{
    for (const TStep& step : steps) {
        // A rejected step leaves FPlace where it was, and the next askSeries plans again from
        // there.
        if (at >= answers.size() || !isNext(step))
            return;
        const ole::ChainAnswers& answer = answers[at++];
        switch (step.kind) {
        case TStep::Open:
            FPlace.sectionCount = answer.value().toInt();
            FPlace.sections = step.object;
            FPlace.opened = true;
            FPlace.counted = true;
            // Every call posted from here on is the walk's own.
            FOwnPosted = true;
            break;
        case TStep::Count: {
            // For a count of 2, items 1 and 2 are queued, and a planned item 3 then fails isNext
            // because a Count step is expected.
            const int count = answer.value().toInt();
            for (int index = 1; index <= count; ++index)
                FPlace.waiting.append({step.object, step.section, index});
            // nextSection moves here, when the count is taken, and never in a plan's copy.
            ++FPlace.nextSection;
            break;
        }
        case TStep::Item:
            // The queue entry goes only once its answer is in hand.
            FPlace.waiting.removeFirst();
            takePart(step.object, answer);
            break;
        }
    }
}

bool THeaderFooterWalk::isNext(const TStep& step) const
{
    // Before the walk is opened, only the Sections count link fits.
    if (!FPlace.opened)
        return step.kind == TStep::Open;
    if (!FPlace.waiting.isEmpty()) {
        const TItem& item = FPlace.waiting.first();
        // Items must come in queue order, matched by section and index.
        return step.kind == TStep::Item && step.section == item.section && step.index == item.index;
    }
    // With no item waiting, only the next section's count fits, and none past the last section.
    return FPlace.nextSection <= FPlace.sectionCount && step.kind == TStep::Count && step.section == FPlace.nextSection;
}

void THeaderFooterWalk::takePart(const OleObject& part, const ole::ChainAnswers& answers)
{
    // A part linked to the previous section is not listed.
    if (answers.value().toBool())
        return;
    OleObject range;
    try {
        // The Range is the link's first follow-up, asked only after a false LinkToPrevious.
        range = answers.followUp(0).toObject();
    } catch (const Exception& e) {
        // Its text is not searched; its shapes may be. A story that cannot
        // be read is the document's error.
        rethrowIfDamaged(e);
    }
    // A part whose Range could not be read is still listed, with range left as Nothing.
    FWalk.parts.append({part, range});
}

} // namespace scribane
