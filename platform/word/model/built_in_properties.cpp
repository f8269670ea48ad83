/*
 * Maps each built-in document property, by its index in a fixed table, to where the package stores
 * it, and reads or writes it there. value() and setValue() look up the table row and pick the
 * part. Core rows use the core-properties part. App rows use the extended-properties part, in the
 * strict or transitional flavour that the package's officeDocument relationship shows. The row's
 * element is then found among that part root's children by local name and namespace URI. Reading
 * turns the element's text into the row's type, with a per-row rule for absent values. Writing
 * converts the value to text, edits the part through editRelatedPart and tells the model when
 * something changed.
 */
#include "platform/word/model/built_in_properties.h"

#include "platform/word/model/document_model.h"
#include "platform/word/model/property_dates.h"
#include "platform/word/model/property_parts.h"
#include "platform/word/word_error.h"

#include <QFileInfo>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace scribane::word {

using ole::OleVariant;
using Type = BuiltInProperties::Type;

namespace {

// Namespace URIs matched against the declarations in the property parts; the strict variants are
// accepted when reading app elements and are chosen when a strict package needs a new app part.
const char kCoreNs[] = "http://schemas.openxmlformats.org/package/2006/metadata/core-properties";
const char kDcNs[] = "http://purl.org/dc/elements/1.1/";
const char kDcTermsNs[] = "http://purl.org/dc/terms/";
const char kDcmiTypeNs[] = "http://purl.org/dc/dcmitype/";
const char kXsiNs[] = "http://www.w3.org/2001/XMLSchema-instance";
const char kAppNs[] = "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties";
const char kAppStrictNs[] = "http://purl.oclc.org/ooxml/officeDocument/extendedProperties";
const char kVtNs[] = "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes";
const char kVtStrictNs[] = "http://purl.oclc.org/ooxml/officeDocument/docPropsVTypes";

// Where a property is stored.
enum class Store {
    Dc,      // a dc: element of docProps/core.xml
    Cp,      // a cp: element of docProps/core.xml
    DcTerms, // a dcterms: element of docProps/core.xml (W3CDTF dates)
    App,     // an element of docProps/app.xml
    FileSize // the size of the document's file
};

// What a property the document lacks reads as.
enum class Unset {
    Empty, // "" for text, 0 for numbers
    None,  // no value: Value raises
};

// One row of the property table. element is a local name matched whatever its prefix; it is null
// only in the FileSize row, which value() handles before any element lookup.
struct Property {
    const char* name;
    const char* fieldName; // the DOCPROPERTY field's name, when it differs
    Type type;
    Store store;
    const char* element;
    bool readOnly;
    Unset unset;
};

// Short aliases so the table rows stay on one line; the type values are shared with the custom
// properties.
constexpr Type String = CustomProperties::String;
constexpr Type Number = CustomProperties::Number;
constexpr Type Date = CustomProperties::Date;

// In WdBuiltInProperty order.
const Property kProperties[] = {
    {"Title", nullptr, String, Store::Dc, "title", false, Unset::Empty},
    {"Subject", nullptr, String, Store::Dc, "subject", false, Unset::Empty},
    {"Author", nullptr, String, Store::Dc, "creator", false, Unset::Empty},
    {"Keywords", nullptr, String, Store::Cp, "keywords", false, Unset::Empty},
    {"Comments", nullptr, String, Store::Dc, "description", false, Unset::Empty},
    {"Template", nullptr, String, Store::App, "Template", false, Unset::Empty},
    {"Last author", "LastSavedBy", String, Store::Cp, "lastModifiedBy", false, Unset::Empty},
    {"Revision number", "RevisionNumber", String, Store::Cp, "revision", false, Unset::Empty},
    {"Application name", "NameofApplication", String, Store::App, "Application", false, Unset::Empty},
    {"Last print date", "LastPrinted", Date, Store::Cp, "lastPrinted", false, Unset::None},
    {"Creation date", "CreateTime", Date, Store::DcTerms, "created", false, Unset::None},
    {"Last save time", "LastSavedTime", Date, Store::DcTerms, "modified", false, Unset::None},
    {"Total editing time", "TotalEditingTime", Number, Store::App, "TotalTime", true, Unset::Empty},
    {"Number of pages", "Pages", Number, Store::App, "Pages", true, Unset::Empty},
    {"Number of words", "Words", Number, Store::App, "Words", true, Unset::Empty},
    {"Number of characters", "Characters", Number, Store::App, "Characters", true, Unset::Empty},
    {"Security", nullptr, Number, Store::App, "DocSecurity", false, Unset::Empty},
    {"Category", nullptr, String, Store::Cp, "category", false, Unset::Empty},
    {"Format", nullptr, String, Store::App, "PresentationFormat", false, Unset::None},
    {"Manager", nullptr, String, Store::App, "Manager", false, Unset::Empty},
    {"Company", nullptr, String, Store::App, "Company", false, Unset::Empty},
    {"Number of bytes", "Bytes", Number, Store::FileSize, nullptr, true, Unset::None},
    {"Number of lines", "Lines", Number, Store::App, "Lines", true, Unset::Empty},
    {"Number of paragraphs", "Paragraphs", Number, Store::App, "Paragraphs", true, Unset::Empty},
    {"Number of slides", nullptr, Number, Store::App, "Slides", true, Unset::None},
    {"Number of notes", nullptr, Number, Store::App, "Notes", true, Unset::None},
    {"Number of hidden Slides", nullptr, Number, Store::App, "HiddenSlides", true, Unset::None},
    {"Number of multimedia clips", nullptr, Number, Store::App, "MMClips", true, Unset::None},
    {"Hyperlink base", "HyperlinkBase", String, Store::App, "HyperlinkBase", false, Unset::Empty},
    {"Number of characters (with spaces)", "CharactersWithSpaces", Number, Store::App, "CharactersWithSpaces", true, Unset::Empty},
    {"Content type", nullptr, String, Store::Cp, "contentType", false, Unset::Empty},
    {"Content status", nullptr, String, Store::Cp, "contentStatus", false, Unset::Empty},
    {"Language", nullptr, String, Store::Dc, "language", false, Unset::Empty},
    {"Document version", nullptr, String, Store::Cp, "version", false, Unset::Empty},
};

// 34 rows, so valid indexes run from 0 to 33.
constexpr int kCount = static_cast<int>(std::size(kProperties));

// Indexes the table directly, so callers must pass an index from 0 to kCount - 1.
const Property& at(int index)
{
    return kProperties[index];
}

// A package counts as strict when the type of its root officeDocument relationship lies under the
// strict namespace base; a package without that relationship is treated as transitional.
bool isStrictPackage(Package& package)
{
    const Relationship* main = package.relationships(QString()).firstOfType(QStringLiteral("officeDocument"));
    return main && main->type.startsWith(QLatin1String("http://purl.oclc.org/ooxml/"));
}

// Describes the core-properties part to findRelatedPart and editRelatedPart: relationship name,
// full relationship type, content type, default part name, and the XML a new part starts from,
// which declares every prefix the core rows use.
RelatedPartKind coreKind()
{
    return {{QStringLiteral("core-properties")},
            QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties"),
            QStringLiteral("application/vnd.openxmlformats-package.core-properties+xml"),
            QStringLiteral("docProps/core.xml"),
            QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<cp:coreProperties xmlns:cp=\"") + kCoreNs +
                "\" xmlns:dc=\"" + kDcNs + "\" xmlns:dcterms=\"" + kDcTermsNs + "\" xmlns:dcmitype=\"" + kDcmiTypeNs +
                "\" xmlns:xsi=\"" + kXsiNs + "\"></cp:coreProperties>"};
}

