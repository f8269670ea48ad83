#pragma once
// The parts of settings.xml the stand-in reads and writes: document
// protection (ProtectionType, Protect, Unprotect), write protection
// (ReadOnlyRecommended and the write password), revision tracking and the
// attached template's link.

#include "platform/word/package/xml_part.h"

#include <QString>

namespace scribane::word {

class DocumentSettings {
public:
    // `settings` may be null (a package without settings); writes then fail.
    explicit DocumentSettings(XmlPart* settings) : FPart(settings) {}

    // WdProtectionType: -1 none (or enforcement off), 0 tracked changes,
    // 1 comments, 2 forms, 3 read-only.
    int protectionType() const;
    // Why the password hash of the settings element `local`
    // ("documentProtection", "writeProtection") cannot be checked: it asks
    // for more spins than Word allows; "" when it can (or there is none).
    // Such a hash matches no password.
    QString refusedSpins(const char* local) const;
    // Whether `password` opens the protection: true without a hash.
    bool protectionPasswordMatches(const QString& password) const;
    // Turns enforcement off (the hash stays, so protecting again with the
    // same password changes nothing). Returns false for a wrong password.
    bool unprotect(const QString& password);
    // Writes @w:edit and @w:enforcement; a non-empty password that differs
    // from the stored one is written in ISO form (SHA-512, 16-byte salt,
    // 100000 spins); an empty one removes the hash.
    void protect(int type, const QString& password);

    bool readOnlyRecommended() const;
    // Returns whether anything changed.
    bool setReadOnlyRecommended(bool value);
    // Whether w:writeProtection holds a hash that `password` does not match.
    bool writePasswordFails(const QString& password) const;
    // Replaces the write-protection hash (empty: removes it).
    void setWritePassword(const QString& password);

    bool trackRevisions() const;

    // The relationship id of w:attachedTemplate ("" without one).
    QString attachedTemplateId() const;
    // Points w:attachedTemplate at the relationship `id`, adding the element
    // (and the r: declaration) when missing; "" removes the element.
    // Returns whether anything changed.
    bool setAttachedTemplateId(const QString& id);

private:
    pugi::xml_node element(const char* local) const;
    pugi::xml_node ensureElement(const char* local);
    std::string w(const char* local) const { return FPart->names().name(Ns::W, local); }

    XmlPart* FPart;
};

} // namespace scribane::word
