#pragma once
// One open document: its package, stories, settings and the state Word keeps
// for it (read-only, Saved). The automation objects are views on this.

#include "platform/word/model/custom_properties.h"
#include "platform/word/model/document_settings.h"
#include "platform/word/package/package.h"
#include "platform/word/story/story_catalog.h"
#include "platform/word/vba/vba_project.h"

#include <QString>

#include <memory>
#include <optional>

namespace scribane::word {

class DocumentModel {
public:
    struct OpenOptions {
        bool readOnly = false;
        QString password; // to open a package that has one
        QString writePassword;
    };
    static std::unique_ptr<DocumentModel> open(const QString& path, const OpenOptions& options);
    static std::unique_ptr<DocumentModel> createBlank();

    Package& package() { return *FPackage; }
    StoryCatalog& stories() { return *FStories; }
    DocumentSettings settings();
    // The custom document properties (none without docProps/custom.xml).
    CustomProperties customProperties();

    // The full path ("" for a new document never saved).
    QString fullName() const { return FPackage->path(); }
    // What messages call the document: its full path, or "Document".
    QString displayName() const;
    bool isReadOnly() const { return FReadOnly; }

    // Word's dirty flag: False only after a real change.
    bool saved() const { return FSaved; }
    void setSaved(bool saved) { FSaved = saved; }
    void noteChange() { FSaved = false; }

    // Writes the document to its file; raises for a read-only document.
    // `then` Close when the document is closed right after (see Package::save).
    void save(Package::AfterSave then = Package::AfterSave::ReadAgain);
    // Writes the document to a new file and moves there. `fileFormat` 0
    // keeps the document's own format. A non-empty `password` encrypts the
    // file with it; an empty one keeps the document's own password to open,
    // so a document opened encrypted is never written in the clear. `writePassword` replaces the write
    // password ("" removes it; nullopt keeps the one the document has).
    void saveAs(const QString& path, int fileFormat, const QString& password, const std::optional<QString>& writePassword,
                bool readOnlyRecommended);

    // Protection and revision tracking as the settings part says; read
    // again only after that part was edited or loaded anew.
    int protectionType();
    // How a change the protection refuses can be made: "unprotect it first",
    // or, for a protection whose password hash asks for more spins than Word
    // allows (no password removes it), why it cannot be unprotected.
    QString unprotectAdvice();
    bool trackRevisions();
    // Both at once (what a search that may edit asks).
    struct EditSettings {
        int protectionType = -1;
        bool trackRevisions = false;
    };
    EditSettings editSettings();
    // Raises "The password is incorrect." (naming the document) on a wrong password.
    void unprotect(const QString& password);
    // Raises when the document is protected already or the type is invalid.
    void protect(int type, const QString& password);

    bool readOnlyRecommended();
    void setReadOnlyRecommended(bool value);

    // The VBA project, read on first use; null for a package without one.
    // Raises naming the document when the project is damaged.
    VbaProject* vbaProject();

    // Tracked changes in every story part.
    int revisionsCount();
    // Accepts every tracked change in every story part.
    void acceptAllRevisions();

private:
    DocumentModel() = default;
    [[noreturn]] void raise(const QString& tail) const;
    [[noreturn]] void raiseReadOnly() const;
    // Puts a changed VBA project into the package (before it is written).
    void storeVbaProject();

    std::unique_ptr<Package> FPackage;
    std::unique_ptr<StoryCatalog> FStories;
    std::unique_ptr<VbaProject> FVbaProject;
    bool FReadOnly = false;
    bool FSaved = true;

    // The settings part, or null.
    XmlPart* settingsPart();
    // What the settings part said when it had this serial and edit count.
    struct SettingsFacts {
        bool known = false;
        const XmlPart* part = nullptr;
        quint64 serial = 0;
        quint64 edits = 0;
        EditSettings values;
    };
    SettingsFacts FSettingsFacts;
    const SettingsFacts& settingsFacts();
};

} // namespace scribane::word