// Both spellings of the relationship name are listed so an existing part is found in either
// flavour; only the relationship type and the namespaces of a new part follow `strict`.
RelatedPartKind appKind(bool strict)
{
    return {{QStringLiteral("extended-properties"), QStringLiteral("extendedProperties")},
            strict ? QStringLiteral("http://purl.oclc.org/ooxml/officeDocument/relationships/extendedProperties")
                   : QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties"),
            QStringLiteral("application/vnd.openxmlformats-officedocument.extended-properties+xml"),
            QStringLiteral("docProps/app.xml"),
            QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<Properties xmlns=\"") +
                (strict ? kAppStrictNs : kAppNs) + "\" xmlns:vt=\"" + (strict ? kVtStrictNs : kVtNs) + "\"></Properties>"};
}

// Dc, Cp and DcTerms rows live in the core part; App rows live in the app part, and FileSize never
// reaches a part.
bool isCore(Store store)
{
    return store == Store::Dc || store == Store::Cp || store == Store::DcTerms;
}

// The namespace URIs of a store and the prefix a new declaration takes.
std::initializer_list<const char*> namespacesOf(Store store)
{
    // Static, so the returned lists refer to backing arrays that outlive the call; a list built
    // locally would end with the function.
    static const std::initializer_list<const char*> dc = {kDcNs};
    static const std::initializer_list<const char*> cp = {kCoreNs};
    static const std::initializer_list<const char*> dcTerms = {kDcTermsNs};
    // App elements match either the transitional or the strict namespace, so one table row serves
    // both package flavours.
    static const std::initializer_list<const char*> app = {kAppNs, kAppStrictNs};
    switch (store) {
    case Store::Dc:
        return dc;
    case Store::Cp:
        return cp;
    case Store::DcTerms:
        return dcTerms;
    case Store::App:
    case Store::FileSize:
        break;
    }
    // FileSize falls through to the app list; it never has an element to look up.
    return app;
}

