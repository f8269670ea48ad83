#pragma once
// Word's Subdocuments collection: the w:subDoc elements of the main story,
// read-only. A Subdocument names the file its relationship targets.

#include "platform/word/automation/word_host.h"

namespace scribane::word {

class SubdocumentsObject : public WordObject {
public:
    SubdocumentsObject(std::shared_ptr<WordHost> host, std::shared_ptr<DocumentState> document);

protected:
    std::shared_ptr<DocumentState> errorDocument() const override { return FDocument; }

private:
    // The relationship target of each subdocument, in document order ("" for
    // a subdocument without one).
    QStringList targets() const;

    std::shared_ptr<DocumentState> FDocument;
};

class SubdocumentObject : public WordObject {
public:
    // `target` is the relationship target as stored; `documentFolder` the
    // folder a relative target is read from.
    SubdocumentObject(std::shared_ptr<WordHost> host, const QString& target, const QString& documentFolder);
};

} // namespace scribane::word
