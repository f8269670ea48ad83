#pragma once
// Word's Template object for a document's attached template
// (Document.AttachedTemplate): Name, FullName, Path and Save. A document
// that names no template is attached to the Normal template, which lives
// where the host configuration says (WordHost::normalTemplate).

#include "platform/word/automation/word_host.h"

namespace scribane::word {

class TemplateObject : public WordObject {
public:
    TemplateObject(std::shared_ptr<WordHost> host, std::shared_ptr<DocumentState> document);

protected:
    std::shared_ptr<DocumentState> errorDocument() const override { return FDocument; }

private:
    std::shared_ptr<DocumentState> FDocument;
};

// The full path of the document's attached template: the one it names, or
// the host's Normal template.
QString attachedTemplatePath(const WordHost& host, DocumentState& document);
// Attaches the template a put of AttachedTemplate names: a path or name,
// or a Template object (its FullName).
void attachTemplate(DocumentState& document, const ole::OleVariant& value);

} // namespace scribane::word
