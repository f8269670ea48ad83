/*
 * Runs a job's search lines through Word's Find over every body story of a document. run walks
 * story types 1 to 5 and each story's NextStoryRange chain, and it runs each line Word can handle
 * on each story. runLine sets up Find on a copy of the story's range with the line's options and
 * formatting, then repeats Execute until nothing more is found. Each line's count is added to its
 * ChangesCount. checkTerminated is polled before every story type, line and Execute. flags and
 * hideNotResponding are touched before each Execute, so the stall watch sees progress.
 */
#include "engine/body_pass.h"

#include "engine/job_status_window.h"
#include "foundation/logging/logger.h"
#include "foundation/logging/logging.h"
#include "jobmodel/search_line.h"
#include "jobmodel/settings_with_list.h"
#include "officedialogs/office_dialog_arguments_ole.h"
#include "officedialogs/word_dialog_arguments.h"
#include "platform/rtl/exception.h"

namespace scribane {

using ole::OleObject;
using ole::OleVariant;

namespace {

// Story types searched as body: main text, footnotes, endnotes, comments,
// text frames.
constexpr int FirstBodyStory = 1;
constexpr int LastBodyStory = 5;

bool wordRunsLine(const TSearchLine& line)
{
    // Only lines up to styWordForms that have search text or formatting to find are run here.
    // Every other line is skipped by run.
    return line.SearchType() <= styWordForms && (!line.Search_Box().isEmpty() || line.HasFormatChanges());
}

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
        // Find gives null when the list has no set of this class, and then nothing is fetched for
        // that part.
        const TOfficeDialogArguments* arguments = list->Find(argumentClass);
        if (!arguments)
            continue;
        // A null part binds the set to the target itself rather than to one of its properties.
        const OleVariant object = part ? target.get(QString::fromLatin1(part)) : OleVariant(target);
        TOfficeDialogArguments_OLE::BindArgumentsToOLE(*arguments, object);
    }
}

} // namespace

void applyFormatting(const OleObject& find, TSearchLine& line)
{
    // Both Find and Replacement formatting are cleared first, so only this line's formatting is
    // searched for and applied.
    find.call(QStringLiteral("ClearFormatting"));
    find.getObject(QStringLiteral("Replacement")).call(QStringLiteral("ClearFormatting"));
    if (line.SearchOfficeDlgAttr()->HasChanges()) {
        try {
            bindList(find, line.SearchOfficeDlgAttr());
        } catch (const Exception& e) {
            // A set Word refuses is logged and dropped, and the search runs with whatever was
            // bound before the error.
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

int TBodyPass::runLine(const OleObject& story, TSearchLine& line) const
{
    // The search runs on a copy so that collapsing and moving its end never changes the story
    // range the caller walks.
    const OleObject range = story.getObject(QStringLiteral("Duplicate"));
    const OleObject find = range.getObject(QStringLiteral("Find"));
    applyFormatting(find, line);
    const QList<ole::NamedArgument> arguments = {
        {QStringLiteral("FindText"), line.Search_Box()},
        {QStringLiteral("MatchCase"), line.Match_Case()},
        {QStringLiteral("MatchWholeWord"), line.Whole_Word()},
        {QStringLiteral("MatchWildcards"), line.reg_exp()},
        {QStringLiteral("MatchSoundsLike"), line.sounds_like()},
        {QStringLiteral("MatchAllWordForms"), line.word_forms()},
        {QStringLiteral("Forward"), true},
        {QStringLiteral("Wrap"), std::int32_t(0)},
        {QStringLiteral("Format"), line.HasFormatChanges()},
        {QStringLiteral("ReplaceWith"), justFind ? QString() : line.replace_box_Substituted(fileName)},
        {QStringLiteral("Replace"), std::int32_t(justFind ? 0 : 1)},
    };
    int count = 0;
    int lastStart = -1;
    int lastStoryEnd = -1;
    for (;;) {
        // Termination is checked before each Execute, so a stop request ends the line between
        // hits.
        if (checkTerminated && checkTerminated())
            break;
        if (flags) {
            if (flags->messageShown && hideNotResponding)
                hideNotResponding();
            // The scan count goes up before each Word search, including the final one that finds
            // nothing.
            ++flags->scans;
        }
        if (!find.call(QStringLiteral("Execute"), {}, arguments).toBool())
            break;
        ++count;
        // On from the end of the hit (or of the new text), to the story's end.
        range.call(QStringLiteral("Collapse"), {}, {{QStringLiteral("Direction"), std::int32_t(0)}});
        const int start = range.get(QStringLiteral("Start")).toInt();
        // The story's end is read again each time because a replacement can lengthen or shorten
        // the story.
        const int storyEnd = story.get(QStringLiteral("End")).toInt();
        range.put(QStringLiteral("End"), storyEnd);
        // An empty hit that changed nothing would be found again forever.
        if (start <= lastStart && storyEnd == lastStoryEnd)
            break;
        lastStart = start;
        lastStoryEnd = storyEnd;
    }
    return count;
}

int TBodyPass::run(const OleObject& document, TSettingsBaseWithList& settings) const
{
    int total = 0;
    const OleObject stories = document.getObject(QStringLiteral("StoryRanges"));
    for (int type = FirstBodyStory; type <= LastBodyStory; ++type) {
        if (checkTerminated && checkTerminated())
            break;
        OleObject story;
        try {
            // Item raises for a story type the document lacks, and that type is skipped.
            story = stories.call(QStringLiteral("Item"), {std::int32_t(type)}).toObject();
        } catch (const Exception&) {
            continue; // the document has no story of this type
        }
        // An error in one story type skips the rest of that type.
        try {
            // getObject on NextStoryRange yields an object that tests false after the last story
            // of the type, which ends the chain.
            for (; story; story = story.getObject(QStringLiteral("NextStoryRange"))) {
                // Count is read again on every pass of the loop.
                for (int i = 0; i < settings.SearchLines()->Count(); ++i) {
                    if (checkTerminated && checkTerminated())
                        return total;
                    TSearchLine* line = settings.SearchLine(i);
                    if (!line || !wordRunsLine(*line))
                        continue;
                    const int changes = runLine(story, *line);
                    // Counts add up across stories, so a line's ChangesCount ends as its total
                    // over the whole document.
                    line->SetChangesCount(line->ChangesCount() + changes);
                    total += changes;
                }
            }
        } catch (const Exception& e) {
            DefaultLogger()->logDebug(QStringLiteral("story type %d: %s"), {type, e.message()});
        }
    }
    return total;
}

} // namespace scribane
