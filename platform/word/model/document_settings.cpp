/*
 * Reads and edits the children of one w:settings part through pugixml: document protection, write
 * protection, revision tracking and the attached-template link. Every reader goes through
 * element(), which gives an empty node when the part is null or the child is absent. Each writer
 * that changes the tree calls markChanged() on the part. New children are placed by
 * ensureElement() at their index in kSettingsOrder, so the part keeps schema order. Password
 * hashes are checked in ISO form (hashValue, saltValue, spinCount) or legacy form (hash, salt,
 * cryptSpinCount), and are always written back in ISO form.
 */
#include "platform/word/model/document_settings.h"

#include "platform/word/model/password_hash.h"
#include "platform/word/package/package_crypto.h"
#include "platform/word/story/story_catalog.h"

#include <QRandomGenerator>

#include <cstring>

namespace scribane::word {

namespace {

// The children of w:settings in schema order, as far as the stand-in adds them.
const char* const kSettingsOrder[] = {
    "writeProtection", "view", "zoom", "removePersonalInformation", "removeDateAndTime", "doNotDisplayPageBoundaries",
    "displayBackgroundShape", "printPostScriptOverText", "printFractionalCharacterWidth", "printFormsData",
    "embedTrueTypeFonts", "embedSystemFonts", "saveSubsetFonts", "saveFormsData", "mirrorMargins",
    "alignBordersAndEdges", "bordersDoNotSurroundHeader", "bordersDoNotSurroundFooter", "gutterAtTop",
    "hideSpellingErrors", "hideGrammaticalErrors", "activeWritingStyle", "proofState", "formsDesign",
    "attachedTemplate", "linkStyles", "stylePaneFormatFilter", "stylePaneSortMethod", "documentType", "mailMerge",
    "revisionView", "trackRevisions", "doNotTrackMoves", "doNotTrackFormatting", "documentProtection",
    "autoFormatOverride", "styleLockTheme", "styleLockQFSet", "defaultTabStop", "autoHyphenation",
    "consecutiveHyphenLimit", "hyphenationZone", "doNotHyphenateCaps", "showEnvelope", "summaryLength",
    "clickAndTypeStyle", "defaultTableStyle", "evenAndOddHeaders", "bookFoldRevPrinting", "bookFoldPrinting",
    "bookFoldPrintingSheets", "drawingGridHorizontalSpacing", "drawingGridVerticalSpacing",
    "displayHorizontalDrawingGridEvery", "displayVerticalDrawingGridEvery", "doNotUseMarginsForDrawingGridOrigin",
    "drawingGridHorizontalOrigin", "drawingGridVerticalOrigin", "doNotShadeFormData", "noPunctuationKerning",
    "characterSpacingControl", "printTwoOnOne", "strictFirstAndLastChars", "noLineBreaksAfter",
    "noLineBreaksBefore", "savePreviewPicture", "doNotValidateAgainstSchema", "saveInvalidXml", "ignoreMixedContent",
    "alwaysShowPlaceholderText", "doNotDemarcateInvalidXml", "saveXmlDataOnly", "useXSLTWhenSaving",
    "saveThroughXslt", "showXMLTags", "alwaysMergeEmptyNamespace", "updateFields", "hdrShapeDefaults", "footnotePr",
    "endnotePr", "compat", "docVars", "rsids", "mathPr", "attachedSchema", "themeFontLang", "clrSchemeMapping",
    "doNotIncludeSubdocsInStats", "doNotAutoCompressPictures", "forceUpgrade", "captions", "readModeInkLockDown",
    "smartTagType", "schemaLibrary", "shapeDefaults", "doNotEmbedSmartTags", "decimalSymbol", "listSeparator",
};

// Index of `local` in kSettingsOrder by linear search, or -1 for a name not in the list;
// ensureElement compares these indexes to decide where a new child goes.
int settingsOrder(const char* local)
{
    for (size_t i = 0; i < std::size(kSettingsOrder); ++i)
        if (std::strcmp(kSettingsOrder[i], local) == 0)
            return static_cast<int>(i);
    return -1;
}

// Every attribute that either hash form may use; writeIsoHash strips all of them before writing,
// so legacy and ISO attributes are never left mixed on one element.
const char* const kHashAttributes[] = {"cryptProviderType", "cryptAlgorithmClass", "cryptAlgorithmType",
                                       "cryptAlgorithmSid", "cryptSpinCount", "cryptProvider", "algIdExt",
                                       "algIdExtSource", "cryptProviderTypeExt", "cryptProviderTypeExtSource",
                                       "hash", "salt", "algorithmName", "hashValue", "saltValue", "spinCount"};

// How many spins checking the element's hash would take (0 without a hash).
quint32 spinsOf(const pugi::xml_node& element, const XmlNames& names)
{
    auto attribute = [&](const char* local) { return QString::fromUtf8(element.attribute(names.name(Ns::W, local).c_str()).value()); };
    // The ISO form is checked first, so it decides when both forms are present; a spin count that
    // is missing or not a number reads as 0.
    if (!attribute("hashValue").isEmpty())
        return attribute("spinCount").toUInt();
    if (!attribute("hash").isEmpty())
        return attribute("cryptSpinCount").toUInt();
    return 0;
}

// A hash that asks for more spins than Word allows matches no password: it is
// never spun.
bool hashMatches(const pugi::xml_node& element, const XmlNames& names, const QString& password)
{
    if (spinsOf(element, names) > kMostSpins)
        return false;
    auto attribute = [&](const char* local) { return QString::fromUtf8(element.attribute(names.name(Ns::W, local).c_str()).value()); };
    const QString isoHash = attribute("hashValue");
    // ISO form: the password itself is spun with the named algorithm, the base64-decoded salt and
    // the stored count, and the result is compared with the decoded hashValue.
    if (!isoHash.isEmpty()) {
        const HashAlgorithm algorithm = hashAlgorithmFromName(attribute("algorithmName"));
        const QByteArray salt = QByteArray::fromBase64(attribute("saltValue").toLatin1());
        const auto spins = attribute("spinCount").toUInt();
        return spinHash(algorithm, password, salt, spins) == QByteArray::fromBase64(isoHash.toLatin1());
    }
    const QString legacyHash = attribute("hash");
    // Legacy form: the password first goes through legacyPasswordKey, and the algorithm comes from
    // cryptAlgorithmSid, taken as 4 when that attribute is empty or absent.
    if (!legacyHash.isEmpty()) {
        const HashAlgorithm algorithm = hashAlgorithmFromSid(attribute("cryptAlgorithmSid").isEmpty() ? 4 : attribute("cryptAlgorithmSid").toInt());
        const QByteArray salt = QByteArray::fromBase64(attribute("salt").toLatin1());
        const auto spins = attribute("cryptSpinCount").toUInt();
        return spinHash(algorithm, legacyPasswordKey(password), salt, spins) == QByteArray::fromBase64(legacyHash.toLatin1());
    }
    // With no hash in either form, any password matches, the empty one included.
    return true;
}

bool hasHash(const pugi::xml_node& element, const XmlNames& names)
{
    return element.attribute(names.name(Ns::W, "hashValue").c_str()) || element.attribute(names.name(Ns::W, "hash").c_str());
}

// Clears both hash forms, then for a non-empty password writes a SHA-512 hash over a fresh salt;
// an empty password leaves the element with no hash attributes at all.
void writeIsoHash(pugi::xml_node element, const XmlNames& names, const QString& password)
{
    for (const char* local : kHashAttributes)
        element.remove_attribute(names.name(Ns::W, local).c_str());
    if (password.isEmpty())
        return;
    QByteArray salt(16, '\0');
    // generate() fills the 16 bytes as four quint32 words taken from the system random source.
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(salt.data()), reinterpret_cast<quint32*>(salt.data() + salt.size()));
    constexpr quint32 spins = 100000;
    const QByteArray hash = spinHash(HashAlgorithm::Sha512, password, salt, spins);
    element.append_attribute(names.name(Ns::W, "algorithmName").c_str()).set_value("SHA-512");
    element.append_attribute(names.name(Ns::W, "hashValue").c_str()).set_value(hash.toBase64().constData());
    element.append_attribute(names.name(Ns::W, "saltValue").c_str()).set_value(salt.toBase64().constData());
    element.append_attribute(names.name(Ns::W, "spinCount").c_str()).set_value(spins);
}

} // namespace

