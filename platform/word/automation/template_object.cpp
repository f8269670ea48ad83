#include "platform/word/automation/template_object.h"

#include "platform/word/model/attached_template.h"

namespace scribane::word {

using ole::OleVariant;

QString attachedTemplatePath(const WordHost& host, DocumentState& document)
{
    const QString named = AttachedTemplate(document.model()).fullName();
    return named.isEmpty() ? host.normalTemplate : named;
}

void attachTemplate(DocumentState& document, const OleVariant& value)
{
    const QString path = value.vt() == ole::VT_DISPATCH ? value.toObject().get(QStringLiteral("FullName")).toString() : value.toString();
    AttachedTemplate(document.model()).attach(path);
}

TemplateObject::TemplateObject(std::shared_ptr<WordHost> host, std::shared_ptr<DocumentState> document)
    : WordObject(std::move(host))
    , FDocument(std::move(document))
{
    DocumentState* doc = FDocument.get();
    addProperty(QStringLiteral("FullName"), [this, doc](const Arguments&) { return OleVariant(attachedTemplatePath(this->host(), *doc)); });
    addProperty(QStringLiteral("Name"),
                [this, doc](const Arguments&) { return OleVariant(templateFileName(attachedTemplatePath(this->host(), *doc))); });
    addProperty(QStringLiteral("Path"),
                [this, doc](const Arguments&) { return OleVariant(templateFolder(attachedTemplatePath(this->host(), *doc))); });
    // The template's own file is not the stand-in's to write.
    addMethod(QStringLiteral("Save"), {}, [doc](const Arguments&) {
        doc->model();
        return OleVariant();
    });
    setDefaultMember(QStringLiteral("Name"));
}

} // namespace scribane::word
