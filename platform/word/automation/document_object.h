/*
 * Declares the automation objects for a document and for the section, header and footer objects
 * beneath it. Each one is a WordObject built from the shared WordHost and the DocumentState it
 * works on. The deeper objects add the coordinates that pick their target: a section number, then
 * a HeaderFooterKind, then an index within that kind. Among the classes declared here, only
 * DocumentObject keeps the document as a member and overrides errorDocument.
 */
#pragma once
// Word's Document object and the collections reached from it: Revisions,
// StoryRanges, Sections, Headers/Footers.

#include "platform/word/automation/word_host.h"

namespace scribane::word {

class DocumentObject : public WordObject {
public:
    DocumentObject(std::shared_ptr<WordHost> host, std::shared_ptr<DocumentState> document);

protected:
    std::shared_ptr<DocumentState> errorDocument() const override { return FDocument; }

private:
    ole::OleVariant saveAs(const Arguments& args);
    ole::OleVariant close(const Arguments& args);
    // Shared ownership of the same DocumentState that other objects hold; errorDocument hands this
    // pointer to the base class.
    std::shared_ptr<DocumentState> FDocument;
};

class RevisionsObject : public WordObject {
public:
    RevisionsObject(std::shared_ptr<WordHost> host, std::shared_ptr<DocumentState> document);
};

class StoryRangesObject : public WordObject {
public:
    StoryRangesObject(std::shared_ptr<WordHost> host, std::shared_ptr<DocumentState> document);
};

class SectionsObject : public WordObject {
public:
    SectionsObject(std::shared_ptr<WordHost> host, std::shared_ptr<DocumentState> document);
};

class SectionObject : public WordObject {
public:
    SectionObject(std::shared_ptr<WordHost> host, std::shared_ptr<DocumentState> document, int section);
};

class HeadersFootersObject : public WordObject {
public:
    HeadersFootersObject(std::shared_ptr<WordHost> host, std::shared_ptr<DocumentState> document, int section,
                         HeaderFooterKind kind);
};

class HeaderFooterObject : public WordObject {
public:
    HeaderFooterObject(std::shared_ptr<WordHost> host, std::shared_ptr<DocumentState> document, int section,
                       HeaderFooterKind kind, int index);
};

} // namespace scribane::word
