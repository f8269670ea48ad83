// Shapes and their groups, inline shapes, and the source names of linked
// pictures and objects.
//
// Word raises where a shape lacks a member (no text frame, no table, a
// ShapeRange that cannot search); each search below ignores those errors at
// the step that may meet them and goes on as its comments say. An error
// outside those steps ends the search of that collection only.

#include "engine/look_in/look_in_places.h"

#include "engine/look_in/body_text_boxes.h"
#include "engine/replace/replace_engine.h"
#include "engine/job/replace_job.h"
#include "engine/look_in/word_calls.h"
#include "jobmodel/search_line.h"
#include "jobmodel/search_type.h"
#include "jobmodel/settings_with_list.h"
#include "platform/rtl/exception.h"

namespace scribane {

using ole::OleAnswer;
using ole::OleObject;
using ole::OleVariant;

namespace {

// Word's shape types that hold other shapes: a group and a table.
constexpr int GroupShape = 6;
constexpr int TableShape = 19;
// Word's story type of text boxes (and other text frames).
constexpr int TextFrameStory = 5;

// Whether the body pass has already searched this text of a shape of the
// main document, so that the shapes passes leave it alone: the body pass
// runs when the job's set holds liBody, applies every line of the job (and
// the hyperlink search of each line that asks for it) to every text-frame
// story of the main document, and a text box's text frame is such a story.
// Searching it again would count every find twice and replace again in a
// replacement that holds its own search text. Only the document's own
// shapes come here: header and footer boxes are no body stories.
bool textSearchedByBodyPass(IReplaceJob& job, const OleObject& textRange)
{
    if (!bodyPassSearchesTextBoxes(job.replaceSettings()))
        return false;
    try {
        return textRange.get(QStringLiteral("StoryType")).toInt() == TextFrameStory;
    } catch (const Exception& e) {
        rethrowIfDamaged(e);
        return false;
    }
}

// The link format of a shape; Nothing when the shape is not linked (Word
// gives Nothing, Null or Empty).
OleObject linkFormatOf(const OleObject& shape)
{
    const OleVariant value = shape.get(QStringLiteral("LinkFormat"));
    if (value.vt() != ole::VT_DISPATCH)
        return OleObject();
    return value.toObject();
}

// A shape's text; Nothing for a shape that holds none (a picture, a line):
// most documents have some, so Word's refusal is an answer, not an error.
OleObject textRangeOf(const OleObject& shape)
{
    const OleAnswer frame = shape.tryGet(QStringLiteral("TextFrame"));
    raiseIfDamaged(frame);
    if (frame.failed())
        return OleObject();
    const OleAnswer range = frame.value.toObject().tryGet(QStringLiteral("TextRange"));
    raiseIfDamaged(range);
    return range.failed() ? OleObject() : range.value.toObject();
}

// Word's shape types that hold other shapes.
bool CanContainObjects(int shapeType)
{
    return shapeType == GroupShape || shapeType == TableShape;
}

// The parts of the places the shapes searches share: the job, the engine
// and the hyperlink search of a range.
struct ShapeSearch {
    IReplaceJob& job;
    TReplaceEngine& engine;
    TLookInPlaces& places;

    // Every line of the job, in list order, that looks in `place`.
    template <typename Action>
    bool eachLineOf(TLookInLocation place, Action action)
    {
        TSettingsBaseWithList& settings = job.replaceSettings();
        for (int i = 0; i < settings.SearchLines()->Count(); ++i) {
            TSearchLine* line = settings.SearchLine(i);
            if (!line || !holdsPlace(line->Ranges(), place))
                continue;
            if (job.stopRequested())
                return false;
            action(*line);
        }
        return true;
    }

    // The hyperlinks of a shape's text (when the line asks for them), then
    // the text itself.
    void searchText(const OleObject& range, TSearchLine& line)
    {
        if (holdsPlace(line.Ranges(), liHyperlinkAddresses)) {
            try {
                places.searchRangeHyperlinks(range, line);
            } catch (const Exception& e) {
                rethrowIfDamaged(e);
            }
        }
        engine.doReplace(range, line);
    }

