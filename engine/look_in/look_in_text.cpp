// The places made of Word text and links: the body stories, the headers and
// footers of every section, the hyperlinks and the subdocuments' file names.

#include "engine/look_in/look_in_places.h"

#include "engine/job/replace_job.h"
#include "engine/look_in/header_footer_walk.h"
#include "engine/look_in/word_calls.h"
#include "engine/replace/replace_engine.h"
#include "foundation/logging/logger.h"
#include "foundation/logging/logging.h"
#include "foundation/text/string_loader.h"
#include "jobmodel/search_line.h"
#include "jobmodel/search_type.h"
#include "jobmodel/settings_with_list.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/stack_capture.h"

#include <algorithm>
#include <deque>

namespace scribane {

using ole::OleAnswer;
using ole::OleObject;

namespace {

// Story types 6 to 17 (headers, footers, note separators) are no body.
constexpr int FirstNonBodyStory = 6;
// Footnotes, endnotes, comments and text frames: their hyperlinks are
// searched with their text (the main text's by the document's own pass).
constexpr int FirstLinkedStory = 2;
constexpr int LastLinkedStory = 5;
// Word keeps at most this much of a sub-address.
constexpr int MaxSubAddressLength = 1024;
// How many stories one line's series of header and footer searches takes:
// first (a section's three headers and three footers), and at most.
constexpr qsizetype FirstPartsSeries = 8;
constexpr qsizetype LongestPartsSeries = 64;

bool selectsHyperlinks(const TSearchLine& line)
{
    return holdsPlace(line.Ranges(), liHyperlinkAddresses);
}

// A hyperlink's address, with "#" and its sub-address when it has one.
QString linkText(const OleObject& link)
{
    QString text = link.get(QStringLiteral("Address")).toString();
    const QString subAddress = link.get(QStringLiteral("SubAddress")).toString();
    if (!subAddress.isEmpty())
        text += QLatin1Char('#') + subAddress;
    return text;
}

struct LinkParts {
    QString address;
    QString subAddress;
};

// A link text split back at its first "#".
LinkParts splitLink(const QString& text)
{
    const qsizetype hash = text.indexOf(QLatin1Char('#'));
    if (hash < 0)
        return {text, QString()};
    return {text.left(hash), text.mid(hash + 1).left(MaxSubAddressLength)};
}

// Writes the new address and sub-address; Word keeping the old address (an
// invalid destination, or one too long) goes to the link report.
void putLink(IReplaceJob& job, const OleObject& link, const LinkParts& parts)
{
    link.put(QStringLiteral("Address"), parts.address);
    try {
        link.put(QStringLiteral("SubAddress"), parts.subAddress);
    } catch (const Exception& e) {
        rethrowIfDamaged(e);
        // The address is what matters; a refused sub-address is left.
    }
    if (link.get(QStringLiteral("Address")).toString() != parts.address)
        job.reportLink(parts.address + QStringLiteral(" - change did not work (invalid destination, or longer than 255 chars)"));
}

// A link that showed its own link text shows the new one.
void followTextToDisplay(const OleObject& link, const QString& oldLink, const QString& shown)
{
    try {
        if (link.get(QStringLiteral("TextToDisplay")).toString() == oldLink)
            link.put(QStringLiteral("TextToDisplay"), shown);
    } catch (const Exception& e) {
        rethrowIfDamaged(e);
        // The text shown stays as it was.
    }
}

// Highlights (or unhighlights) a changed link by the line's choice.
void highlightLink(const OleObject& link, const TSearchLine& line)
{
    if (line.Highlight() == hlHighlight) {
        const OleObject range = link.getObject(QStringLiteral("Range"));
        try {
            range.put(QStringLiteral("HighlightColor"), std::int32_t(line.ReplaceHighlightColor()));
        } catch (const Exception& e) {
            rethrowIfDamaged(e);
            // Only the palette's colours: the nearest one.
            range.put(QStringLiteral("HighlightColorIndex"),
                      std::int32_t(TReplaceEngine::nearestColorIndex(line.ReplaceHighlightColor())));
        }
    } else if (line.Highlight() == hlRemove) {
        link.getObject(QStringLiteral("Range")).put(QStringLiteral("HighlightColorIndex"), std::int32_t(0));
    }
}

// The address a matching link shows in the link report: the new one, or in
// a search-only job the one Word holds.
QString reportedAddress(IReplaceJob& job, const OleObject& link, const LinkParts& parts)
{
    return job.replaceSettings().justfind ? link.get(QStringLiteral("Address")).toString() : parts.address;
}

// A line that searches a header's or footer's hyperlinks or shapes after
// its text goes on its own.
bool searchesHeaderOrFooterExtras(const TSearchLine& line)
{
    const int ranges = line.Ranges();
    return holdsPlace(ranges, liHyperlinkAddresses) || holdsPlace(ranges, liShapes) || holdsPlace(ranges, liInlineShapes);
}

// The body's story types asked in turn (StoryRanges.Item), each answered as
// the call that expects its failure answers it (OleObject::tryCall). Most
// documents lack most types, so Word in another process is asked the types
// from the one wanted to the last in one series, which stops where the
// calls made one by one would go elsewhere: at the first type the document
// has, or at an error other than the type's own failure (a posted call's,
// or one of a document that cannot be read). The first type goes alone with
// the calls posted before it. Word in this process is asked each type at once.
class TStoryItems {
public:
    TStoryItems(OleObject stories, int lastType) : FStories(std::move(stories)), FLastType(lastType) {}

