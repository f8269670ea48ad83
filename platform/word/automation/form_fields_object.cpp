/*
 * Exposes the main story's form fields, which are the fields that carry formFieldData, along with
 * their drop-down lists and list entries. Every object reaches its field through a FormFieldRef of
 * the document and the begin node, and resolves it again on each access, so a removed field raises
 * "object deleted". A list entry is kept as its XML node, and its position is recomputed by
 * searching the current entry list. Renaming writes the entry's val attribute. It then either
 * rewrites the field result and re-reads the story, or only marks the markers as changed,
 * depending on whether the shown entry was renamed.
 */
#include "platform/word/automation/form_fields_object.h"

#include "platform/word/automation/fields_object.h"
#include "platform/word/model/hyperlinks.h"
#include "platform/word/story/story_text.h"
#include "platform/word/word_error.h"

#include <algorithm>

namespace scribane::word {

using ole::OleVariant;

namespace {

// Compared against formFieldType to tell drop-down form fields apart.
constexpr int kDropDownType = 83;

std::vector<FieldInfo> formFields(DocumentState& document)
{
    const std::shared_ptr<StorySource> story = mainTextStory(document);
    // A copy of the cached list, filtered here, so the cache itself is left untouched.
    std::vector<FieldInfo> fields = cachedStoryFields(document, story);
    const XmlNames& w = story->part->names();
    std::erase_if(fields, [&w](const FieldInfo& field) { return !formFieldData(w, field); });
    return fields;
}

const XmlNames& mainNames(DocumentState& document)
{
    return mainTextStory(document)->part->names();
}

QString formFieldName(DocumentState& document, const FieldInfo& field)
{
    const XmlNames& w = mainNames(document);
    return QString::fromUtf8(w.attr(w.child(formFieldData(w, field), "name"), "val").value());
}

} // namespace

FieldInfo FormFieldRef::resolve() const
{
    // Searches only the form fields, so a begin node that has lost its form-field data also
    // raises.
    for (FieldInfo& field : formFields(*document))
        if (field.begin == begin)
            return field;
    raiseObjectDeleted();
}

FormFieldsObject::FormFieldsObject(std::shared_ptr<WordHost> host, std::shared_ptr<DocumentState> document)
    : WordObject(std::move(host))
    , FDocument(std::move(document))
{
    addProperty(QStringLiteral("Count"), [this](const Arguments&) { return OleVariant(std::int32_t(formFields(*FDocument).size())); });
    addProperty(
        QStringLiteral("Item"),
        [this](const Arguments& args) {
            const std::vector<FieldInfo> fields = formFields(*FDocument);
            const OleVariant& index = args.value(0);
            // A string index matches names case-insensitively and the first match wins, so "TEXT1"
            // finds "Text1". Any other index is converted to a 1-based integer.
            if (index.vt() == ole::VT_BSTR) {
                for (const FieldInfo& field : fields)
                    if (formFieldName(*FDocument, field).compare(index.toString(), Qt::CaseInsensitive) == 0)
                        return makeObject<FormFieldObject>(hostPointer(), FormFieldRef{FDocument, field.begin});
                raiseNoCollectionMember(*FDocument);
            }
            const int i = index.toInt();
            if (i < 1 || i > static_cast<int>(fields.size()))
                raiseNoCollectionMember(*FDocument);
            return makeObject<FormFieldObject>(hostPointer(), FormFieldRef{FDocument, fields[static_cast<size_t>(i - 1)].begin});
        },
        {}, {QStringLiteral("Index")});
    setDefaultMember(QStringLiteral("Item"));
}

FormFieldObject::FormFieldObject(std::shared_ptr<WordHost> host, FormFieldRef field)
    : WordObject(std::move(host))
    , FField(std::move(field))
{
    addProperty(QStringLiteral("Type"), [this](const Arguments&) {
        return OleVariant(std::int32_t(formFieldType(mainNames(*FField.document), FField.resolve())));
    });
    addProperty(QStringLiteral("Name"), [this](const Arguments&) { return OleVariant(formFieldName(*FField.document, FField.resolve())); });
    addProperty(QStringLiteral("Result"), [this](const Arguments&) {
        return OleVariant(StoryText::rangeTextOf(fieldResultText(mainNames(*FField.document), FField.resolve())));
    });
    addProperty(QStringLiteral("DropDown"), [this](const Arguments&) {
        // Raises for every form-field type other than kDropDownType.
        if (formFieldType(mainNames(*FField.document), FField.resolve()) != kDropDownType)
            raiseDocumentError(FField.document->model().displayName(), QStringLiteral(": this form field is not a drop-down."));
        return makeObject<DropDownObject>(hostPointer(), FField);
    });
}

DropDownObject::DropDownObject(std::shared_ptr<WordHost> host, FormFieldRef field) : WordObject(std::move(host))
{
    addProperty(QStringLiteral("ListEntries"), [this, field](const Arguments&) {
        // Resolved only to check that the field still exists, so ListEntries raises once it is
        // gone.
        field.resolve();
        return makeObject<ListEntriesObject>(hostPointer(), field);
    });
    addProperty(QStringLiteral("Value"), [field](const Arguments&) {
        const XmlNames& w = mainNames(*field.document);
        // One is added to the value from selectedDropDownEntry, so a result of 0 reads as 1.
        return OleVariant(std::int32_t(selectedDropDownEntry(w, formFieldData(w, field.resolve())) + 1));
    });
}

ListEntriesObject::ListEntriesObject(std::shared_ptr<WordHost> host, FormFieldRef field) : WordObject(std::move(host))
{
    // Resolves the field again on every call, so Count and Item always see the current list.
    auto entries = [field] {
        const XmlNames& w = mainNames(*field.document);
        return dropDownEntries(w, formFieldData(w, field.resolve()));
    };
    addProperty(QStringLiteral("Count"), [entries](const Arguments&) { return OleVariant(std::int32_t(entries().size())); });
    addProperty(
        QStringLiteral("Item"),
        [this, field, entries](const Arguments& args) {
            const std::vector<pugi::xml_node> all = entries();
            const OleVariant& index = args.value(0);
            const XmlNames& w = mainNames(*field.document);
            if (index.vt() == ole::VT_BSTR) {
                for (const pugi::xml_node& entry : all)
                    if (QString::fromUtf8(w.attr(entry, "val").value()).compare(index.toString(), Qt::CaseInsensitive) == 0)
                        return makeObject<ListEntryObject>(hostPointer(), field, entry);
                raiseNoCollectionMember(*field.document);
            }
            const int i = index.toInt();
            if (i < 1 || i > static_cast<int>(all.size()))
                raiseNoCollectionMember(*field.document);
            return makeObject<ListEntryObject>(hostPointer(), field, all[static_cast<size_t>(i - 1)]);
        },
        {}, {QStringLiteral("Index")});
    setDefaultMember(QStringLiteral("Item"));
}

ListEntryObject::ListEntryObject(std::shared_ptr<WordHost> host, FormFieldRef field, pugi::xml_node entry)
    : WordObject(std::move(host))
    , FField(std::move(field))
    , FEntry(entry)
{
    addProperty(
        QStringLiteral("Name"),
        [this](const Arguments&) {
            // Called for its check alone: it raises if the entry is no longer in the field's list.
            resolveIndex(FField.resolve());
            return OleVariant(QString::fromUtf8(mainNames(*FField.document).attr(FEntry, "val").value()));
        },
        [this](const OleVariant& value, const Arguments&) { rename(value.toString()); });
    addProperty(QStringLiteral("Index"), [this](const Arguments&) { return OleVariant(std::int32_t(resolveIndex(FField.resolve()) + 1)); });
}

int ListEntryObject::resolveIndex(const FieldInfo& field) const
{
    const XmlNames& w = mainNames(*FField.document);
    const std::vector<pugi::xml_node> entries = dropDownEntries(w, formFieldData(w, field));
    // Found by node identity, which gives a zero-based position.
    const auto found = std::find(entries.begin(), entries.end(), FEntry);
    if (found == entries.end())
        raiseObjectDeleted();
    return static_cast<int>(found - entries.begin());
}

void ListEntryObject::rename(const QString& name)
{
    DocumentState& document = *FField.document;
    const FieldInfo field = FField.resolve();
    const int index = resolveIndex(field);
    const XmlNames& w = mainNames(document);
    pugi::xml_attribute value = w.attr(FEntry, "val");
    // Renaming to the current name writes nothing and marks nothing.
    if (value && QString::fromUtf8(value.value()) == name)
        return;
    // A character that XML cannot hold is rejected and shown as at least four uppercase hex
    // digits, so code point 0x1 appears as U+0001.
    if (const int bad = firstNonXmlCharacter(name); bad >= 0)
        raiseDocumentError(document.model().displayName(),
                           QStringLiteral(": the drop-down entry holds the character U+%1, which a Word document cannot hold.")
                               .arg(QString::number(name[bad].unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0'))));
    // A missing val attribute is added under the name w.q gives it.
    if (!value)
        value = FEntry.append_attribute(w.q("val").c_str());
    value.set_value(name.toUtf8().constData());
    // The shown entry's text is the field's result too, and the story is
    // read again; another entry is no text of the story.
    if (index == selectedDropDownEntry(w, formFieldData(w, field)) && field.separate) {
        setFieldResult(w, field, name);
        noteStoryXmlEdited(document, mainTextStory(document));
    } else {
        noteMarkersEdited(document, mainTextStory(document));
    }
}

} // namespace scribane::word
