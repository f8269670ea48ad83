/*
 * Exposes a document's built-in properties through the fixed table of BuiltInProperties. The
 * collection turns a name or a 1-based position into a 0-based index; each property object reads
 * or writes its value through a BuiltInProperties made over the document model for that call.
 */
#include "platform/word/automation/built_in_properties_object.h"

#include "platform/word/model/built_in_properties.h"
#include "platform/word/word_error.h"

namespace scribane::word {

using ole::OleVariant;

BuiltInPropertiesObject::BuiltInPropertiesObject(std::shared_ptr<WordHost> host, std::shared_ptr<DocumentState> document)
    : WordObject(std::move(host))
    , FDocument(std::move(document))
{
    DocumentState* doc = FDocument.get();
    // The count comes from the table and is the same for every document; the model is still
    // fetched first.
    addProperty(QStringLiteral("Count"), [doc](const Arguments&) {
        doc->model();
        return OleVariant(std::int32_t(BuiltInProperties::count()));
    });
    addProperty(
        QStringLiteral("Item"),
        [this, doc](const Arguments& args) {
            const OleVariant& key = args.value(0);
            // A string is looked up by name, where a negative index means unknown; anything else
            // is a 1-based position, so Item(1) is index 0.
            const int index = key.vt() == ole::VT_BSTR ? BuiltInProperties::indexOf(key.toString()) : key.toInt() - 1;
            if (index < 0 || index >= BuiltInProperties::count())
                raiseDocumentError(doc->model().displayName(), QStringLiteral(": the requested member of the collection does not exist."));
            return makeObject<BuiltInPropertyObject>(hostPointer(), FDocument, index);
        },
        {}, {QStringLiteral("Index")});
    setDefaultMember(QStringLiteral("Item"));
}

BuiltInPropertyObject::BuiltInPropertyObject(std::shared_ptr<WordHost> host, std::shared_ptr<DocumentState> document, int index)
    : WordObject(std::move(host))
    , FDocument(std::move(document))
{
    // The lambdas capture this raw pointer; FDocument keeps the document alive for as long as this
    // object lives.
    DocumentState* doc = FDocument.get();
    // Name and Type depend only on the index, not on the document.
    addProperty(QStringLiteral("Name"), [index](const Arguments&) { return OleVariant(BuiltInProperties::name(index)); });
    addProperty(QStringLiteral("Type"), [index](const Arguments&) { return OleVariant(std::int32_t(BuiltInProperties::type(index))); });
    // Value is read through requiredValue and written through setValue, each on a
    // BuiltInProperties made for that call, so no value is held between calls.
    addRefusableProperty(
        QStringLiteral("Value"), [doc, index](const Arguments&) { return BuiltInProperties(doc->model()).requiredValue(index); },
        [doc, index](const OleVariant& value, const Arguments&) { BuiltInProperties(doc->model()).setValue(index, value); });
    setDefaultMember(QStringLiteral("Value"));
}

} // namespace scribane::word
