// Field codes: shown (and the locked fields unlocked) while a line searches
// inside them; and the update of every field after the places.

#include "engine/look_in/look_in_places.h"

#include "engine/job/replace_job.h"
#include "engine/look_in/word_calls.h"
#include "platform/rtl/exception.h"

#include <utility>

namespace scribane {

using ole::OleObject;
using ole::OleVariant;

namespace {

// Story types 1 (main text) to 17 (the last note separator).

// The object a Word value holds; Nothing for an empty, Null or cleared value.
OleObject objectOrNothing(const OleVariant& value)
{
    if (value.isEmpty() || value.isNull())
        return OleObject();
    return value.toObject();
}

// Unlocks every locked field of the document's Fields and adds it to
// `unlocked`. An error ends the walk; the fields unlocked so far stay listed.
void unlockLockedFields(const OleObject& document, QList<OleObject>& unlocked)
{
    try {
        const OleObject fields = document.getObject(QStringLiteral("Fields"));
        const int count = fields.get(QStringLiteral("Count")).toInt();
        for (int i = 1; i <= count; ++i) {
            const OleObject field = fields.call(QStringLiteral("Item"), {std::int32_t(i)}).toObject();
            if (field.get(QStringLiteral("Locked")).toBool()) {
                field.put(QStringLiteral("Locked"), false);
                unlocked.append(field);
            }
        }
    } catch (const Exception& e) {
        rethrowIfDamaged(e);
    }
}

// Locks every listed field again, first to last; the list keeps only the
// fields that could not be locked (one a line removed), and each of the
// others is locked whatever came before it.
void relockFields(QList<OleObject>& unlocked)
{
    QList<OleObject> failed;
    for (const OleObject& field : std::as_const(unlocked)) {
        try {
            field.put(QStringLiteral("Locked"), true);
        } catch (const Exception& e) {
            rethrowIfDamaged(e);
            failed.append(field);
        }
    }
    unlocked = failed;
}

// Updates each item of a collection of fields or tables of contents, the
// last first.
void updateFields(const OleObject& collection)
{
    const int count = collection.get(QStringLiteral("Count")).toInt();
    for (int i = count; i >= 1; --i)
        collection.call(QStringLiteral("Item"), {std::int32_t(i)}).toObject().call(QStringLiteral("Update"));
}

// The fields of every story of every type, each story of a type in turn.
void updateStoryFields(const OleObject& document)
{
    const OleObject stories = document.getObject(QStringLiteral("StoryRanges"));
    for (int type = 1; type <= LastStoryType; ++type) {
        ignoringErrors([&] {
            // A type the document lacks raises.
            OleObject range = objectOrNothing(stories.get(QStringLiteral("Item"), {std::int32_t(type)}));
            while (range) {
                updateFields(range.getObject(QStringLiteral("Fields")));
                range = objectOrNothing(range.get(QStringLiteral("NextStoryRange")));
            }
        });
    }
}

// The fields of each section's own footers, then its own headers (not those
// linked to the previous section, nor those it does not have).
void updateHeaderFooterFields(const OleObject& document)
{
    const OleObject sections = document.getObject(QStringLiteral("Sections"));
    const int count = sections.get(QStringLiteral("Count")).toInt();
    for (int i = 1; i <= count; ++i) {
        const OleObject section = sections.call(QStringLiteral("Item"), {std::int32_t(i)}).toObject();
        for (const QString& kind : {QStringLiteral("Footers"), QStringLiteral("Headers")}) {
            const OleObject parts = section.getObject(kind);
            const int partCount = parts.get(QStringLiteral("Count")).toInt();
            for (int j = 1; j <= partCount; ++j) {
                const OleObject part = objectOrNothing(parts.get(QStringLiteral("Item"), {std::int32_t(j)}));
                if (part && !part.get(QStringLiteral("LinkToPrevious")).toBool() && part.get(QStringLiteral("Exists")).toBool())
                    updateFields(part.getObject(QStringLiteral("Range")).getObject(QStringLiteral("Fields")));
            }
        }
    }
}

// Selects the whole story of the active document and updates the fields of
// the selection. Word keeps the selection on the Application (the active
// window's), not on the document.
void updateSelectionFields(const OleObject& word)
{
    const OleObject selection = word.getObject(QStringLiteral("Selection"));
    selection.call(QStringLiteral("WholeStory"));
    selection.getObject(QStringLiteral("Fields")).call(QStringLiteral("Update"));
}

} // namespace

void TLookInPlaces::startDocument(bool originalFieldCodes)
{
    fInsideFieldCodes = originalFieldCodes;
    // Fields left unlocked in the previous document are no fields of this
    // one: they are never locked through it.
    FUnlockedFields.clear();
    FOwnTemplate.reset();
    FKeptBookmarks.clear();
}

bool TLookInPlaces::SetInsideFieldCodes(bool value)
{
    if (value == fInsideFieldCodes)
        return false;
    // An error switching the display reaches the caller and ends the document.
    FJob.wordApplication()
        .getObject(QStringLiteral("ActiveWindow"))
        .getObject(QStringLiteral("View"))
        .put(QStringLiteral("ShowFieldCodes"), value);
    if (value)
        unlockLockedFields(FJob.activeDocument(), FUnlockedFields);
    else
        relockFields(FUnlockedFields);
    fInsideFieldCodes = value;
    return true;
}

void TLookInPlaces::endLines(bool originalFieldCodes)
{
    SetInsideFieldCodes(originalFieldCodes);
    relockFields(FUnlockedFields);
}

void TLookInPlaces::updateAllFields()
{
    const OleObject word = FJob.wordApplication();
    const OleObject document = FJob.activeDocument();
    ignoringErrors([&] { document.getObject(QStringLiteral("Fields")).call(QStringLiteral("Update")); });
    ignoringErrors([&] { updateStoryFields(document); });
    ignoringErrors([&] { updateSelectionFields(word); });
    ignoringErrors([&] { updateFields(document.getObject(QStringLiteral("TablesOfContents"))); });
    ignoringErrors([&] { updateHeaderFooterFields(document); });
    ignoringErrors([&] { document.getObject(QStringLiteral("Fields")).call(QStringLiteral("Update")); });
    ignoringErrors([&] { updateSelectionFields(word); });
}

} // namespace scribane
