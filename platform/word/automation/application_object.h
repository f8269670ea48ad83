#pragma once
// Word's Application, Documents, Options, Window and View objects.

#include "platform/word/automation/word_host.h"

namespace scribane::word {

class ApplicationObject : public WordObject {
public:
    explicit ApplicationObject(const QString& version);
};

class DocumentsObject : public WordObject {
public:
    explicit DocumentsObject(std::shared_ptr<WordHost> host);

private:
    ole::OleVariant open(const Arguments& args);
    ole::OleVariant add();
};

// AddIns: the host configuration's add-ins (none by default).
class AddInsObject : public WordObject {
public:
    explicit AddInsObject(std::shared_ptr<WordHost> host);
};

class OptionsObject : public WordObject {
public:
    explicit OptionsObject(std::shared_ptr<WordHost> host);
};

// ActiveWindow and its View: ShowFieldCodes of the active document.
class WindowObject : public WordObject {
public:
    explicit WindowObject(std::shared_ptr<WordHost> host);
};

class ViewObject : public WordObject {
public:
    explicit ViewObject(std::shared_ptr<WordHost> host);
};

} // namespace scribane::word
