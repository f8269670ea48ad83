#pragma once
// Word's BuiltInDocumentProperties collection of a document and its
// DocumentProperty items: Count, Item(index or name); Name, Type, Value.

#include "platform/word/automation/word_host.h"

namespace scribane::word {

class BuiltInPropertiesObject : public WordObject {
public:
    BuiltInPropertiesObject(std::shared_ptr<WordHost> host, std::shared_ptr<DocumentState> document);

protected:
    std::shared_ptr<DocumentState> errorDocument() const override { return FDocument; }

private:
    std::shared_ptr<DocumentState> FDocument;
};

class BuiltInPropertyObject : public WordObject {
public:
    BuiltInPropertyObject(std::shared_ptr<WordHost> host, std::shared_ptr<DocumentState> document, int index);

protected:
    std::shared_ptr<DocumentState> errorDocument() const override { return FDocument; }

private:
    std::shared_ptr<DocumentState> FDocument;
};

} // namespace scribane::word
