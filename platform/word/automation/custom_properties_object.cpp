/*
 * Exposes a document's custom properties. Item resolves a name or a 1-based position against the
 * model's CustomProperties at that moment, and a CustomPropertyObject keeps only the 0-based
 * index, reading name, type and value from the model on every call. So the object stands for
 * whatever property holds that position when a member is called, and a write marks the model
 * changed only when setValue reports a change.
 */
#include "platform/word/automation/custom_properties_object.h"

#include "platform/word/model/custom_properties.h"
#include "platform/word/word_error.h"

namespace scribane::word {

using ole::OleVariant;

CustomPropertiesObject::CustomPropertiesObject(std::shared_ptr<WordHost> host, std::shared_ptr<DocumentState> document)
    : WordObject(std::move(host))
    , FDocument(std::move(document))
{
    DocumentState* doc = FDocument.get();
    // Read from the model on each call, so it follows properties added or removed since.
    addProperty(QStringLiteral("Count"),
                [doc](const Arguments&) { return OleVariant(std::int32_t(doc->model().customProperties().count())); });
    addProperty(
        QStringLiteral("Item"),
        [this, doc](const Arguments& args) {
            // One value serves both the lookup and the bounds check below, so they agree.
            const CustomProperties properties = doc->model().customProperties();
            const OleVariant& key = args.value(0);
            // Item("Client") is looked up by name, negative when absent; Item(3) becomes index 2.
            const int index = key.vt() == ole::VT_BSTR ? properties.indexOf(key.toString()) : key.toInt() - 1;
            if (index < 0 || index >= properties.count())
                raiseDocumentError(doc->model().displayName(), QStringLiteral(": the requested member of the collection does not exist."));
            return makeObject<CustomPropertyObject>(hostPointer(), FDocument, index);
        },
        {}, {QStringLiteral("Index")});
    setDefaultMember(QStringLiteral("Item"));
}

CustomPropertyObject::CustomPropertyObject(std::shared_ptr<WordHost> host, std::shared_ptr<DocumentState> document, int index)
    : WordObject(std::move(host))
    , FDocument(std::move(document))
{
    DocumentState* doc = FDocument.get();
    // Name, Type and Value each look the index up again in the model.
    addProperty(QStringLiteral("Name"), [doc, index](const Arguments&) { return OleVariant(doc->model().customProperties().name(index)); });
    addProperty(QStringLiteral("Type"),
                [doc, index](const Arguments&) { return OleVariant(std::int32_t(doc->model().customProperties().type(index))); });
    addProperty(
        QStringLiteral("Value"), [doc, index](const Arguments&) { return doc->model().customProperties().value(index); },
        [doc, index](const OleVariant& value, const Arguments&) {
            DocumentModel& model = doc->model();
            // A false result leaves the model unmarked, so a write that changes nothing does not
            // mark the document changed.
            if (model.customProperties().setValue(index, value))
                model.noteChange();
        });
    // Value is the default member, so reading the property object itself gives its value.
    setDefaultMember(QStringLiteral("Value"));
}

} // namespace scribane::word