// Returns an empty node when the part is null or has no such child; pugixml empty nodes test false
// and give empty attributes, so callers can chain calls on them.
pugi::xml_node DocumentSettings::element(const char* local) const
{
    if (!FPart)
        return {};
    return FPart->root().child(w(local).c_str());
}

// Returns the existing child if there is one. Otherwise the new child goes before the first
// element child with a greater schema index. Example: adding trackRevisions (index 31) to a part
// holding zoom (2) and compat (80) passes zoom and inserts before compat. With no later child it
// is appended. Children that are not in the list read as -1 and never stop the search.
pugi::xml_node DocumentSettings::ensureElement(const char* local)
{
    if (pugi::xml_node existing = element(local))
        return existing;
    pugi::xml_node root = FPart->root();
    const int order = settingsOrder(local);
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        const int other = settingsOrder(localName(child.name()));
        if (other > order)
            return root.insert_child_before(w(local).c_str(), child);
    }
    return root.append_child(w(local).c_str());
}

// No element gives -1. An enforcement of 0, false or off also gives -1; any other value, or no
// enforcement attribute, counts as enforced. w:edit then maps to the WdProtectionType number, and
// a missing or unrecognised edit gives -1.
int DocumentSettings::protectionType() const
{
    const pugi::xml_node protection = element("documentProtection");
    if (!protection)
        return -1;
    const XmlNames& names = FPart->names();
    const pugi::xml_attribute enforcement = protection.attribute(names.name(Ns::W, "enforcement").c_str());
    if (enforcement) {
        const char* v = enforcement.value();
        if (std::strcmp(v, "0") == 0 || std::strcmp(v, "false") == 0 || std::strcmp(v, "off") == 0)
            return -1;
    }
    const char* edit = protection.attribute(names.name(Ns::W, "edit").c_str()).value();
    if (std::strcmp(edit, "readOnly") == 0)
        return 3;
    if (std::strcmp(edit, "comments") == 0)
        return 1;
    if (std::strcmp(edit, "forms") == 0)
        return 2;
    if (std::strcmp(edit, "trackedChanges") == 0)
        return 0;
    return -1;
}