    // The shapes of one collection with every line that selects shapes;
    // false when the job was stopped (the enclosing groups end too).
    bool searchShapes(const OleObject& shapes)
    {
        try {
            for (int i = 1; i <= countOf(shapes); ++i) {
                const OleObject shape = itemOf(shapes, i);
                if (CanContainObjects(shape.get(QStringLiteral("Type")).toInt())) {
                    // A group's items first. Word refusing the items of a
                    // table ends this collection.
                    if (!searchShapes(shape.getObject(QStringLiteral("GroupItems"))))
                        return false;
                }
                // The shape's text; a shape without a text frame goes on with
                // its shape range.
                try {
                    const OleObject range = textRangeOf(shape);
                    if (range && !textSearchedByBodyPass(job, range) &&
                        !eachLineOf(liShapes, [&](TSearchLine& line) { searchText(range, line); }))
                        return false;
                } catch (const Exception& e) {
                    rethrowIfDamaged(e);
                }
                // The shape range; an error goes on with the next shape.
                try {
                    const OleObject range = shape.getObject(QStringLiteral("ShapeRange"));
                    if (!eachLineOf(liShapes, [&](TSearchLine& line) { engine.doReplace(range, line); }))
                        return false;
                } catch (const Exception& e) {
                    rethrowIfDamaged(e);
                }
            }
        } catch (const Exception& e) {
            rethrowIfDamaged(e);
            // The rest of this collection is not searched; an enclosing group
            // goes on with its next shape.
        }
        return !job.stopRequested();
    }

    // A linked shape's source with one line: written back when changed in
    // a replace job (madeChange adds the link report's row).
    void searchShapeLink(const OleObject& shape, TSearchLine& line)
    {
        try {
            const OleObject link = linkFormatOf(shape);
            if (!link)
                return;
            QString source = link.get(QStringLiteral("SourceFullName")).toString();
            if (engine.madeChange(source, line) && !job.replaceSettings().justfind)
                link.put(QStringLiteral("SourceFullName"), source);
        } catch (const Exception& e) {
            rethrowIfDamaged(e);
        }
    }

