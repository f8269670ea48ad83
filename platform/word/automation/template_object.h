#pragma once
// Word's Template object: a document's attached template
// (Document.AttachedTemplate), or the Normal template itself
// (Application.NormalTemplate): Name, FullName, Path and Save. A document
// that names no template is attached to the Normal template, which lives
// where the host configuration says (WordHost::normalTemplate).

#include "platform/word/automation/word_host.h"

namespace scribane::word {

class TemplateObject : public WordObject {
public:
    // The template `document` is attached to; without a document, the
    // Normal template.
    TemplateObject(std::shared_ptr<WordHost> host, std::shared_ptr<DocumentState> document);

protected:
    std::shared_ptr<DocumentState> errorDocument() const override { return FDocument; }

private:
    QString fullName() const;

    std::shared_ptr<DocumentState> FDocument;
};

// The full path of the document's attached template: the one it names, or
// the host's Normal template.
QString attachedTemplatePath(const WordHost& host, DocumentState& document);
// Attaches the template a put of AttachedTemplate names: a path or name,
// or a Template object (its FullName). The host's Normal template is
// attached by naming none, so its path is never written into the document.
void attachTemplate(const WordHost& host, DocumentState& document, const ole::OleVariant& value);

} // namespace scribane::word