// Reads the spin count from whichever hash form is present; a missing element counts as 0 spins.
// At or below kMostSpins the answer is empty. Above it, the answer is a sentence such as "its
// documentProtection password hash asks for N spins, more than the M Word allows", where M is
// kMostSpins.
QString DocumentSettings::refusedSpins(const char* local) const
{
    const pugi::xml_node protection = element(local);
    const quint32 spins = protection ? spinsOf(protection, FPart->names()) : 0;
    if (spins <= kMostSpins)
        return QString();
    return QStringLiteral("its %1 password hash asks for %2 spins, more than the %3 Word allows")
        .arg(QString::fromLatin1(local), QString::number(spins), QString::number(kMostSpins));
}

// A missing documentProtection element matches any password; otherwise hashMatches decides, and it
// also accepts any password when the element carries no hash.
bool DocumentSettings::protectionPasswordMatches(const QString& password) const
{
    const pugi::xml_node protection = element("documentProtection");
    return !protection || hashMatches(protection, FPart->names(), password);
}

// When protection is absent or not enforced, nothing is done and any password succeeds. On a match
// only @w:enforcement is set to 0, and the attribute is added if it is absent. @w:edit and the
// hash stay, so protectionType reads -1 afterwards.
bool DocumentSettings::unprotect(const QString& password)
{
    if (protectionType() == -1)
        return true;
    if (!protectionPasswordMatches(password))
        return false;
    pugi::xml_node protection = element("documentProtection");
    const std::string name = w("enforcement");
    pugi::xml_attribute enforcement = protection.attribute(name.c_str());
    if (!enforcement)
        enforcement = protection.append_attribute(name.c_str());
    enforcement.set_value("0");
    FPart->markChanged();
    return true;
}

void DocumentSettings::protect(int type, const QString& password)
{
    // `type` indexes this array directly, so it must be 0 to 3; the order mirrors the numbers
    // protectionType returns.
    static const char* const edits[] = {"trackedChanges", "comments", "forms", "readOnly"};
    pugi::xml_node protection = ensureElement("documentProtection");
    const XmlNames& names = FPart->names();
    auto set = [&](const char* local, const char* value) {
        const std::string name = w(local);
        pugi::xml_attribute attribute = protection.attribute(name.c_str());
        if (!attribute)
            attribute = protection.append_attribute(name.c_str());
        attribute.set_value(value);
    };
    set("edit", edits[type]);
    set("enforcement", "1");
    // The stored hash is kept when it already agrees with `password`. An empty password keeps the
    // element only if it has no hash; a non-empty one keeps a stored hash only if it matches. In
    // every other case writeIsoHash rewrites: it strips an existing hash for an empty password,
    // and writes a fresh salt and hash for a new password.
    const bool keepHash = password.isEmpty() ? !hasHash(protection, names) : hasHash(protection, names) && hashMatches(protection, names, password);
    if (!keepHash)
        writeIsoHash(protection, names, password);
    FPart->markChanged();
}

