#pragma once
// Word's FormFields collection of a document (its main story): the legacy
// form fields FORMTEXT (70), FORMCHECKBOX (71) and FORMDROPDOWN (83), whose
// begin w:fldChar holds w:ffData (content controls are not form fields);
// FormField.DropDown.ListEntries over w:ddList/w:listEntry/@w:val.

#include "platform/word/automation/word_host.h"
#include "platform/word/model/fields.h"

namespace scribane::word {

// One form field, found again by its begin w:fldChar at every call.
struct FormFieldRef {
    std::shared_ptr<DocumentState> document;
    pugi::xml_node begin;
    // The field as it is now; raises "The object has been deleted." when gone.
    FieldInfo resolve() const;
};

class FormFieldsObject : public WordObject {
public:
    FormFieldsObject(std::shared_ptr<WordHost> host, std::shared_ptr<DocumentState> document);

protected:
    std::shared_ptr<DocumentState> errorDocument() const override { return FDocument; }

private:
    std::shared_ptr<DocumentState> FDocument;
};

class FormFieldObject : public WordObject {
public:
    FormFieldObject(std::shared_ptr<WordHost> host, FormFieldRef field);

protected:
    std::shared_ptr<DocumentState> errorDocument() const override { return FField.document; }

private:
    FormFieldRef FField;
};

// FormField.DropDown and its ListEntries.
class DropDownObject : public WordObject {
public:
    DropDownObject(std::shared_ptr<WordHost> host, FormFieldRef field);
};

class ListEntriesObject : public WordObject {
public:
    ListEntriesObject(std::shared_ptr<WordHost> host, FormFieldRef field);
};

class ListEntryObject : public WordObject {
public:
    ListEntryObject(std::shared_ptr<WordHost> host, FormFieldRef field, pugi::xml_node entry);

protected:
    std::shared_ptr<DocumentState> errorDocument() const override { return FField.document; }

private:
    // The entry's 0-based index in its list; raises when it is gone.
    int resolveIndex(const FieldInfo& field) const;
    void rename(const QString& name);

    FormFieldRef FField;
    pugi::xml_node FEntry;
};

} // namespace scribane::word
