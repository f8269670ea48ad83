#pragma once
// Word's built-in document properties, numbered in WdBuiltInProperty order
// (1 Title ... 34 Document version). Most live in docProps/core.xml (Title,
// Author as dc:creator, the dates as W3CDTF text...) or docProps/app.xml
// (Template, Company, the statistics...); "Number of bytes" is the size of
// the document's file. The statistics are read-only. Writing a property the
// document lacks adds its element, and the part (with its relationship and
// content type) when the package has none.

#include "platform/ole/dispatch.h"
#include "platform/ole/ole_variant.h"
#include "platform/word/model/custom_properties.h"

#include <QString>

#include <optional>

namespace scribane::word {

class DocumentModel;

class BuiltInProperties {
public:
    using Type = CustomProperties::Type;

    explicit BuiltInProperties(DocumentModel& model) : FModel(model) {}

    static int count();
    // Indexes count from 0 (WdBuiltInProperty - 1).
    static QString name(int index);
    static Type type(int index);
    static bool isReadOnly(int index);
    // The index of the property named `name` (case ignored), or -1.
    static int indexOf(const QString& name);
    // As indexOf, also knowing the names DOCPROPERTY fields use
    // ("LastSavedBy", "CreateTime", "NameofApplication", ...).
    static int indexOfFieldName(const QString& name);

    // The value in the property's type; nullopt when the document holds
    // none for a property Word then has no value for (the dates, Format,
    // and the presentation counts). Text properties the document lacks
    // are "", Word's own counts 0. Stored text that does not read as the
    // property's type is given as text.
    std::optional<ole::OleVariant> value(int index);
    // As value(), or the failure naming the document when there is none
    // (a caller that expects it reads it without a throw).
    ole::OleAnswer requiredValue(int index);
    // Stores `value` converted to the property's type. Raises for the
    // read-only statistics and for a value that does not convert. Returns
    // whether the package changed.
    bool setValue(int index, const ole::OleVariant& value);

private:
    [[noreturn]] void raise(const QString& tail) const;

    DocumentModel& FModel;
};

} // namespace scribane::word
