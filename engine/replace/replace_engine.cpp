// The replace engine on texts Word does not search (addresses, names,
// properties, code) and the change count both kinds of place share.

#include "engine/replace/replace_engine.h"

#include "engine/job/job_status_window.h"
#include "engine/job/replace_job.h"
#include "foundation/text/format.h"
#include "foundation/text/string_loader.h"
#include "jobmodel/full_line_check.h"
#include "jobmodel/search_line.h"
#include "jobmodel/settings_with_list.h"

#include <utility>

namespace scribane {

const QString TReplaceEngine::ContinuationMarker = QStringLiteral("##!##");

void TReplaceEngine::noteSearch()
{
    TJobStatusFlags& flags = FJob.statusFlags();
    if (flags.messageShown)
        FJob.hideNotResponding();
    ++flags.scans;
}

bool TReplaceEngine::tryReplace(QString& value, TSearchLine& line)
{
    bool matched = false;
    return replaceString(value, line, matched);
}

bool TReplaceEngine::tryReplaceUncounted(QString& value, TSearchLine& line)
{
    bool matched = false;
    return replaceString(value, line, matched, false);
}

bool TReplaceEngine::replaceString(QString& value, TSearchLine& line, bool& matched, bool count)
{
    noteSearch();
    matched = false;
    const int last = line.LastResponse();
    if (last == raCancel || last == raSkipFile || last == raAlwaysSkip)
        return false;

    const QString old = value;
    const QString replacement = line.replace_box_Substituted(FJob.currentFilename());
    // What the user sees of the change: with the line's own replacement where
    // the overlap pass has it write a marker.
    QString shown;
    if (line.isPerlSearch() || line.isGlyphSearch()) {
        // Compiled when the job was checked; a line made afterwards is
        // compiled here (a bad pattern raises to the place).
        if (!line.Regex)
            line.getRegex(line.patternText());
        platform::TDIPerlRegEx2_16& regex = *line.Regex;
        regex.setSubject(old);
        regex.setFormatPattern(QString());
        if (regex.replaceAll() == old)
            return false;
        // A backslash of the replacement stands for itself.
        const auto replaced = [&regex, &old](const QString& with) {
            regex.setSubject(old);
            regex.setFormatPattern(QString(with).replace(u'\\', QStringLiteral("\\\\")));
            return regex.replaceAll();
        };
        value = replaced(replacement);
        shown = line.writesOverlapMarker() ? replaced(line.userReplacement(FJob.currentFilename())) : value;
    } else {
        // A long line keeps its whole find text here: a text in a string is
        // searched as it stands, at any length.
        QString fieldName;
        const TFullLineCheck* check = line.fullLineCheck();
        const QString search = check ? check->findText() : line.search_box_without_field_prefix(fieldName);
        const Qt::CaseSensitivity sensitivity = line.Match_Case() ? Qt::CaseSensitive : Qt::CaseInsensitive;
        if (search.isEmpty() || !old.contains(search, sensitivity))
            return false;
        value = QString(old).replace(search, replacement, sensitivity);
        shown = line.writesOverlapMarker()
                    ? QString(old).replace(search, line.userReplacement(FJob.currentFilename()), sensitivity)
                    : value;
    }
    matched = true;

    if (line.Prompt() && line.SkipIfIdentical() && shown == old)
        return false;
    bool edited = false;
    if (line.Prompt() && last != raReplaceInFile && last != raReplaceAll) {
        TReplaceQuestion question;
        question.found = old;
        question.extra = searchInformation(line.Search_Box(), line.userReplaceBox());
        question.fileName = FJob.currentFilename();
        question.lastResponse = last;
        question.fromRange = false;
        QString offered = shown;
        const int answer = FJob.askReplace(question, offered);
        line.SetLastResponse(answer);
        if (replacesOccurrence(answer)) {
            // Accepted as shown, the marker goes in (a later line must not
            // find the replacement); an edit goes in as the user wrote it.
            if (offered != shown) {
                value = offered;
                edited = true;
            }
        } else {
            if (answer == raCancel)
                FJob.statusFlags().terminated = true;
            value = old;
            return false;
        }
    }
    // A replacement that leaves the text as it was changes nothing, also
    // where a marker stands for it.
    if ((edited ? value : shown) == old) {
        value = old;
        return false;
    }
    if (count)
        changeMade(line);
    return true;
}

bool TReplaceEngine::tryHyperlinkReplace(QString& hyperlink, TSearchLine& line)
{
    bool matched = false;
    if (replaceString(hyperlink, line, matched))
        return true;
    // The line matched and the user left the address: no second question.
    if (matched)
        return false;
    const QString space = QStringLiteral(" ");
    const QString escaped = QStringLiteral("%20");
    if (hyperlink.contains(space)) {
        QString written = QString(hyperlink).replace(space, escaped);
        if (!replaceString(written, line, matched))
            return false;
        hyperlink = written.replace(escaped, space);
        return true;
    }
    if (hyperlink.contains(escaped)) {
        QString written = QString(hyperlink).replace(escaped, space);
        if (!replaceString(written, line, matched))
            return false;
        hyperlink = written.replace(space, escaped);
        return true;
    }
    return false;
}

bool TReplaceEngine::madeChange(QString& value, TSearchLine& line)
{
    const QString old = value;
    // A marker line finishes what its line reported already.
    const bool reports = !line.isOverlapMarkerLine();
    if (!tryReplace(value, line)) {
        if (reports)
            reportLinkUnchanged(old);
        return false;
    }
    if (reports)
        reportLinkChange(old, value);
    if (FJob.replaceSettings().justfind) {
        // Found, not changed: the place keeps its text.
        value = old;
        return false;
    }
    return true;
}

void TReplaceEngine::reportLinkChange(const QString& old, const QString& now)
{
    if (FJob.replaceSettings().LinkReport())
        FJob.reportLink(shownText(old) + QStringLiteral(" => ") + shownText(now));
}

void TReplaceEngine::reportLinkUnchanged(const QString& old)
{
    if (FJob.replaceSettings().LinkReport() && !old.isEmpty())
        FJob.reportLink(shownText(old) + QStringLiteral(" (no change)"));
}

QString TReplaceEngine::shownText(QString text)
{
    const TSettingsBaseWithList& job = FJob.replaceSettings();
    if (!job.PreventOverlap())
        return text;
    for (int i = 0; i < job.SearchLines()->Count(); ++i)
        if (const TSearchLine* line = job.SearchLine(i); line && line->writesOverlapMarker())
            text.replace(line->Replace_Box(), line->userReplacement(FJob.currentFilename()));
    return text;
}

void TReplaceEngine::changeMade(TSearchLine& line)
{
    line.SetChangesCount(line.ChangesCount() + 1);
    // The line that placed the marker counted this change already.
    if (line.isOverlapMarkerLine())
        return;
    const int global = FJob.countChange();
    showChangesMade(FJob.replaceSettings().justfind
                        ? TranslateFormat(10010, QStringLiteral("At least %d occurrence(s) found"), {global})
                        : TranslateFormat(10020, QStringLiteral("At least %d change(s) made"), {global}));
}

namespace {

// How often a caption batch shows the count.
constexpr qint64 CaptionIntervalMs = 100;

} // namespace

void TReplaceEngine::showChangesMade(const QString& text)
{
    if (FBatchingCaption && FCaptionShown.isValid() && FCaptionShown.elapsed() < CaptionIntervalMs) {
        FHeldCaption = text;
        return;
    }
    FHeldCaption.clear();
    FCaptionShown.start();
    FJob.showChangesMade(text);
}

TReplaceEngine::TCaptionBatch::TCaptionBatch(TReplaceEngine& engine) : FEngine(engine)
{
    FEngine.FBatchingCaption = true;
}

TReplaceEngine::TCaptionBatch::~TCaptionBatch()
{
    FEngine.FBatchingCaption = false;
    if (FEngine.FHeldCaption.isEmpty())
        return;
    const QString held = std::exchange(FEngine.FHeldCaption, QString());
    try {
        FEngine.FJob.showChangesMade(held);
    } catch (...) {
        // Only a caption: a window that cannot show it misses nothing else.
    }
}

} // namespace scribane