    OleAnswer item(int type)
    {
        const qsizetype known = type - FFirstKnown;
        if (known >= 0 && known < FKnown.size())
            return answerOf(FKnown[known]);
        if (!FAsked || !ole::ChainSeries::travelsTogether(FStories, {})) {
            FAsked = true;
            return FStories.tryCall(QStringLiteral("Item"), {std::int32_t(type)});
        }
        FKnown.clear();
        // Most types' answers are failures expected and answered here: the
        // errors kept for them take no call stack.
        const NoStackCapture expected;
        ole::ChainSeries series(ole::SeriesRule::WhileCallFailed, WordDocumentDamaged);
        for (int next = type; next <= FLastType && !series.stopped(); ++next)
            series.add(FStories, QStringLiteral("Item"), {std::int32_t(next)}, {}, {}, ole::ChainAfterCallError::Stop, {});
        FKnown = series.finish();
        FFirstKnown = type;
        return answerOf(FKnown.first());
    }

private:
    // A series' answer as tryCall gives it: the call's own error is the
    // answer's failure; a posted call's error (or one not of Word's) is raised.
    static OleAnswer answerOf(const ole::ChainAnswers& answers)
    {
        if (!answers.call.error)
            return OleAnswer{answers.call.value, std::nullopt};
        if (answers.call.failure)
            return OleAnswer{ole::OleVariant(), answers.call.failure};
        std::rethrow_exception(answers.call.error);
    }

