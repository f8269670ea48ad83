#pragma once
// The VBA objects of a document and of the Application: VBProject
// (Protection, Name, VBComponents), VBComponents (Count, Item), VBComponent
// (Name, Type, CodeModule), CodeModule (CountOfLines, Lines, DeleteLines,
// InsertLines), and VBE (ActiveVBProject, CommandBars.FindControl(Id).Execute).

#include "platform/word/automation/word_host.h"

namespace scribane::word {

class VBProjectObject : public WordObject {
public:
    VBProjectObject(std::shared_ptr<WordHost> host, std::shared_ptr<DocumentState> document);
    const std::shared_ptr<DocumentState>& document() const { return FDocument; }

protected:
    std::shared_ptr<DocumentState> errorDocument() const override { return FDocument; }

private:
    std::shared_ptr<DocumentState> FDocument;
};

class VBComponentsObject : public WordObject {
public:
    VBComponentsObject(std::shared_ptr<WordHost> host, std::shared_ptr<DocumentState> document);

protected:
    std::shared_ptr<DocumentState> errorDocument() const override { return FDocument; }

private:
    std::shared_ptr<DocumentState> FDocument;
};

class VBComponentObject : public WordObject {
public:
    VBComponentObject(std::shared_ptr<WordHost> host, std::shared_ptr<DocumentState> document, int index);

protected:
    std::shared_ptr<DocumentState> errorDocument() const override { return FDocument; }

private:
    std::shared_ptr<DocumentState> FDocument;
};

class CodeModuleObject : public WordObject {
public:
    CodeModuleObject(std::shared_ptr<WordHost> host, std::shared_ptr<DocumentState> document, int index);

protected:
    std::shared_ptr<DocumentState> errorDocument() const override { return FDocument; }

private:
    std::shared_ptr<DocumentState> FDocument;
};

class VBEObject : public WordObject {
public:
    explicit VBEObject(std::shared_ptr<WordHost> host);
};

// The Document's VBProject: raises when the host turns VBA access off.
ole::OleVariant makeVBProject(const std::shared_ptr<WordHost>& host, const std::shared_ptr<DocumentState>& document);

} // namespace scribane::word