    // The text of each cell of a table shape with one line, written back
    // whether or not it changed (a search-only job writes the text as it
    // was); an error in one cell goes on with the next.
    void handleTable(const OleObject& table, TSearchLine& line)
    {
        const int rows = countOf(table.getObject(QStringLiteral("Rows")));
        for (int i = 1; i <= rows; ++i)
            for (int k = 1; k <= countOf(table.getObject(QStringLiteral("Columns"))); ++k) {
                try {
                    const QList<OleVariant> cell = {std::int32_t(i), std::int32_t(k)};
                    QString text = textRangeOf(table.call(QStringLiteral("Cell"), cell).toObject().getObject(QStringLiteral("Shape")))
                                       .get(QStringLiteral("Text"))
                                       .toString();
                    const QString old = text;
                    engine.tryReplace(text, line);
                    if (job.replaceSettings().justfind)
                        text = old;
                    textRangeOf(table.call(QStringLiteral("Cell"), cell).toObject().getObject(QStringLiteral("Shape")))
                        .put(QStringLiteral("Text"), text);
                } catch (const Exception& e) {
                    rethrowIfDamaged(e);
                }
            }
    }
};

} // namespace

void TLookInPlaces::searchShapes(const OleObject& shapes)
{
    ShapeSearch{FJob, FEngine, *this}.searchShapes(shapes);
}

void TLookInPlaces::searchInlineShapes(const OleObject& document)
{
    ShapeSearch search{FJob, FEngine, *this};
    try {
        const OleObject shapes = document.getObject(QStringLiteral("InlineShapes"));
        for (int i = 1; i <= countOf(shapes) && !FJob.stopRequested(); ++i) {
            // Most inline shapes (pictures, objects) have no text frame; they
            // are passed over and the next inline shape follows.
            const OleObject shape = itemOf(shapes, i);
            OleObject range;
            try {
                range = textRangeOf(shape);
            } catch (const Exception& e) {
                rethrowIfDamaged(e);
                continue;
            }
            if (!range || textSearchedByBodyPass(FJob, range))
                continue;
            if (!search.eachLineOf(liInlineShapes, [&](TSearchLine& line) { search.searchText(range, line); }))
                return;
        }
    } catch (const Exception& e) {
        rethrowIfDamaged(e);
    }
}

void TLookInPlaces::searchLinks(const OleObject& shapes)
{
    TSettingsBaseWithList& settings = FJob.replaceSettings();
    try {
        for (int i = 1; i <= countOf(shapes) && !FJob.stopRequested(); ++i) {
            try {
                const OleObject link = linkFormatOf(itemOf(shapes, i));
                if (!link)
                    continue;
                const QString oldSource = link.get(QStringLiteral("SourceFullName")).toString();
                QString source = oldSource;
                // A Cancel in the prompt stops the lines still to ask.
                for (int k = 0; k < settings.SearchLines()->Count() && !FJob.stopRequested(); ++k)
                    if (TSearchLine* line = settings.SearchLine(k); line && holdsPlace(line->Ranges(), liLinks))
                        FEngine.tryReplace(source, *line);
                if (FJob.stopRequested())
                    return;
                if (source != oldSource) {
                    if (!settings.justfind)
                        link.put(QStringLiteral("SourceFullName"), source);
                    FEngine.reportLinkChange(oldSource, source);
                } else {
                    FEngine.reportLinkUnchanged(oldSource);
                }
            } catch (const Exception& e) {
                rethrowIfDamaged(e);
                // This shape is passed over; the next one follows.
            }
        }
    } catch (const Exception& e) {
        rethrowIfDamaged(e);
    }
}

void TLookInPlaces::searchShapeText(const OleObject& shape, TSearchLine& line)
{
    if (holdsPlace(line.Ranges(), liHyperlinkAddresses))
        ignoringErrors([&] {
            if (const OleObject text = textRangeOf(shape))
                searchRangeHyperlinks(text, line);
        });
    ignoringErrors([&] {
        if (const OleObject text = textRangeOf(shape))
            FEngine.doReplace(text, line);
    });
}

void TLookInPlaces::searchRangeShapes(const OleObject& shapes, TSearchLine& line)
{
    ShapeSearch search{FJob, FEngine, *this};
    try {
        for (int i = 1; i <= countOf(shapes) && !FJob.stopRequested(); ++i) {
            const OleObject shape = itemOf(shapes, i);
            const int type = shape.get(QStringLiteral("Type")).toInt();
            if (type == GroupShape)
                searchRangeShapes(shape.getObject(QStringLiteral("GroupItems")), line);
            else if (type == TableShape)
                search.handleTable(shape.getObject(QStringLiteral("Table")), line);
            searchShapeText(shape, line);
            ignoringErrors([&] { FEngine.doReplace(shape.getObject(QStringLiteral("ShapeRange")), line); });
            if (holdsPlace(line.Ranges(), liLinks))
                search.searchShapeLink(shape, line);
        }
    } catch (const Exception& e) {
        rethrowIfDamaged(e);
    }
}

void TLookInPlaces::searchRangeInlineShapes(const OleObject& headerOrFooter, TSearchLine& line)
{
    ShapeSearch search{FJob, FEngine, *this};
    try {
        const OleObject shapes = headerOrFooter.getObject(QStringLiteral("InlineShapes"));
        for (int i = 1; i <= countOf(shapes) && !FJob.stopRequested(); ++i) {
            const OleObject shape = itemOf(shapes, i);
            searchShapeText(shape, line);
            if (holdsPlace(line.Ranges(), liLinks))
                search.searchShapeLink(shape, line);
        }
    } catch (const Exception& e) {
        rethrowIfDamaged(e);
    }
}

} // namespace scribane