const char* preferredPrefix(Store store)
{
    switch (store) {
    case Store::Dc:
        return "dc";
    case Store::Cp:
        return "cp";
    case Store::DcTerms:
        return "dcterms";
    case Store::App:
    case Store::FileSize:
        break;
    }
    return "ep";
}

// The namespace URI of an element's prefix, declared on the element itself
// or on the root ("" when neither declares it).
const char* namespaceOf(const pugi::xml_node& element, const pugi::xml_node& root)
{
    // For "dc:title" the declaration looked for is "xmlns:dc"; for an unprefixed "Template" it is
    // the default "xmlns".
    const char* name = element.name();
    const char* colon = std::strchr(name, ':');
    const std::string declaration = colon ? "xmlns:" + std::string(name, static_cast<size_t>(colon - name)) : std::string("xmlns");
    // Only the element and the root are checked, not ancestors in between; property elements are
    // direct children of the root.
    for (const pugi::xml_node& node : {element, root})
        if (const pugi::xml_attribute attribute = node.attribute(declaration.c_str()))
            return attribute.value();
    // An empty URI matches none of a store's namespaces, so an element whose prefix is undeclared
    // is skipped.
    return "";
}

// The property's element among the root's children, or null.
pugi::xml_node findElement(const pugi::xml_node& root, const Property& property)
{
    // The local name is compared first and the namespace second, so an element with the right
    // local name in a foreign namespace is passed over. The first match in document order wins.
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element || std::strcmp(localName(child.name()), property.element) != 0)
            continue;
        const char* uri = namespaceOf(child, root);
        for (const char* wanted : namespacesOf(property.store))
            if (std::strcmp(uri, wanted) == 0)
                return child;
    }
    return {};
}

// Every piece of text inside `element` (cp:keywords may hold cp:value children).
QString textOf(const pugi::xml_node& element)
{
    // Walks all descendants depth-first without recursion, joining pcdata and CDATA in document
    // order; for example, <cp:keywords>a<cp:value>b</cp:value></cp:keywords> reads as "ab".
    QByteArray text;
    for (pugi::xml_node node = element.first_child(); node;) {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
            text += node.value();
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        // Climbs until a node with a next sibling is found; stopping at `element` keeps the walk
        // inside its subtree.
        while (node && node != element && !node.next_sibling())
            node = node.parent();
        if (!node || node == element)
            break;
        node = node.next_sibling();
    }
    // A null element has no children, so it yields "".
    return QString::fromUtf8(text);
}

