#include "platform/word/automation/fields_object.h"

#include "platform/word/automation/range_object.h"
#include "platform/word/model/field_update.h"
#include "platform/word/story/story_text.h"
#include "platform/word/word_error.h"

namespace scribane::word {

using ole::OleVariant;

namespace {

constexpr int kTableOfContentsType = 13;

[[noreturn]] void raiseDeleted()
{
    raiseWordError(QStringLiteral("The object has been deleted."));
}

[[noreturn]] void raiseNoMember(DocumentState& document)
{
    raiseDocumentError(document.model().displayName(), QStringLiteral(": the requested member of the collection does not exist."));
}

// The main story's table-of-contents fields.
std::vector<FieldInfo> tablesOfContents(DocumentState& document)
{
    auto story = document.model().stories().firstStory(StoryType::MainText);
    std::vector<FieldInfo> out;
    for (FieldInfo& field : storyFields(liveStoryText(document, story)))
        if (fieldType(field.code) == kTableOfContentsType)
            out.push_back(std::move(field));
    return out;
}

// A table of contents: its Update keeps the result (page numbers and
// headings are not laid out here).
class TableOfContentsObject : public WordObject {
public:
    TableOfContentsObject(std::shared_ptr<WordHost> host, std::shared_ptr<DocumentState> document) : WordObject(std::move(host))
    {
        addMethod(QStringLiteral("Update"), {}, [document](const Arguments&) {
            document->model();
            return OleVariant();
        });
        addMethod(QStringLiteral("UpdatePageNumbers"), {}, [document](const Arguments&) {
            document->model();
            return OleVariant();
        });
    }
};

class TablesOfContentsObject : public WordObject {
public:
    TablesOfContentsObject(std::shared_ptr<WordHost> host, std::shared_ptr<DocumentState> document) : WordObject(std::move(host))
    {
        addProperty(QStringLiteral("Count"), [document](const Arguments&) {
            return OleVariant(std::int32_t(tablesOfContents(*document).size()));
        });
        addProperty(
            QStringLiteral("Item"),
            [this, document](const Arguments& args) {
                const int index = args.value(0).toInt();
                if (index < 1 || index > static_cast<int>(tablesOfContents(*document).size()))
                    raiseNoMember(*document);
                return makeObject<TableOfContentsObject>(hostPointer(), document);
            },
            {}, {QStringLiteral("Index")});
        setDefaultMember(QStringLiteral("Item"));
    }
};

} // namespace

StoryText& liveStoryText(DocumentState& document, const std::shared_ptr<StorySource>& story)
{
    if (document.isClosed() || !story || story->retired || story->isEmptyPlaceholder())
        raiseDeleted();
    return *document.text(story);
}

void noteStoryXmlEdited(DocumentState& document, const std::shared_ptr<StorySource>& story)
{
    document.text(story)->rebuild();
    story->part->markChanged();
    document.model().noteChange();
}

ole::OleVariant makeFieldsObject(const std::shared_ptr<WordHost>& host, const std::shared_ptr<DocumentState>& document,
                                 const std::shared_ptr<StorySource>& story, std::shared_ptr<LiveSpan> span)
{
    return makeObject<FieldsObject>(host, document, story, std::move(span));
}

ole::OleVariant makeTablesOfContentsObject(const std::shared_ptr<WordHost>& host, const std::shared_ptr<DocumentState>& document)
{
    return makeObject<TablesOfContentsObject>(host, document);
}

FieldUpdateOutcome updateField(DocumentState& document, const XmlNames& names, const FieldInfo& field)
{
    FieldUpdateOutcome outcome;
    if (isFieldLocked(names, field) || !field.isComplete())
        return outcome;
    const std::optional<QString> result = computeFieldResult(field.code, documentFieldSources(document.model()));
    if (!result)
        return outcome;
    outcome.error = *result == kUnknownPropertyResult || *result == kMissingReferenceResult;
    if ((field.simple || field.separate) && fieldResultText(names, field) == *result)
        return outcome;
    outcome.changed = setFieldResult(names, field, *result);
    return outcome;
}

FieldsObject::FieldsObject(std::shared_ptr<WordHost> host, std::shared_ptr<DocumentState> document, std::shared_ptr<StorySource> story,
                           std::shared_ptr<LiveSpan> span)
    : WordObject(std::move(host))
    , FDocument(std::move(document))
    , FStory(std::move(story))
    , FSpan(std::move(span))
{
    addProperty(QStringLiteral("Count"), [this](const Arguments&) { return OleVariant(std::int32_t(fields().size())); });
    addProperty(
        QStringLiteral("Item"),
        [this](const Arguments& args) {
            const std::vector<FieldInfo> all = fields();
            const int index = args.value(0).toInt();
            if (index < 1 || index > static_cast<int>(all.size()))
                raiseNoMember(*FDocument);
            return makeObject<FieldObject>(hostPointer(), FDocument, FStory, all[static_cast<size_t>(index - 1)].begin);
        },
        {}, {QStringLiteral("Index")});
    setDefaultMember(QStringLiteral("Item"));
    addMethod(QStringLiteral("Update"), {}, [this](const Arguments&) { return update(); });
}

std::vector<FieldInfo> FieldsObject::fields() const
{
    if (FStory && FStory->isEmptyPlaceholder() && !FDocument->isClosed())
        return {};
    std::vector<FieldInfo> all = storyFields(liveStoryText(*FDocument, FStory));
    if (!FSpan)
        return all;
    std::erase_if(all, [this](const FieldInfo& field) { return !fieldMeetsRange(field, FSpan->start, FSpan->end); });
    return all;
}

OleVariant FieldsObject::update()
{
    const std::vector<FieldInfo> all = fields();
    if (all.empty())
        return OleVariant(std::int32_t(0));
    const XmlNames& names = FStory->part->names();
    // Last to first: a field's update never moves the ones before it, and a
    // field inside another's result is done before that result is replaced.
    int firstError = 0;
    bool changed = false;
    for (size_t k = all.size(); k-- > 0;) {
        const FieldUpdateOutcome outcome = updateField(*FDocument, names, all[k]);
        changed = changed || outcome.changed;
        if (outcome.error)
            firstError = static_cast<int>(k) + 1;
    }
    if (changed)
        noteStoryXmlEdited(*FDocument, FStory);
    return OleVariant(std::int32_t(firstError));
}

FieldObject::FieldObject(std::shared_ptr<WordHost> host, std::shared_ptr<DocumentState> document, std::shared_ptr<StorySource> story,
                         pugi::xml_node begin)
    : WordObject(std::move(host))
    , FDocument(std::move(document))
    , FStory(std::move(story))
    , FBegin(begin)
{
    addProperty(
        QStringLiteral("Locked"), [this](const Arguments&) { return OleVariant(isFieldLocked(FStory->part->names(), resolve())); },
        [this](const OleVariant& value, const Arguments&) {
            const FieldInfo field = resolve();
            if (setFieldLocked(FStory->part->names(), field, value.toBool())) {
                FStory->part->markChanged();
                FDocument->model().noteChange();
            }
        });
    addProperty(QStringLiteral("Type"), [this](const Arguments&) { return OleVariant(std::int32_t(fieldType(resolve().code))); });
    addMethod(QStringLiteral("Update"), {}, [this](const Arguments&) {
        const FieldUpdateOutcome outcome = updateField(*FDocument, FStory->part->names(), resolve());
        if (outcome.changed)
            noteStoryXmlEdited(*FDocument, FStory);
        return OleVariant(!outcome.error);
    });
}

FieldInfo FieldObject::resolve() const
{
    for (FieldInfo& field : storyFields(liveStoryText(*FDocument, FStory)))
        if (field.begin == FBegin)
            return field;
    raiseDeleted();
}

} // namespace scribane::word
