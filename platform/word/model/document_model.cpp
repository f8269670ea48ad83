/*
 * Owns an opened or blank package and the story catalog built over it, and carries the
 * document-level state and operations built on that package. These cover read-only status,
 * protection and revision tracking from the settings part, custom properties, the VBA project,
 * saving and protection changes. Edits go through the package, the model records them with
 * noteChange, and failures are raised as document errors naming the file, or "Document" when it
 * has no path. The VBA project is read lazily from its part and written back before each save. It
 * is dropped after saving so the next request reads it from the new file.
 */
#include "platform/word/model/document_model.h"

#include "platform/word/story/revisions.h"
#include "platform/word/vba/vba_error.h"
#include "platform/word/word_error.h"

namespace scribane::word {

std::unique_ptr<DocumentModel> DocumentModel::open(const QString& path, const OpenOptions& options)
{
    std::unique_ptr<DocumentModel> model(new DocumentModel);
    model->FPackage = Package::open(path, options.password);
    // The package must exist first, since the story catalog is built over it.
    model->FStories = std::make_unique<StoryCatalog>(*model->FPackage);
    // Read-only: as asked, for a file without its owner-write bit, for a write
    // password that fails, and for a file another session holds for editing.
    bool readOnly = options.readOnly || !model->FPackage->ownerMayWrite();
    // Settings are consulted only when the file could be written at all; a write-protection spin
    // count the settings refuse stops the open with an error instead of opening read-only.
    if (!readOnly) {
        const DocumentSettings settings = model->settings();
        if (const QString refused = settings.refusedSpins("writeProtection"); !refused.isEmpty())
            model->raise(QStringLiteral(" cannot be opened: ") + refused + QLatin1Char('.'));
        readOnly = settings.writePasswordFails(options.writePassword);
    }
    // Because || short-circuits, holdForEditing is asked only when the document is not already
    // read-only, so a read-only open never takes the hold.
    model->FReadOnly = readOnly || !model->FPackage->holdForEditing();
    return model;
}

std::unique_ptr<DocumentModel> DocumentModel::createBlank()
{
    std::unique_ptr<DocumentModel> model(new DocumentModel);
    // save() raises while the package has no path, so a document that starts blank goes through
    // saveAs first.
    model->FPackage = Package::createBlank();
    model->FStories = std::make_unique<StoryCatalog>(*model->FPackage);
    return model;
}

XmlPart* DocumentModel::settingsPart()
{
    // The settings part is found through the main part's relationships; when there is none the
    // result is null, which DocumentSettings is given as it is.
    const QString name = FPackage->relatedPartOfType(FPackage->mainPartName(), QStringLiteral("settings"));
    return name.isEmpty() ? nullptr : FPackage->part(name);
}

DocumentSettings DocumentModel::settings()
{
    return DocumentSettings(settingsPart());
}

// Every search and edit asks for protection and revision tracking; the
// settings part is read again only when it is another one, was loaded
// again or was edited since.
const DocumentModel::SettingsFacts& DocumentModel::settingsFacts()
{
    XmlPart* part = settingsPart();
    SettingsFacts& facts = FSettingsFacts;
    // The cache holds when the same part pointer comes back with its serial and edit count
    // unchanged; with no settings part, a cached null is enough.
    if (facts.known && facts.part == part && (!part || (facts.serial == part->serial() && facts.edits == part->edits())))
        return facts;
    const DocumentSettings settings(part);
    facts = {true, part, part ? part->serial() : 0, part ? part->edits() : 0, {settings.protectionType(), settings.trackRevisions()}};
    return facts;
}

DocumentModel::EditSettings DocumentModel::editSettings()
{
    return settingsFacts().values;
}

bool DocumentModel::trackRevisions()
{
    return settingsFacts().values.trackRevisions;
}

CustomProperties DocumentModel::customProperties()
{
    // Strict documents spell the relationship type "customProperties".
    QString name = FPackage->relatedPartOfType(QString(), QStringLiteral("custom-properties"));
    if (name.isEmpty())
        name = FPackage->relatedPartOfType(QString(), QStringLiteral("customProperties"));
    // A null part yields an empty property set rather than an error.
    return CustomProperties(name.isEmpty() ? nullptr : FPackage->part(name));
}

QString DocumentModel::displayName() const
{
    return FPackage->path().isEmpty() ? QStringLiteral("Document") : FPackage->path();
}

void DocumentModel::raise(const QString& tail) const
{
    raiseDocumentError(displayName(), tail);
}

void DocumentModel::raiseReadOnly() const
{
    raise(QStringLiteral(" was opened read-only and cannot be saved; use SaveAs to save it under another name."));
}

void DocumentModel::save(Package::AfterSave then)
{
    // The checks run in a fixed order: first no path, then read-only. The VBA project is written
    // into its part before the package saves, so the new bytes are included.
    if (FPackage->path().isEmpty())
        raise(QStringLiteral(" has never been saved; use SaveAs to give it a file name."));
    if (FReadOnly)
        raiseReadOnly();
    storeVbaProject();
    FPackage->save(QString(), then);
    FVbaProject.reset(); // read again from the new file when next asked for
    FSaved = true;
}

void DocumentModel::saveAs(const QString& path, int fileFormat, const QString& password, const std::optional<QString>& writePassword,
                           bool readOnlyRecommended)
{
    // A read-only document may still be saved to another file; only its own file is refused.
    if (FReadOnly && FPackage->isOwnFile(path))
        raiseReadOnly();
    // The write password and the recommendation live in the settings part, so this is checked
    // before anything changes. A present but empty write password does not need the part.
    if (FPackage->relatedPartOfType(FPackage->mainPartName(), QStringLiteral("settings")).isEmpty() &&
        ((writePassword && !writePassword->isEmpty()) || readOnlyRecommended))
        raise(QStringLiteral(" has no settings part to hold a write password or the read-only recommendation."));
    // Indexed by fileFormat - 12: format 12 takes the first entry and format 16 the last, while
    // format 0 keeps the current main content type.
    static const char* const kTypes[] = {
        "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml",
        "application/vnd.ms-word.document.macroEnabled.main+xml",
        "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml",
        "application/vnd.ms-word.template.macroEnabledTemplate.main+xml",
        "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml",
    };
    storeVbaProject();
    if (fileFormat != 0) {
        if (fileFormat < 12 || fileFormat > 16)
            raise(QStringLiteral(" cannot be saved in file format %1: only the Word XML formats (0, 12 to 16) can be written.").arg(fileFormat));
        // For example, fileFormat 13 picks index 1, the macro-enabled document type.
        const QString type = QString::fromLatin1(kTypes[fileFormat - 12]);
        if (FPackage->mainContentType() != type) {
            const QString main = FPackage->mainPartName();
            if (!type.contains(QLatin1String("macroEnabled"))) {
                // A macro-free type keeps no code: the VBA project and what hangs on it go.
                for (const QString& relation : {QStringLiteral("vbaProject"), QStringLiteral("keyMapCustomizations")}) {
                    const QString part = FPackage->relatedPartOfType(main, relation);
                    if (part.isEmpty())
                        continue;
                    // The VBA data part hangs off the project part, so it is removed before its
                    // owner.
                    const QString data = FPackage->relatedPartOfType(part, QStringLiteral("wordVbaData"));
                    if (!data.isEmpty())
                        FPackage->removePart(data, part);
                    FPackage->removePart(part, main);
                }
            }
            FPackage->setContentType(main, type);
        }
    }
    // The write password and the recommendation are set after storeVbaProject and before the
    // package saves, so they land in the new file.
    DocumentSettings own = settings();
    if (writePassword)
        own.setWritePassword(*writePassword);
    own.setReadOnlyRecommended(readOnlyRecommended);
    // Encryption is asked for only with a non-empty password.
    if (!password.isEmpty())
        FPackage->encryptWith(password);
    FPackage->save(path);
    FVbaProject.reset();
    // After SaveAs the document is writable under its new name.
    FReadOnly = false;
    FSaved = true;
}

VbaProject* DocumentModel::vbaProject()
{
    // Cached after the first read. When reading throws, raise leaves FVbaProject empty, so the
    // next call tries again.
    if (FVbaProject)
        return FVbaProject.get();
    const QString part = FPackage->relatedPartOfType(FPackage->mainPartName(), QStringLiteral("vbaProject"));
    if (part.isEmpty())
        return nullptr;
    try {
        FVbaProject = VbaProject::read(FPackage->partBytes(part));
    } catch (const VbaError& error) {
        raise(QStringLiteral(": its VBA project cannot be read: %1.").arg(QString::fromUtf8(error.what())));
    }
    return FVbaProject.get();
}

void DocumentModel::storeVbaProject()
{
    // Nothing is written unless a project was read and changed; a project never read stays in its
    // part as it is.
    if (!FVbaProject || !FVbaProject->isChanged())
        return;
    const QString part = FPackage->relatedPartOfType(FPackage->mainPartName(), QStringLiteral("vbaProject"));
    if (part.isEmpty())
        return;
    QByteArray bytes;
    try {
        bytes = FVbaProject->write();
    } catch (const VbaError& error) {
        // raise does not return, so a failed write leaves the part's bytes untouched.
        raise(QStringLiteral(" could not be saved: %1; the file is unchanged.").arg(QString::fromUtf8(error.what())));
    }
    FPackage->setPartBytes(part, bytes);
    // A signature no longer matches the changed project: it goes.
    for (const QString& type : {QStringLiteral("vbaProjectSignature"), QStringLiteral("vbaProjectSignatureAgile"),
                                QStringLiteral("vbaProjectSignatureV3")}) {
        // Asks again after each removal until none of this type is left, so a project part with
        // several signatures of one type loses them all.
        for (QString signature = FPackage->relatedPartOfType(part, type); !signature.isEmpty();
             signature = FPackage->relatedPartOfType(part, type))
            FPackage->removePart(signature, part);
    }
}

int DocumentModel::protectionType()
{
    return settingsFacts().values.protectionType;
}

QString DocumentModel::unprotectAdvice()
{
    const QString refused = settings().refusedSpins("documentProtection");
    return refused.isEmpty() ? QStringLiteral("unprotect it first")
                             : QStringLiteral("it cannot be unprotected: ") + refused;
}

void DocumentModel::unprotect(const QString& password)
{
    DocumentSettings own = settings();
    // -1 means unprotected, so unprotecting an unprotected document returns quietly.
    if (own.protectionType() == -1)
        return;
    if (const QString refused = own.refusedSpins("documentProtection"); !refused.isEmpty())
        raise(QStringLiteral(" cannot be unprotected: ") + refused + QLatin1Char('.'));
    if (!own.unprotect(password))
        raise(QStringLiteral(": The password is incorrect."));
    noteChange();
}

void DocumentModel::protect(int type, const QString& password)
{
    DocumentSettings own = settings();
    if (own.protectionType() != -1)
        raise(QStringLiteral(" is protected already; unprotect it before protecting it again."));
    // Types 0 to 3 are accepted, and the settings part must exist because the protection is
    // written into it.
    if (type < 0 || type > 3)
        raise(QStringLiteral(": %1 is not a protection type (0 to 3).").arg(type));
    if (FPackage->relatedPartOfType(FPackage->mainPartName(), QStringLiteral("settings")).isEmpty())
        raise(QStringLiteral(" has no settings part to hold its protection."));
    own.protect(type, password);
    noteChange();
}

bool DocumentModel::readOnlyRecommended()
{
    return settings().readOnlyRecommended();
}

void DocumentModel::setReadOnlyRecommended(bool value)
{
    // Clearing the recommendation without a settings part does nothing; setting it raises.
    if (FPackage->relatedPartOfType(FPackage->mainPartName(), QStringLiteral("settings")).isEmpty()) {
        if (value)
            raise(QStringLiteral(" has no settings part to hold the read-only recommendation."));
        return;
    }
    // noteChange runs only when the settings report an actual change.
    if (settings().setReadOnlyRecommended(value))
        noteChange();
}

int DocumentModel::revisionsCount()
{
    return countRevisions(*FPackage);
}

void DocumentModel::acceptAllRevisions()
{
    // The stories are reset only when revisions were accepted, so their cached content matches the
    // edited package.
    if (scribane::word::acceptAllRevisions(*FPackage)) {
        FStories->reset();
        noteChange();
    }
}

} // namespace scribane::word