// Lets setValue rewrite an element that holds child elements, such as cp:value entries, even when
// its joined text already equals the new text.
bool hasChildElement(const pugi::xml_node& element)
{
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element)
            return true;
    return false;
}

// The text a property the document lacks reads as (null when it has no value then).
QString unsetText(const Property& property)
{
    // Used only by setValue's no-op test. Writing 0 to an absent "Number of pages" gives "0",
    // equal to this, so the part is left alone. Writing 0 to an absent "Number of slides" compares
    // "0" with a null string and adds the element. Qt treats null and empty strings as equal, so
    // writing "" to any absent text row changes nothing.
    if (property.unset == Unset::None)
        return QString();
    return property.type == Number ? QStringLiteral("0") : QStringLiteral("");
}

// The element the property is written to, added after the root's last
// element when missing (dates in dcterms: with their xsi:type).
pugi::xml_node ensureElement(pugi::xml_node root, const Property& property)
{
    // An existing element is reused whatever prefix it carries, and the caller overwrites its
    // content in place.
    if (pugi::xml_node existing = findElement(root, property))
        return existing;
    const std::string prefix = ensurePrefix(root, namespacesOf(property.store), preferredPrefix(property.store));
    const std::string name = qualified(prefix, property.element);
    // A new element goes right after the last element child rather than at the very end, so any
    // trailing non-element nodes stay after it.
    pugi::xml_node last;
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element)
            last = child;
    pugi::xml_node element = last ? root.insert_child_after(name.c_str(), last) : root.append_child(name.c_str());
    // Core dates carry xsi:type set to W3CDTF in the dcterms namespace, using whichever prefixes
    // ensurePrefix settled on, because their text is written as W3CDTF.
    if (property.store == Store::DcTerms) {
        const std::string xsi = ensurePrefix(root, {kXsiNs}, "xsi");
        element.append_attribute(qualified(xsi, "type").c_str()).set_value(qualified(prefix, "W3CDTF").c_str());
    }
    return element;
}

} // namespace

int BuiltInProperties::count()
{
    return kCount;
}

QString BuiltInProperties::name(int index)
{
    return QString::fromLatin1(at(index).name);
}

BuiltInProperties::Type BuiltInProperties::type(int index)
{
    return at(index).type;
}

bool BuiltInProperties::isReadOnly(int index)
{
    return at(index).readOnly;
}

// Linear, case-insensitive scan of the display names; for example, "last AUTHOR" gives 6.
int BuiltInProperties::indexOf(const QString& name)
{
    for (int index = 0; index < kCount; ++index)
        if (name.compare(QLatin1String(at(index).name), Qt::CaseInsensitive) == 0)
            return index;
    return -1;
}

// Display names win over field names, and rows with a null field name match only by display name.
// "LastSavedBy" is no display name, so the second loop finds row 6.
int BuiltInProperties::indexOfFieldName(const QString& name)
{
    const int index = indexOf(name);
    if (index >= 0)
        return index;
    for (int other = 0; other < kCount; ++other)
        if (at(other).fieldName && name.compare(QLatin1String(at(other).fieldName), Qt::CaseInsensitive) == 0)
            return other;
    return -1;
}

void BuiltInProperties::raise(const QString& tail) const
{
    raiseDocumentError(FModel.displayName(), tail);
}

