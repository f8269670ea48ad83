/*
 * Reads and changes a document's attached template and exposes it as a Template object. Name, Path
 * and FullName are all taken from one path that is worked out again at every read, so they follow
 * later attachments. An empty name in the document stands for the host's Normal template, both
 * when reading and when attaching.
 */
#include "platform/word/automation/template_object.h"

#include "platform/word/model/attached_template.h"

namespace scribane::word {

using ole::OleVariant;

QString attachedTemplatePath(const WordHost& host, DocumentState& document)
{
    const QString named = AttachedTemplate(document.model()).fullName();
    return named.isEmpty() ? host.normalTemplate : named;
}

void attachTemplate(const WordHost& host, DocumentState& document, const OleVariant& value)
{
    // A Template object put as the value is read through its FullName; any other value is taken as
    // a path or name string.
    const QString path = value.vt() == ole::VT_DISPATCH ? value.toObject().get(QStringLiteral("FullName")).toString() : value.toString();
    AttachedTemplate(document.model()).attach(path == host.normalTemplate ? QString() : path);
}

TemplateObject::TemplateObject(std::shared_ptr<WordHost> host, std::shared_ptr<DocumentState> document)
    : WordObject(std::move(host))
    , FDocument(std::move(document))
{
    addProperty(QStringLiteral("FullName"), [this](const Arguments&) { return OleVariant(fullName()); });
    addProperty(QStringLiteral("Name"), [this](const Arguments&) { return OleVariant(templateFileName(fullName())); });
    addProperty(QStringLiteral("Path"), [this](const Arguments&) { return OleVariant(templateFolder(fullName())); });
    // The template's own file is not the stand-in's to write.
    addMethod(QStringLiteral("Save"), {}, [this](const Arguments&) {
        // model() raises "The object has been deleted." for a closed document, so Save fails then
        // and otherwise changes nothing.
        if (FDocument)
            FDocument->model();
        return OleVariant();
    });
    setDefaultMember(QStringLiteral("Name"));
}

QString TemplateObject::fullName() const
{
    return FDocument ? attachedTemplatePath(host(), *FDocument) : host().normalTemplate;
}

} // namespace scribane::word
