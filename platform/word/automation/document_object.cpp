/*
 * Implements the Document object and the small collections reached from it: revisions, story
 * ranges, sections and their headers and footers. Every object holds the shared DocumentState and
 * reads the model afresh on each member call, and child objects are made on demand. Save, SaveAs,
 * a Close that saves, and both ways of accepting revisions call syncForSave before the model acts;
 * accepting then calls resetStories. Collections registered with addRefusableProperty answer a
 * missing member with an OleAnswer carrying noMember's failure, not a throw.
 */
#include "platform/word/automation/document_object.h"

#include "platform/word/automation/bookmarks_object.h"
#include "platform/word/automation/built_in_properties_object.h"
#include "platform/word/automation/custom_properties_object.h"
#include "platform/word/automation/fields_object.h"
#include "platform/word/automation/form_fields_object.h"
#include "platform/word/automation/hyperlinks_object.h"
#include "platform/word/automation/inline_shapes_object.h"
#include "platform/word/automation/range_object.h"
#include "platform/word/automation/subdocuments_object.h"
#include "platform/word/automation/template_object.h"
#include "platform/word/automation/vba_objects.h"
#include "platform/word/story/story_text.h"
#include "platform/word/word_error.h"

#include <QFileInfo>

namespace scribane::word {

using ole::OleVariant;

namespace {

// A collection's Item for a member it lacks: callers that expect it ask
// without a throw (Dispatch::tryInvoke); others get it raised.
ole::OleAnswer noMember(DocumentState& document)
{
    // The failure travels as data in the answer; tryInvoke callers can look at it, and other
    // callers get it raised.
    return ole::OleAnswer{
        OleVariant(), documentFailure(document.model().displayName(), QStringLiteral(": the requested member of the collection does not exist."))};
}

} // namespace

DocumentObject::DocumentObject(std::shared_ptr<WordHost> host, std::shared_ptr<DocumentState> document)
    : WordObject(std::move(host))
    , FDocument(std::move(document))
{
    DocumentState* doc = FDocument.get();
    // Fetches the model on every call, so no property holds a model reference across calls.
    auto model = [doc]() -> DocumentModel& { return doc->model(); };
    addProperty(QStringLiteral("FullName"), [model](const Arguments&) {
        const QString full = model().fullName();
        // A document never saved has no full name, so FullName gives its display name instead.
        return OleVariant(full.isEmpty() ? model().displayName() : full);
    });
    addProperty(QStringLiteral("Name"), [model](const Arguments&) {
        const QString full = model().fullName();
        // From "/docs/a/report.docx", Name is "report.docx" and Path below is "/docs/a"; without a
        // full name, Name is the display name and Path is empty.
        return OleVariant(full.isEmpty() ? model().displayName() : QFileInfo(full).fileName());
    });
    addProperty(QStringLiteral("Path"), [model](const Arguments&) {
        const QString full = model().fullName();
        return OleVariant(full.isEmpty() ? QString() : QFileInfo(full).absolutePath());
    });
    addProperty(QStringLiteral("ReadOnly"), [model](const Arguments&) { return OleVariant(model().isReadOnly()); });
    addProperty(
        QStringLiteral("Saved"), [doc](const Arguments&) { return OleVariant(doc->saved()); },
        [doc](const OleVariant& value, const Arguments&) { doc->setSaved(value.toBool()); });
    addMethod(QStringLiteral("Save"), {}, [doc](const Arguments&) {
        // As in each saving path here, syncForSave runs before the model saves.
        doc->syncForSave();
        doc->model().save();
        return OleVariant();
    });
    // Not a member of Word's: which file the last Save or SaveAs made
    // ("<device>:<inode>", "" before one made a file), taken when the file
    // was made, so that a caller whose save raised can tell the save's own
    // file under the document's name from any other.
    addProperty(QStringLiteral("LastSaveFile"), [model](const Arguments&) {
        // No saved file yet gives an empty string.
        const std::optional<platform::FileKey> made = model().package().lastSaveFile();
        return OleVariant(made ? made->text() : QString());
    });
    addMethod(QStringLiteral("SaveAs"),
              {QStringLiteral("FileName"), QStringLiteral("FileFormat"), QStringLiteral("LockComments"), QStringLiteral("Password"),
               QStringLiteral("AddToRecentFiles"), QStringLiteral("WritePassword"), QStringLiteral("ReadOnlyRecommended"),
               QStringLiteral("EmbedTrueTypeFonts"), QStringLiteral("SaveNativePictureFormat"), QStringLiteral("SaveFormsData"),
               QStringLiteral("SaveAsAOCELetter")},
              [this](const Arguments& args) { return saveAs(args); });
    addMethod(QStringLiteral("Close"), {QStringLiteral("SaveChanges"), QStringLiteral("OriginalFormat"), QStringLiteral("RouteDocument")},
              [this](const Arguments& args) { return close(args); });
    addProperty(QStringLiteral("ProtectionType"), [model](const Arguments&) { return OleVariant(std::int32_t(model().protectionType())); });
    addProperty(QStringLiteral("TrackRevisions"), [model](const Arguments&) { return OleVariant(model().trackRevisions()); });
    addMethod(QStringLiteral("Unprotect"), {QStringLiteral("Password")}, [doc](const Arguments& args) {
        doc->model().unprotect(stringArgument(args.value(0)));
        return OleVariant();
    });
    addMethod(QStringLiteral("Protect"),
              {QStringLiteral("Type"), QStringLiteral("NoReset"), QStringLiteral("Password"), QStringLiteral("UseIRM"),
               QStringLiteral("EnforceStyleLock")},
              [doc](const Arguments& args) {
                  // Type is required; Password is the third argument, and NoReset, UseIRM and
                  // EnforceStyleLock are not read.
                  if (args.value(0).isMissing())
                      throw ole::EOleSysError(ole::DISP_E_PARAMNOTOPTIONAL);
                  doc->model().protect(args.value(0).toInt(), stringArgument(args.value(2)));
                  return OleVariant();
              });
    addProperty(
        QStringLiteral("ReadOnlyRecommended"), [model](const Arguments&) { return OleVariant(model().readOnlyRecommended()); },
        [model](const OleVariant& value, const Arguments&) { model().setReadOnlyRecommended(value.toBool()); });
    addProperty(QStringLiteral("CustomDocumentProperties"),
                [this](const Arguments&) { return makeObject<CustomPropertiesObject>(hostPointer(), FDocument); });
    addProperty(QStringLiteral("Revisions"), [this](const Arguments&) { return makeObject<RevisionsObject>(hostPointer(), FDocument); });
    addMethod(QStringLiteral("AcceptAllRevisions"), {}, [doc](const Arguments&) {
        // Sync, accept, then resetStories: the same order as Revisions.AcceptAll.
        doc->syncForSave();
        doc->model().acceptAllRevisions();
        doc->resetStories();
        return OleVariant();
    });
    addProperty(QStringLiteral("StoryRanges"), [this](const Arguments&) { return makeObject<StoryRangesObject>(hostPointer(), FDocument); });
    addProperty(QStringLiteral("Sections"), [this](const Arguments&) { return makeObject<SectionsObject>(hostPointer(), FDocument); });
    addProperty(QStringLiteral("Content"), [this, model](const Arguments&) {
        // The whole first main-text story.
        return makeRangeObject(hostPointer(), FDocument, model().stories().firstStory(StoryType::MainText));
    });
    addMethod(QStringLiteral("Range"), {QStringLiteral("Start"), QStringLiteral("End")}, [this, model](const Arguments& args) {
        auto story = model().stories().firstStory(StoryType::MainText);
        const int length = FDocument->text(story)->length();
        // With a length of 100, Range(-5, 500) gives 0 to 100, and Range(50, 10) raises end up to
        // 50, an empty range; a missing Start is 0 and a missing End is the length.
        const int start = std::clamp(intArgument(args.value(0), 0), 0, length);
        const int end = std::clamp(intArgument(args.value(1), length), start, length);
        return makeRangeObject(hostPointer(), FDocument, story, start, end);
    });
    addMethod(QStringLiteral("Activate"), {}, [this](const Arguments&) {
        auto& documents = this->host().documents;
        // Erased then pushed, so the document is listed once, at the end of the host's list.
        std::erase(documents, FDocument);
        documents.push_back(FDocument);
        return OleVariant();
    });

    // Places: hyperlinks and subdocuments.
    addProperty(QStringLiteral("Hyperlinks"), [this](const Arguments&) { return makeDocumentHyperlinks(hostPointer(), FDocument); });
    addProperty(QStringLiteral("Subdocuments"),
                [this](const Arguments&) { return makeObject<SubdocumentsObject>(hostPointer(), FDocument); });

    // Places: shapes and inline shapes.
    addProperty(QStringLiteral("Shapes"),
                [this](const Arguments&) { return makeShapesObject(hostPointer(), FDocument, mainShapeStory(FDocument)); });
    addProperty(QStringLiteral("InlineShapes"),
                [this](const Arguments&) { return makeInlineShapesObject(hostPointer(), FDocument, mainShapeStory(FDocument)); });

    // Places: fields, form fields and bookmarks.
    addProperty(QStringLiteral("Fields"), [this, model](const Arguments&) {
        return makeFieldsObject(hostPointer(), FDocument, model().stories().firstStory(StoryType::MainText));
    });
    addProperty(QStringLiteral("TablesOfContents"), [this](const Arguments&) { return makeTablesOfContentsObject(hostPointer(), FDocument); });
    addProperty(QStringLiteral("FormFields"), [this](const Arguments&) { return makeObject<FormFieldsObject>(hostPointer(), FDocument); });
    addProperty(QStringLiteral("Bookmarks"), [this](const Arguments&) { return makeObject<BookmarksObject>(hostPointer(), FDocument); });

    // Places: document properties and the attached template.
    addProperty(QStringLiteral("BuiltInDocumentProperties"),
                [this](const Arguments&) { return makeObject<BuiltInPropertiesObject>(hostPointer(), FDocument); });
    addProperty(
        QStringLiteral("AttachedTemplate"), [this](const Arguments&) { return makeObject<TemplateObject>(hostPointer(), FDocument); },
        [this, doc](const OleVariant& value, const Arguments&) { attachTemplate(this->host(), *doc, value); });

    // Places: code modules.
    addProperty(QStringLiteral("VBProject"), [this](const Arguments&) { return makeVBProject(hostPointer(), FDocument); });
}

OleVariant DocumentObject::saveAs(const Arguments& args)
{
    DocumentModel& model = FDocument->model();
    QString fileName = stringArgument(args.value(0));
    // An empty FileName saves to the document's own full name; a document never saved raises,
    // before any sync.
    if (fileName.isEmpty()) {
        if (model.fullName().isEmpty())
            raiseDocumentError(model.displayName(), QStringLiteral(" has no file name to save to."));
        fileName = model.fullName();
    }
    // ReadOnlyRecommended, the seventh argument, keeps the document's setting when omitted.
    const bool recommended = args.value(6).isMissing() ? model.readOnlyRecommended() : args.value(6).toBool();
    FDocument->syncForSave();
    // An omitted WritePassword keeps the document's own.
    const std::optional<QString> writePassword =
        args.value(5).isMissing() ? std::nullopt : std::optional<QString>(stringArgument(args.value(5)));
    // FileFormat defaults to 0; LockComments, AddToRecentFiles and the arguments after
    // ReadOnlyRecommended are not read.
    model.saveAs(fileName, intArgument(args.value(1), 0), stringArgument(args.value(3)), writePassword, recommended);
    return OleVariant();
}

OleVariant DocumentObject::close(const Arguments& args)
{
    // A missing SaveChanges is -2; only -1 saves before closing, every other value closes without
    // saving.
    const int saveChanges = intArgument(args.value(0), -2);
    // A closed document raises before anything else, whatever SaveChanges is.
    if (FDocument->isClosed())
        raiseWordError(QStringLiteral("The object has been deleted."));
    if (saveChanges == -1) {
        FDocument->syncForSave();
        // Checked after the sync; a document never saved raises and stays open, since
        // closeDocument is not reached.
        if (FDocument->model().fullName().isEmpty())
            raiseDocumentError(FDocument->model().displayName(), QStringLiteral(" has never been saved; use SaveAs before closing it."));
        FDocument->model().save(Package::AfterSave::Close);
    }
    host().closeDocument(FDocument);
    return OleVariant();
}

RevisionsObject::RevisionsObject(std::shared_ptr<WordHost> host, std::shared_ptr<DocumentState> document)
    : WordObject(std::move(host))
{
    addProperty(QStringLiteral("Count"), [document](const Arguments&) {
        // syncChanges runs first so the count includes revisions not yet synced to the model.
        document->syncChanges();
        return OleVariant(std::int32_t(document->model().revisionsCount()));
    });
    addMethod(QStringLiteral("AcceptAll"), {}, [document](const Arguments&) {
        document->syncForSave();
        document->model().acceptAllRevisions();
        document->resetStories();
        return OleVariant();
    });
}

StoryRangesObject::StoryRangesObject(std::shared_ptr<WordHost> host, std::shared_ptr<DocumentState> document)
    : WordObject(std::move(host))
{
    addProperty(QStringLiteral("Count"), [document](const Arguments&) {
        std::int32_t count = 0;
        // Counts each story type from MainText to FirstPageFooter whose first story exists, not
        // the number of stories.
        for (int type = StoryType::MainText; type <= StoryType::FirstPageFooter; ++type)
            if (document->model().stories().firstStory(type))
                ++count;
        return OleVariant(count);
    });
    addRefusableProperty(
        QStringLiteral("Item"),
        [this, document](const Arguments& args) {
            const int type = args.value(0).toInt();
            std::shared_ptr<StorySource> story;
            // A type outside that range, or one with no story, gives noMember.
            if (type >= StoryType::MainText && type <= StoryType::FirstPageFooter)
                story = document->model().stories().firstStory(type);
            if (!story)
                return noMember(*document);
            return ole::OleAnswer{makeRangeObject(hostPointer(), document, story), std::nullopt};
        },
        {}, {QStringLiteral("Index")});
    setDefaultMember(QStringLiteral("Item"));
}

SectionsObject::SectionsObject(std::shared_ptr<WordHost> host, std::shared_ptr<DocumentState> document)
    : WordObject(std::move(host))
{
    addProperty(QStringLiteral("Count"), [document](const Arguments&) {
        return OleVariant(std::int32_t(document->model().stories().sections().size()));
    });
    addRefusableProperty(
        QStringLiteral("Item"),
        [this, document](const Arguments& args) {
            // 1-based for the caller, passed on 0-based: Item(1) is section 0.
            const int index = args.value(0).toInt();
            if (index < 1 || index > static_cast<int>(document->model().stories().sections().size()))
                return noMember(*document);
            return ole::OleAnswer{makeObject<SectionObject>(hostPointer(), document, index - 1), std::nullopt};
        },
        {}, {QStringLiteral("Index")});
    setDefaultMember(QStringLiteral("Item"));
    // First is section 0, made without consulting Count.
    addProperty(QStringLiteral("First"), [this, document](const Arguments&) { return makeObject<SectionObject>(hostPointer(), document, 0); });
}

SectionObject::SectionObject(std::shared_ptr<WordHost> host, std::shared_ptr<DocumentState> document, int section)
    : WordObject(std::move(host))
{
    // Back to 1-based for the caller.
    addProperty(QStringLiteral("Index"), [section](const Arguments&) { return OleVariant(std::int32_t(section + 1)); });
    addProperty(QStringLiteral("Headers"), [this, document, section](const Arguments&) {
        return makeObject<HeadersFootersObject>(hostPointer(), document, section, HeaderFooterKind::Header);
    });
    addProperty(QStringLiteral("Footers"), [this, document, section](const Arguments&) {
        return makeObject<HeadersFootersObject>(hostPointer(), document, section, HeaderFooterKind::Footer);
    });
}

HeadersFootersObject::HeadersFootersObject(std::shared_ptr<WordHost> host, std::shared_ptr<DocumentState> document, int section,
                                           HeaderFooterKind kind)
    : WordObject(std::move(host))
{
    // Always 3, whether or not those headers or footers exist; Exists tells them apart.
    addProperty(QStringLiteral("Count"), [](const Arguments&) { return OleVariant(std::int32_t(3)); });
    addRefusableProperty(
        QStringLiteral("Item"),
        [this, document, section, kind](const Arguments& args) {
            const int index = args.value(0).toInt();
            // Only 1 to 3 are members; other numbers give noMember.
            if (index < 1 || index > 3)
                return noMember(*document);
            return ole::OleAnswer{makeObject<HeaderFooterObject>(hostPointer(), document, section, kind, index), std::nullopt};
        },
        {}, {QStringLiteral("Index")});
    setDefaultMember(QStringLiteral("Item"));
}

HeaderFooterObject::HeaderFooterObject(std::shared_ptr<WordHost> host, std::shared_ptr<DocumentState> document, int section,
                                       HeaderFooterKind kind, int index)
    : WordObject(std::move(host))
{
    addProperty(QStringLiteral("Index"), [index](const Arguments&) { return OleVariant(std::int32_t(index)); });
    addProperty(QStringLiteral("IsHeader"), [kind](const Arguments&) { return OleVariant(kind == HeaderFooterKind::Header); });
    addProperty(QStringLiteral("Exists"), [document, section, kind, index](const Arguments&) {
        // Asks the model's stories each time, for this section, kind and index.
        return OleVariant(document->model().stories().exists(section, kind, index));
    });
    addProperty(QStringLiteral("LinkToPrevious"), [document, section, kind, index](const Arguments&) {
        return OleVariant(document->model().stories().linkToPrevious(section, kind, index));
    });
    addProperty(QStringLiteral("Range"), [this, document, section, kind, index](const Arguments&) {
        // The story is taken from headerFooter for this section, kind and index on each call.
        return makeRangeObject(hostPointer(), document, document->model().stories().headerFooter(section, kind, index));
    });
    // Places: shapes and inline shapes.
    addProperty(QStringLiteral("Shapes"), [this, document, section, kind, index](const Arguments&) {
        // Shapes and InlineShapes work on the story headerFooterShapeStory picks for this header
        // or footer.
        return makeShapesObject(hostPointer(), document, headerFooterShapeStory(document, section, kind, index));
    });
    addProperty(QStringLiteral("InlineShapes"), [this, document, section, kind, index](const Arguments&) {
        return makeInlineShapesObject(hostPointer(), document, headerFooterShapeStory(document, section, kind, index));
    });

    // Places: fields, form fields and bookmarks.
}

} // namespace scribane::word