// The part is looked up afresh on every call, so an element or part added by setValue is seen at
// once.
std::optional<OleVariant> BuiltInProperties::value(int index)
{
    const Property& property = at(index);
    Package& package = FModel.package();
    // The byte count is read from the file on disk, not from the package in memory, so it reflects
    // the last save. A document without a full name has no value. Sizes above INT32_MAX are
    // clamped so they fit a VT_I4.
    if (property.store == Store::FileSize) {
        if (FModel.fullName().isEmpty())
            return std::nullopt;
        return OleVariant(std::int32_t(std::min<qint64>(QFileInfo(FModel.fullName()).size(), INT32_MAX)));
    }
    // With no related part the name is empty, the root is null and findElement returns null, so
    // the absence rules below apply.
    const QString partName =
        findRelatedPart(package, QString(), isCore(property.store) ? coreKind() : appKind(isStrictPackage(package)));
    const XmlPart* part = partName.isEmpty() ? nullptr : package.part(partName);
    const pugi::xml_node element = findElement(part ? part->root() : pugi::xml_node(), property);
    const QString text = textOf(element);
    // Dates and numbers whose text is blank count as absent too; a string row keeps an empty
    // element as "".
    if (!element || (property.type != String && text.trimmed().isEmpty())) {
        if (property.unset == Unset::None)
            return std::nullopt;
        // A missing "Title" reads as "", a missing "Number of pages" as 0, and a missing "Creation
        // date" as nullopt.
        return property.type == Number ? OleVariant(std::int32_t(0)) : OleVariant(QString());
    }
    if (property.type == Date)
        return dateFromW3cdtf(text).value_or(OleVariant(text));
    if (property.type == Number) {
        try {
            // changeType throws EOleSysError for text that does not convert to VT_I4, which the
            // catch below turns into the text itself.
            return OleVariant(text).changeType(ole::VT_I4);
        } catch (const ole::EOleSysError&) {
            return OleVariant(text); // not a number: shown as stored
        }
    }
    return OleVariant(text);
}

// Returns the absent case as a failure value instead of raising, with a message that names the
// property by its display name.
ole::OleAnswer BuiltInProperties::requiredValue(int index)
{
    std::optional<OleVariant> found = value(index);
    if (!found)
        return ole::OleAnswer{OleVariant(), documentFailure(FModel.displayName(),
                                                            QStringLiteral(": the document property \"%1\" has no value.").arg(name(index)))};
    return ole::OleAnswer{std::move(*found), std::nullopt};
}

bool BuiltInProperties::setValue(int index, const OleVariant& value)
{
    const Property& property = at(index);
    // raise does not return, so read-only rows stop here before anything is converted or edited.
    if (property.readOnly)
        raise(QStringLiteral(": the document property \"%1\" is a statistic Word keeps itself and cannot be set.").arg(name(index)));
    QString text;
    // Any throw from converting happens here, before the part is touched, so a failed conversion
    // leaves the package unchanged.
    if (property.type == Date)
        text = w3cdtfFromDate(value);
    else if (property.type == Number)
        text = QString::number(value.toInt());
    else
        text = value.toString();

    Package& package = FModel.package();
    // The same part choice as in value(), so what is written is read back from the same place.
    const RelatedPartKind kind = isCore(property.store) ? coreKind() : appKind(isStrictPackage(package));
    const bool changed = editRelatedPart(package, QString(), kind, [&](XmlPart& part) {
        pugi::xml_node element = findElement(part.root(), property);
        // Nothing is written in two cases. One is an existing element with equal text and no child
        // elements. The other is a missing element whose new text equals what absence reads as. In
        // both, the lambda returns false.
        if (element ? textOf(element) == text && !hasChildElement(element) : text == unsetText(property))
            return false;
        element = ensureElement(part.root(), property);
        // Every child goes, cp:value entries and comments included, so the element ends up holding
        // only the new text; empty text leaves the element present but empty.
        while (element.first_child())
            element.remove_child(element.first_child());
        if (!text.isEmpty())
            element.append_child(pugi::node_pcdata).set_value(text.toUtf8().constData());
        return true;
    });
    // noteChange runs only when editRelatedPart reports a change, so setting a value that is
    // already stored does not mark the document modified.
    if (changed)
        FModel.noteChange();
    return changed;
}

} // namespace scribane::word