    OleObject FStories;
    int FLastType;
    bool FAsked = false;
    // The answers of the last series, from type FFirstKnown on.
    QList<ole::ChainAnswers> FKnown;
    int FFirstKnown = 0;
};

// A part of a header or footer walk, by its index.
struct TPartAt {
    const THeaderFooterStories::TWalk* walk;
    qsizetype index;
};

// Up to `count` parts with a range from `from` on, then from the start of
// `next` (when given); the others a line does not search.
QList<TPartAt> partsWithRanges(TPartAt from, const THeaderFooterStories::TWalk* next, qsizetype count)
{
    QList<TPartAt> parts;
    const THeaderFooterStories::TWalk* const first = from.walk;
    for (TPartAt at = from; parts.size() < count;) {
        if (at.index == at.walk->parts.size()) {
            if (at.walk != first || !next)
                break;
            at = {next, 0};
            continue;
        }
        if (at.walk->parts[at.index].range)
            parts.append(at);
        ++at.index;
    }
    return parts;
}

} // namespace

const THeaderFooterStories::TWalk& THeaderFooterStories::walk(const QString& collection)
{
    std::optional<TWalk>& walked = collection == QLatin1String("Headers") ? FHeaders : FFooters;
    if (!walked)
        walked = THeaderFooterWalk(FDocument, collection).run();
    return *walked;
}

void THeaderFooterStories::walkHeadersThenFooters()
{
    if (FHeaders || FFooters) {
        walk(QStringLiteral("Headers"));
        if (!FHeaders->failure)
            walk(QStringLiteral("Footers"));
        return;
    }
    THeaderFooterWalk footers(FDocument, QStringLiteral("Footers"));
    FHeaders = THeaderFooterWalk(FDocument, QStringLiteral("Headers")).run(&footers);
    if (!FHeaders->failure)
        FFooters = footers.run();
}

void TLookInPlaces::searchHeaderOrFooter(const THeaderFooterStories::TPart& part, TSearchLine& line, TRangeSearch& search)
{
    const int ranges = line.Ranges();
    if (part.range) {
        try {
            FEngine.doReplace(search, line);
        } catch (const Exception& e) {
            search.forget();
            rethrowIfDamaged(e);
        }
    }
    if (!searchesHeaderOrFooterExtras(line))
        return;
    // What the line changes there may change the story's text.
    search.forget();
    if (holdsPlace(ranges, liHyperlinkAddresses) && part.range) {
        try {
            searchRangeHyperlinks(part.range, line);
        } catch (const Exception& e) {
            rethrowIfDamaged(e);
        }
    }
    if (holdsPlace(ranges, liShapes)) {
        try {
            searchRangeShapes(part.part.getObject(QStringLiteral("Shapes")), line);
        } catch (const Exception& e) {
            rethrowIfDamaged(e);
        }
    }
    if (holdsPlace(ranges, liInlineShapes)) {
        try {
            searchRangeInlineShapes(part.part, line);
        } catch (const Exception& e) {
            rethrowIfDamaged(e);
        }
    }
}

void TLookInPlaces::searchHeadersOrFooters(THeaderFooterStories& stories, const QStringList& collections, TSearchLine& line,
                                           TKnownSaved& saved)
{
    if (collections.size() > 1)
        stories.walkHeadersThenFooters();
    const bool inSeries = !searchesHeaderOrFooterExtras(line) && FEngine.searchesInOneCall(line);
    qsizetype seriesLength = FirstPartsSeries;
    // Where the next walk's parts start: after those a series took on from
    // the last parts of the walk before.
    qsizetype from = 0;
    for (qsizetype c = 0; c < collections.size(); ++c) {
        const THeaderFooterStories::TWalk& walk = stories.walk(collections[c]);
        // A series runs on into the next walk's parts (walked with this
        // one) only when this one raised nothing.
        const THeaderFooterStories::TWalk* next =
            c + 1 < collections.size() && !walk.failure ? &stories.walk(collections[c + 1]) : nullptr;
        bool stopped = false;
        for (qsizetype p = std::exchange(from, 0); p < walk.parts.size();) {
            if (FJob.stopRequested()) {
                stopped = true;
                break;
            }
            const THeaderFooterStories::TPart& part = walk.parts[p];
            if (!inSeries || !part.range) {
                TRangeSearch search(part.range, saved);
                searchHeaderOrFooter(part, line, search);
                ++p;
                continue;
            }
            const QList<TPartAt> places = partsWithRanges({&walk, p}, next, seriesLength);
            std::deque<TRangeSearch> searches;
            QList<TRangeSearch*> ranges;
            for (const TPartAt& at : std::as_const(places))
                ranges.append(&searches.emplace_back(at.walk->parts[at.index].range, saved));
            const TReplaceEngine::TSeriesMade made = FEngine.doReplaceInRanges(ranges, line);
            if (made.failure) {
                // As a search's error in that story alone: ignored, but for
                // a story that cannot be read.
                ranges[made.count - 1]->forget();
                try {
                    std::rethrow_exception(made.failure);
                } catch (const Exception& e) {
                    rethrowIfDamaged(e);
                }
            }
            const TPartAt& last = places[made.count - 1];
            if (last.walk == &walk) {
                p = last.index + 1;
            } else {
                from = last.index + 1;
                p = walk.parts.size();
            }
            seriesLength = made.nextLength(seriesLength, FirstPartsSeries, LongestPartsSeries);
        }
        if (!stopped && walk.failure)
            std::rethrow_exception(walk.failure);
    }
}

void TLookInPlaces::searchHeaderOrFooterLines(const THeaderFooterStories::TPart& part, const QList<TSearchLine*>& lines,
                                              TKnownSaved& saved)
{
    TRangeSearch search(part.range, saved);
    const auto inSeries = [&](const TSearchLine* line) {
        return part.range && !searchesHeaderOrFooterExtras(*line) && FEngine.searchesInOneCall(*line);
    };
    const qsizetype count = lines.size();
    for (qsizetype k = 0; k < count;) {
        if (FJob.stopRequested())
            return;
        TSearchLine* line = lines[k];
        if (!inSeries(line)) {
            ++k;
            FJob.rowsFromLine(line);
            searchHeaderOrFooter(part, *line, search);
            continue;
        }
        QList<TSearchLine*> series{line};
        for (qsizetype j = k + 1; j < count && series.size() < search.seriesLength() && inSeries(lines[j]); ++j)
            series.append(lines[j]);
        qsizetype searched = 1;
        try {
            k += FEngine.doReplaceSeries(search, series, &searched);
        } catch (const Exception& e) {
            // As a line's error in the story alone: ignored, the line after
            // it goes on (the lines before it in the series ran and were
            // counted: they are not searched again). A Word that went
            // meanwhile ends the document here, as the next line's walk of
            // the sections would; so does a story that cannot be read.
            search.forget();
            rethrowIfDamaged(e);
            k += std::max<qsizetype>(searched, 1);
            countOf(FJob.activeDocument().getObject(QStringLiteral("Sections")));
        }
    }
}

void TLookInPlaces::searchBody(const OleObject& document)
{
    TKnownSaved saved;
    searchBody(document, saved);
}

void TLookInPlaces::searchBody(const OleObject& document, TKnownSaved& saved)
{
    DefaultLogger()->logDebug(QStringLiteral("Processing searchBody..."));
    TSettingsBaseWithList& job = FJob.replaceSettings();
    const bool debugLines = llDebug <= DefaultLogger()->GetThreadLogLevel(GetGlobalLogLevel());
    // Travels with the first Item, which raises its error.
    const OleObject stories = document.postGetObject(QStringLiteral("StoryRanges"));
    bool storiesAnswered = false;
    TStoryItems items(stories, FirstNonBodyStory - 1);
    const TReplaceEngine::TCaptionBatch caption(FEngine);
    // Only the body's story types: the others (6 to 17) are searched as
    // headers, footers or not at all.
    for (int i = 1; i < FirstNonBodyStory && !FJob.stopRequested(); ++i) {
        try {
            // Most documents lack most story types: that failure is an answer.
            const OleAnswer item = items.item(i);
            storiesAnswered = true;
            raiseIfDamaged(item);
            if (item.failed()) {
                DefaultLogger()->logDebug(QStringLiteral("story type %d: %s"), {i, item.failure->message});
                continue;
            }
            OleObject range = item.value.toObject();
            const int type = range.get(QStringLiteral("StoryType")).toInt();
            DefaultLogger()->logDebug(QStringLiteral("checking story type %d"), {type});
            if (type >= FirstNonBodyStory && type <= LastStoryType)
                continue;
            const bool withLinks = type >= FirstLinkedStory && type <= LastLinkedStory;
            while (range) {
                // The story's whole text only for a line that is written.
                if (debugLines)
                    DefaultLogger()->logDebug(QStringLiteral("  processing story type %d: %s -> %s"),
                                              {type, storyTypeName(type), range.get(QStringLiteral("Text")).toString()});
                // Every line searches a copy of the story (the hyperlinks
                // see the whole story); the lines that find nothing share one.
                TRangeSearch search(range, saved);
                // The lines whose calls are fixed in advance go as a series
                // (the stop is asked between series); a line that ends with
                // the story's hyperlinks goes on its own.
                const auto inSeries = [&](const TSearchLine* line) {
                    return line && !(withLinks && selectsHyperlinks(*line)) && FEngine.searchesInOneCall(*line);
                };
                const int lineCount = job.SearchLines()->Count();
                for (int k = 0; k < lineCount;) {
                    if (FJob.stopRequested())
                        return;
                    TSearchLine* line = job.SearchLine(k);
                    if (inSeries(line)) {
                        QList<TSearchLine*> series{line};
                        for (int j = k + 1; j < lineCount && series.size() < search.seriesLength(); ++j) {
                            TSearchLine* next = job.SearchLine(j);
                            if (!inSeries(next))
                                break;
                            series.append(next);
                        }
                        k += static_cast<int>(FEngine.doReplaceSeries(search, series));
                        continue;
                    }
                    ++k;
                    if (!line)
                        continue;
                    FEngine.doReplace(search, *line);
                    if (withLinks && selectsHyperlinks(*line)) {
                        // A link's new text changes the story.
                        search.forget();
                        try {
                            searchRangeHyperlinks(range, *line);
                        } catch (const Exception& e) {
                            rethrowIfPosted(e);
                            rethrowIfDamaged(e);
                        }
                    }
                }
                range = range.getObject(QStringLiteral("NextStoryRange"));
            }
        } catch (Exception& e) {
            saved.drop();
            // What the StoryRanges get (or a call posted before it) raised,
            // or a Word that went meanwhile, ends the document as that get
            // made alone did.
            if (!storiesAnswered) {
                auto* posted = dynamic_cast<ole::EOleSysError*>(&e);
                if (posted && posted->postedMember().isEmpty())
                    posted = nullptr;
                if (posted || stories.dispatch()->isServerGone()) {
                    if (posted && posted->postedMember() == QLatin1String("StoryRanges"))
                        posted->setPostedMember(QString());
                    throw;
                }
            }
            // A story that cannot be read is the document's error; any other
            // error in a story leaves the rest of its type. The next type follows.
            rethrowIfDamaged(e);
            DefaultLogger()->logDebug(QStringLiteral("story type %d: %s"), {i, e.message()});
        }
    }
}

void TLookInPlaces::searchHeaders(const OleObject& document, TSearchLine& line)
{
    THeaderFooterStories stories(document);
    TKnownSaved saved;
    searchHeadersOrFooters(stories, {QStringLiteral("Headers")}, line, saved);
}

void TLookInPlaces::searchFooters(const OleObject& document, TSearchLine& line)
{
    THeaderFooterStories stories(document);
    TKnownSaved saved;
    searchHeadersOrFooters(stories, {QStringLiteral("Footers")}, line, saved);
}

void TLookInPlaces::searchHeadersAndFooters(THeaderFooterStories& stories, TSearchLine& line, TKnownSaved& saved)
{
    QStringList collections;
    if (holdsPlace(line.Ranges(), liHeaders))
        collections.append(QStringLiteral("Headers"));
    if (holdsPlace(line.Ranges(), liFooters))
        collections.append(QStringLiteral("Footers"));
    searchHeadersOrFooters(stories, collections, line, saved);
}

bool TLookInPlaces::searchHeadersAndFooters(THeaderFooterStories& stories, const QList<TSearchLine*>& lines,
                                            TKnownSaved& saved)
{
    const std::pair<QString, TLookInLocation> places[] = {{QStringLiteral("Headers"), liHeaders}, {QStringLiteral("Footers"), liFooters}};
    QList<TSearchLine*> selecting[2];
    for (int p = 0; p < 2; ++p)
        for (TSearchLine* line : lines)
            if (holdsPlace(line->Ranges(), places[p].second))
                selecting[p].append(line);
    if (!selecting[0].isEmpty() && !selecting[1].isEmpty())
        stories.walkHeadersThenFooters();
    for (int p = 0; p < 2; ++p)
        if (!selecting[p].isEmpty() && stories.walk(places[p].first).failure)
            return false;
    const TReplaceEngine::TCaptionBatch caption(FEngine);
    for (int p = 0; p < 2; ++p) {
        if (selecting[p].isEmpty())
            continue;
        for (const THeaderFooterStories::TPart& part : stories.walk(places[p].first).parts) {
            if (FJob.stopRequested())
                return true;
            searchHeaderOrFooterLines(part, selecting[p], saved);
        }
    }
    return true;
}

void TLookInPlaces::searchRangeHyperlinks(const OleObject& range, TSearchLine& line)
{
    const TSettingsBaseWithList& job = FJob.replaceSettings();
    const OleObject links = range.getObject(QStringLiteral("Hyperlinks"));
    const int count = links.get(QStringLiteral("Count")).toInt();
    for (int i = 1; i <= count && !FJob.stopRequested(); ++i) {
        try {
            const OleObject link = links.call(QStringLiteral("Item"), {std::int32_t(i)}).toObject();
            const QString oldLink = linkText(link);
            std::optional<QString> keptSubAddress;
            QString text = changeableLinkText(oldLink, keptSubAddress);
            // A marker line finishes what its line reported already.
            const bool reports = !line.isOverlapMarkerLine();
            if (FEngine.tryHyperlinkReplace(text, line)) {
                const LinkParts parts = keptSubAddress ? LinkParts{text, *keptSubAddress} : splitLink(text);
                if (!job.justfind) {
                    putLink(FJob, link, parts);
                    followTextToDisplay(link, oldLink, parts.address);
                    highlightLink(link, line);
                }
                if (job.LinkReport() && reports)
                    FEngine.reportLinkChange(oldLink, reportedAddress(FJob, link, parts));
            } else if (reports) {
                FEngine.reportLinkUnchanged(oldLink);
            }
            QString tip = link.get(QStringLiteral("ScreenTip")).toString();
            if (FEngine.tryReplace(tip, line) && !job.justfind)
                link.put(QStringLiteral("ScreenTip"), tip);
        } catch (const Exception& e) {
            rethrowIfDamaged(e);
            DefaultLogger()->logDebug(QStringLiteral("hyperlink %d: %s"), {i, e.message()});
        }
    }
}

QString TLookInPlaces::changeableLinkText(const QString& linkText, std::optional<QString>& keptSubAddress) const
{
    keptSubAddress.reset();
    const LinkParts parts = splitLink(linkText);
    if (parts.subAddress.isEmpty() || !FKeptBookmarks.contains(parts.subAddress.toUpper()))
        return linkText;
    keptSubAddress = parts.subAddress;
    return parts.address;
}

void TLookInPlaces::searchHyperlinks(const OleObject& document)
{
    TSettingsBaseWithList& job = FJob.replaceSettings();
    const OleObject links = document.getObject(QStringLiteral("Hyperlinks"));
    const int count = links.get(QStringLiteral("Count")).toInt();
    for (int i = 1; i <= count; ++i) {
        if (FJob.stopRequested())
            return;
        try {
            const OleObject link = links.call(QStringLiteral("Item"), {std::int32_t(i)}).toObject();
            const QString oldLink = linkText(link);
            std::optional<QString> keptSubAddress;
            QString text = changeableLinkText(oldLink, keptSubAddress);
            const QString oldTip = link.get(QStringLiteral("ScreenTip")).toString();
            QString tip = oldTip;
            bool changed = false;
            // The lines work one after the other on the same link text and tip.
            for (int k = 0; k < job.SearchLines()->Count(); ++k) {
                if (FJob.stopRequested())
                    return;
                TSearchLine* line = job.SearchLine(k);
                if (!line || !selectsHyperlinks(*line))
                    continue;
                if (FEngine.tryHyperlinkReplace(text, *line))
                    changed = true;
                if (FEngine.tryReplace(tip, *line))
                    changed = true;
            }
            if (!changed) {
                FEngine.reportLinkUnchanged(oldLink);
                continue;
            }
            const LinkParts parts = keptSubAddress ? LinkParts{text, *keptSubAddress} : splitLink(text);
            if (!job.justfind) {
                putLink(FJob, link, parts);
                followTextToDisplay(link, oldLink, keptSubAddress ? QString(text + QLatin1Char('#') + *keptSubAddress) : text);
                if (tip != oldTip)
                    link.put(QStringLiteral("ScreenTip"), tip);
                if (TSearchLine* last = job.SearchLine(job.SearchLines()->Count() - 1))
                    highlightLink(link, *last);
            }
            if (job.LinkReport())
                FEngine.reportLinkChange(oldLink, reportedAddress(FJob, link, parts));
        } catch (const Exception& e) {
            rethrowIfDamaged(e);
            DefaultLogger()->logDebug(QStringLiteral("hyperlink %d: %s"), {i, e.message()});
        }
    }
}

void TLookInPlaces::searchSubdocuments(const OleObject& document, TSearchLine& line, const QString& filename)
{
    const OleObject subdocuments = document.getObject(QStringLiteral("Subdocuments"));
    const int count = subdocuments.get(QStringLiteral("Count")).toInt();
    for (int i = 1; i <= count; ++i) {
        const OleObject subdocument = subdocuments.call(QStringLiteral("Item"), {std::int32_t(i)}).toObject();
        if (!subdocument.get(QStringLiteral("HasFile")).toBool())
            continue;
        QString name = subdocument.get(QStringLiteral("Name")).toString();
        // The name is never changed here: the user renames the file, so
        // in a replace job the match alone leaves the document unchanged
        // and uncounted; in a search-only job it is a find like any other.
        const bool matched =
            FJob.replaceSettings().justfind ? FEngine.tryReplace(name, line) : FEngine.tryReplaceUncounted(name, line);
        if (matched)
            FJob.reportErrorFile(TranslateFormat(5170, QStringLiteral("%s - Manually change subdocument name from %s to %s"),
                                                 {filename, subdocument.get(QStringLiteral("Name")).toString(),
                                                  FEngine.shownText(name)}));
    }
}

} // namespace scribane