// Only 1, true or on in @w:recommended count as recommended; a missing element or attribute means
// false.
bool DocumentSettings::readOnlyRecommended() const
{
    const pugi::xml_node protection = element("writeProtection");
    if (!protection)
        return false;
    const pugi::xml_attribute recommended = protection.attribute(w("recommended").c_str());
    if (!recommended)
        return false;
    const char* v = recommended.value();
    return std::strcmp(v, "1") == 0 || std::strcmp(v, "true") == 0 || std::strcmp(v, "on") == 0;
}

bool DocumentSettings::setReadOnlyRecommended(bool value)
{
    // Returning early leaves the part unmarked when the value is already what was asked.
    if (readOnlyRecommended() == value)
        return false;
    const std::string name = w("recommended");
    if (value) {
        pugi::xml_node protection = ensureElement("writeProtection");
        pugi::xml_attribute recommended = protection.attribute(name.c_str());
        if (!recommended)
            recommended = protection.append_attribute(name.c_str());
        recommended.set_value("1");
    } else {
        pugi::xml_node protection = element("writeProtection");
        protection.remove_attribute(name.c_str());
        if (!protection.first_attribute())
            FPart->root().remove_child(protection);
    }
    FPart->markChanged();
    return true;
}

// False when there is no element or no hash, so a document without a write password accepts any
// password.
bool DocumentSettings::writePasswordFails(const QString& password) const
{
    const pugi::xml_node protection = element("writeProtection");
    return protection && hasHash(protection, FPart->names()) && !hashMatches(protection, FPart->names(), password);
}

void DocumentSettings::setWritePassword(const QString& password)
{
    pugi::xml_node protection = element("writeProtection");
    // An absent element with an empty password needs no change and leaves the part unmarked.
    if (!protection && password.isEmpty())
        return;
    if (!protection)
        protection = ensureElement("writeProtection");
    writeIsoHash(protection, FPart->names(), password);
    // The element goes once no attribute remains. Example: removing the only hash from an element
    // without @w:recommended deletes the element.
    if (!protection.first_attribute())
        FPart->root().remove_child(protection);
    FPart->markChanged();
}

bool DocumentSettings::trackRevisions() const
{
    // False when the settings part is missing.
    return FPart && FPart->names().isOn(element("trackRevisions"));
}

QString DocumentSettings::attachedTemplateId() const
{
    const pugi::xml_node link = element("attachedTemplate");
    if (!link)
        return QString();
    // The r:id is read under whatever prefix the part binds to the relationships namespace.
    return QString::fromUtf8(link.attribute(FPart->names().name(Ns::R, "id").c_str()).value());
}

bool DocumentSettings::setAttachedTemplateId(const QString& id)
{
    if (id.isEmpty()) {
        pugi::xml_node link = element("attachedTemplate");
        // Removal reports no change when there is no element to remove.
        if (!link)
            return false;
        FPart->root().remove_child(link);
        FPart->markChanged();
        return true;
    }
    // When the part does not declare the relationships namespace, the first unused prefix among
    // xmlns:r, xmlns:r1, xmlns:r2 and so on is declared, with the strict or transitional URI to
    // match the part. refreshNames() makes that prefix visible to names() before the r:id name is
    // built.
    if (!FPart->names().has(Ns::R)) {
        std::string declaration = "xmlns:r";
        for (int n = 1; FPart->root().attribute(declaration.c_str()); ++n)
            declaration = "xmlns:r" + std::to_string(n);
        FPart->root().append_attribute(declaration.c_str()).set_value(namespaceUris(Ns::R)[FPart->names().isStrict() ? 1 : 0]);
        FPart->refreshNames();
    }
    const std::string name = FPart->names().name(Ns::R, "id");
    pugi::xml_node link = ensureElement("attachedTemplate");
    pugi::xml_attribute attribute = link.attribute(name.c_str());
    // The same id already stored means no change, and the part is not marked.
    if (attribute && id == QString::fromUtf8(attribute.value()))
        return false;
    if (!attribute)
        attribute = link.append_attribute(name.c_str());
    attribute.set_value(id.toUtf8().constData());
    FPart->markChanged();
    return true;
}

} // namespace scribane::word
