/*
 * Runs one search line either through Word's Find object on a story range or as a plain text
 * replace on a string, and counts each change it makes. On the Word path, doReplace counts the
 * search, then doReplacePart clears the old formatting, binds the line's search and replace
 * formatting, and calls Find.Execute with the line's options. It then judges whether anything
 * changed from three signs. On the string path, tryReplace does a QString replace that honours the
 * line's match-case setting. Both paths return early for a line whose last response was cancel,
 * skip file or always skip, and both end in changeMade.
 */
#include "engine/replace_engine.h"

#include "engine/job_status_window.h"
#include "engine/replace_job.h"
#include "foundation/logging/logger.h"
#include "foundation/logging/logging.h"
#include "foundation/text/format.h"
#include "foundation/text/string_loader.h"
#include "jobmodel/search_line.h"
#include "jobmodel/settings_with_list.h"
#include "officedialogs/office_dialog_arguments_ole.h"
#include "officedialogs/word_dialog_arguments.h"
#include "platform/rtl/exception.h"

#include <array>

namespace scribane {

using ole::OleObject;
using ole::OleVariant;

const QString TReplaceEngine::ContinuationMarker = QStringLiteral("##!##");

namespace {

// Word's Find.Execute replace modes.
constexpr int wdReplaceNone = 0;
// Replace modes one and two make Word change the first match only, or every match; mode zero only
// finds.
constexpr int wdReplaceOne = 1;
constexpr int wdReplaceAll = 2;

// For each formatting set present in the list, binds it onto the matching part of the Find object:
// Font, ParagraphFormat or Frame. A null part name binds the set onto the target itself.
void bindList(const OleObject& target, officedialogs::TOfficeDialogArgumentsList* list)
{
    using namespace officedialogs;
    // Each part is fetched only for a set that goes onto it: a Word may lack
    // a part (frames) that the line does not use.
    const std::pair<TOfficeDialogArgumentsClass, const char*> order[] = {
        {&TWordFormatFontArgs::staticMetaObject, "Font"},    {&TWordFormatParagraphArgs::staticMetaObject, "ParagraphFormat"},
        {&TWordFormatLanguageArgs::staticMetaObject, nullptr}, {&TWordFormatFrameArgs::staticMetaObject, "Frame"},
        {&TWordStyleArgs::staticMetaObject, nullptr},
    };
    for (const auto& [argumentClass, part] : order) {
        const TOfficeDialogArguments* arguments = list->Find(argumentClass);
        if (!arguments)
            continue;
        // A part is fetched only when the list holds a set for it, so a missing part fails only
        // for the line that uses it.
        const OleVariant object = part ? target.get(QString::fromLatin1(part)) : OleVariant(target);
        TOfficeDialogArguments_OLE::BindArgumentsToOLE(*arguments, object);
    }
}

} // namespace

// Called before every search, including one that is then skipped, so the scan count always grows.
// It also hides the not-responding message if it is shown.
void TReplaceEngine::noteSearch()
{
    TJobStatusFlags& flags = FJob.statusFlags();
    if (flags.messageShown)
        FJob.hideNotResponding();
    ++flags.scans;
}

// --- Word ranges -------------------------------------------------------------

void TReplaceEngine::doReplace(const OleObject& range, TSearchLine& line)
{
    noteSearch();
    doReplacePart(range, line, true);
}

void TReplaceEngine::reduce(QString& remainder, TSearchLine& line)
{
    Q_UNUSED(remainder);
    Q_UNUSED(line);
}

void TReplaceEngine::applyFormatting(const OleObject& find, TSearchLine& line)
{
    // Formatting errors are only logged: the search still runs, just without the formatting that
    // failed to bind.
    find.call(QStringLiteral("ClearFormatting"));
    if (line.SearchOfficeDlgAttr()->HasChanges()) {
        try {
            bindList(find, line.SearchOfficeDlgAttr());
        } catch (const Exception& e) {
            DefaultLogger()->logDebug(QStringLiteral("ApplyFormating \"Search\" Exception: ") + e.message());
        }
    }
    if (line.ReplaceOfficeDlgAttr()->HasChanges()) {
        try {
            bindList(find.getObject(QStringLiteral("Replacement")), line.ReplaceOfficeDlgAttr());
        } catch (const Exception& e) {
            DefaultLogger()->logDebug(QStringLiteral("ApplyFormating \"Replace\" Exception: ") + e.message());
        }
    }
}

void TReplaceEngine::doReplacePart(const OleObject& storyRange, TSearchLine& line, bool recordChanges)
{
    // Returns before touching Word, so a cancelled or skipped file sends no more searches.
    const int last = line.LastResponse();
    if (last == raCancel || last == raSkipFile || last == raAlwaysSkip)
        return;
    const bool justFind = FJob.replaceSettings().justfind;
    // For example, find-only gives mode 0 whatever FirstOnly says; otherwise FirstOnly true gives
    // 1 and false gives 2.
    const int mode = justFind ? wdReplaceNone : line.FirstOnly() ? wdReplaceOne : wdReplaceAll;
    const OleObject document = FJob.activeDocument();
    // Read before Execute: a change of the document's Saved flag counts as a change even when
    // Execute returns false.
    const bool saved = document.get(QStringLiteral("Saved")).toBool();
    const OleObject find = storyRange.getObject(QStringLiteral("Find"));
    find.call(QStringLiteral("ClearFormatting"));
    find.getObject(QStringLiteral("Replacement")).call(QStringLiteral("ClearFormatting"));
    find.put(QStringLiteral("Format"), false);

    applyFormatting(find, line);
    const QList<ole::NamedArgument> arguments = {
        {QStringLiteral("FindText"), line.Search_Box()},
        {QStringLiteral("MatchCase"), line.Match_Case()},
        {QStringLiteral("MatchWholeWord"), line.Whole_Word()},
        {QStringLiteral("MatchWildcards"), line.reg_exp()},
        {QStringLiteral("MatchSoundsLike"), line.sounds_like()},
        {QStringLiteral("MatchAllWordForms"), line.word_forms()},
        {QStringLiteral("Forward"), true},
        {QStringLiteral("Wrap"), std::int32_t(1)},
        {QStringLiteral("Format"), line.HasFormatChanges()},
        {QStringLiteral("ReplaceWith"), line.replace_box_Substituted(FJob.currentFilename())},
        {QStringLiteral("Replace"), std::int32_t(mode)},
    };
    // Stays false when Execute throws; the error is reported and the change check below still
    // runs.
    bool result = false;
    try {
        result = find.call(QStringLiteral("Execute"), {}, arguments).toBool();
    } catch (const Exception& e) {
        FJob.reportError(QStringLiteral("  Error:") + e.message() + QStringLiteral("  For Search:") + line.Search_Box() +
                         QStringLiteral("  Replace with:") + line.Replace_Box());
    }
    // A find in find-only mode sets Found without changing Saved, so it is still counted.
    const bool changed =
        result || find.get(QStringLiteral("Found")).toBool() || document.get(QStringLiteral("Saved")).toBool() != saved;
    if (changed && recordChanges)
        changeMade(line);
}

int TReplaceEngine::nearestColorIndex(int rgb)
{
    Q_UNUSED(rgb);
    return 1;
}

// --- strings -----------------------------------------------------------------

bool TReplaceEngine::tryReplace(QString& value, TSearchLine& line)
{
    // The search is counted before the skip checks.
    noteSearch();
    const int last = line.LastResponse();
    if (last == raCancel || last == raSkipFile || last == raAlwaysSkip)
        return false;
    // Perl and glyph searches are never tried on plain strings.
    if (line.isPerlSearch() || line.isGlyphSearch())
        return false;
    QString fieldName;
    // A field prefix, if present, is stripped from the search text and written into fieldName.
    const QString search = line.search_box_without_field_prefix(fieldName);
    if (search.isEmpty())
        return false;
    const Qt::CaseSensitivity sensitivity = line.Match_Case() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const QString old = value;
    if (!old.contains(search, sensitivity))
        return false;
    // Replaces every occurrence. For example, "Cat cat" with a case-insensitive search for "cat"
    // and "dog" as the replacement gives "dog dog".
    value.replace(search, line.replace_box_Substituted(FJob.currentFilename()), sensitivity);
    // A replacement equal to what it matched, such as "ABC" for a case-insensitive "abc" on "ABC",
    // is not counted as a change.
    if (value == old)
        return false;
    changeMade(line);
    return true;
}

bool TReplaceEngine::tryHyperlinkReplace(QString& hyperlink, TSearchLine& line)
{
    return tryReplace(hyperlink, line);
}

bool TReplaceEngine::madeChange(QString& value, TSearchLine& line)
{
    // Returns false in find-only mode even when tryReplace matched and counted the line.
    return tryReplace(value, line) && !FJob.replaceSettings().justfind;
}

void TReplaceEngine::changeMade(TSearchLine& line)
{
    // The line's own count is raised first, then the job's total, which the status text shows as a
    // lower bound.
    line.SetChangesCount(line.ChangesCount() + 1);
    const int global = FJob.countChange();
    FJob.showChangesMade(FJob.replaceSettings().justfind
                             ? TranslateFormat(10010, QStringLiteral("At least %d occurrence(s) found"), {global})
                             : TranslateFormat(10020, QStringLiteral("At least %d change(s) made"), {global}));
}

} // namespace scribane
