// The places made of Word text and links: the body stories, the headers and
// footers of every section, the hyperlinks and the subdocuments' file names.

#include "engine/look_in_places.h"

#include "engine/replace_engine.h"
#include "engine/replace_job.h"
#include "foundation/logging/logger.h"
#include "foundation/logging/logging.h"
#include "jobmodel/search_line.h"
#include "jobmodel/settings_with_list.h"
#include "platform/rtl/exception.h"

namespace scribane {

using ole::OleObject;

namespace {

// Story types 6 to 17 (headers, footers, note separators) are no body.
constexpr int FirstNonBodyStory = 6;
constexpr int LastStoryType = 17;

} // namespace

void TLookInPlaces::searchBody(const OleObject& document)
{
    TSettingsBaseWithList& job = FJob.replaceSettings();
    const OleObject stories = document.getObject(QStringLiteral("StoryRanges"));
    for (int type = 1; type <= LastStoryType && !FJob.stopRequested(); ++type) {
        if (type >= FirstNonBodyStory)
            break;
        try {
            OleObject range = stories.call(QStringLiteral("Item"), {std::int32_t(type)}).toObject();
            for (; range; range = range.getObject(QStringLiteral("NextStoryRange"))) {
                for (int i = 0; i < job.SearchLines()->Count(); ++i) {
                    if (FJob.stopRequested())
                        return;
                    if (TSearchLine* line = job.SearchLine(i))
                        FEngine.doReplace(range, *line);
                }
            }
        } catch (const Exception&) {
            // A story type the document lacks raises; the next type follows.
        }
    }
}

void TLookInPlaces::searchHeaders(const OleObject& document, TSearchLine& line)
{
    Q_UNUSED(document);
    Q_UNUSED(line);
}

void TLookInPlaces::searchFooters(const OleObject& document, TSearchLine& line)
{
    Q_UNUSED(document);
    Q_UNUSED(line);
}

void TLookInPlaces::searchRangeHyperlinks(const OleObject& range, TSearchLine& line)
{
    Q_UNUSED(range);
    Q_UNUSED(line);
}

void TLookInPlaces::searchHyperlinks(const OleObject& document)
{
    Q_UNUSED(document);
}

void TLookInPlaces::searchSubdocuments(const OleObject& document, TSearchLine& line, const QString& filename)
{
    Q_UNUSED(document);
    Q_UNUSED(line);
    Q_UNUSED(filename);
}

} // namespace scribane
