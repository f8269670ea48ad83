/*
 * Models the templates dialog as an object holding one pending Template value. Reading Template
 * gives what was put, or else the active document's attached template path. Execute hands a put
 * value to attachTemplate, and Update drops it. Each call that needs a document goes through
 * document(), so it raises when none is open.
 */
#include "platform/word/automation/template_dialog.h"

#include "platform/word/automation/template_object.h"
#include "platform/word/word_error.h"

namespace scribane::word {

using ole::OleVariant;

TemplateDialogObject::TemplateDialogObject(std::shared_ptr<WordHost> host) : WordObject(std::move(host))
{
    addProperty(
        QStringLiteral("Template"),
        [this](const Arguments&) {
            // An EMPTY field means nothing was put since construction or the last Update, so the
            // read follows the live attachment instead.
            if (!FTemplate.isEmpty())
                return FTemplate;
            return OleVariant(attachedTemplatePath(this->host(), document()));
        },
        [this](const OleVariant& value, const Arguments&) { FTemplate = value; });
    addProperty(QStringLiteral("Type"), [](const Arguments&) { return OleVariant(std::int32_t(kTemplatesDialog)); });
    addMethod(QStringLiteral("Execute"), {}, [this](const Arguments&) {
        if (!FTemplate.isEmpty())
            attachTemplate(this->host(), document(), FTemplate);
        return OleVariant();
    });
    addMethod(QStringLiteral("Update"), {}, [this](const Arguments&) {
        FTemplate = OleVariant();
        return OleVariant();
    });
    for (const QString& name : {QStringLiteral("Display"), QStringLiteral("Show")})
        addMethod(name, {QStringLiteral("TimeOut")}, [](const Arguments&) { return OleVariant(std::int32_t(0)); });
}

DocumentState& TemplateDialogObject::document() const
{
    const std::shared_ptr<DocumentState> active = host().activeDocument();
    if (!active)
        raiseWordError(QStringLiteral("This command is not available because no document is open."));
    return *active;
}

} // namespace scribane::word
