/*
 * Builds the automation objects of an emulated Word application, its document collection, add-ins,
 * options, window and view, each a WordObject whose named properties and methods are lambdas over
 * one shared WordHost. ApplicationObject creates that host, and every object it hands out, and
 * those they hand out in turn, is made with the same host pointer, so documents opened, closed or
 * added through any of them are seen by all. Most objects are made anew on each property read and
 * keep nothing beyond the host, apart from the application's one SelectionState. Missing
 * documents, bad indexes and refused values reach the caller as raised Word errors.
 */
#include "platform/word/automation/application_object.h"

#include "platform/word/automation/dialogs_object.h"
#include "platform/word/automation/document_object.h"
#include "platform/word/automation/range_highlight.h"
#include "platform/word/automation/selection_object.h"
#include "platform/word/automation/template_object.h"
#include "platform/word/automation/vba_objects.h"
#include "platform/word/word_error.h"

#include <QFileInfo>

#include <new>

namespace scribane::word {

using ole::OleVariant;

// Each application makes its own WordHost, so two applications share no documents or settings.
ApplicationObject::ApplicationObject(const QString& version) : WordObject(std::make_shared<WordHost>())
{
    host().version = version;
    addProperty(QStringLiteral("Version"), [this](const Arguments&) { return OleVariant(host().version); });
    addProperty(QStringLiteral("Name"), [](const Arguments&) { return OleVariant("Microsoft Word"); });
    // Visible, ScreenUpdating, DisplayAlerts, AutomationSecurity and UserName are stored on the
    // host as given and read back unchanged; their setters check no range here.
    addProperty(
        QStringLiteral("Visible"), [this](const Arguments&) { return OleVariant(host().visible); },
        [this](const OleVariant& value, const Arguments&) { host().visible = value.toBool(); });
    addProperty(
        QStringLiteral("ScreenUpdating"), [this](const Arguments&) { return OleVariant(host().screenUpdating); },
        [this](const OleVariant& value, const Arguments&) { host().screenUpdating = value.toBool(); });
    addProperty(
        QStringLiteral("DisplayAlerts"), [this](const Arguments&) { return OleVariant(std::int32_t(host().displayAlerts)); },
        [this](const OleVariant& value, const Arguments&) { host().displayAlerts = value.toInt(); });
    addProperty(
        QStringLiteral("AutomationSecurity"), [this](const Arguments&) { return OleVariant(std::int32_t(host().automationSecurity)); },
        [this](const OleVariant& value, const Arguments&) { host().automationSecurity = value.toInt(); });
    addProperty(
        QStringLiteral("UserName"), [this](const Arguments&) { return OleVariant(host().userName); },
        [this](const OleVariant& value, const Arguments&) { host().userName = value.toString(); });
    // Activate changes nothing and answers an empty variant.
    addMethod(QStringLiteral("Activate"), {}, [](const Arguments&) { return OleVariant(); });
    // A new collection object on each read; all of them work on the host's one document list.
    addProperty(QStringLiteral("Documents"), [this](const Arguments&) { return makeObject<DocumentsObject>(hostPointer()); });
    // Raises a Word error when the host has no active document; otherwise wraps that document's
    // state.
    addProperty(QStringLiteral("ActiveDocument"), [this](const Arguments&) {
        auto document = host().activeDocument();
        if (!document)
            raiseWordError(QStringLiteral("This command is not available because no document is open."));
        return makeObject<DocumentObject>(hostPointer(), document);
    });
    addProperty(QStringLiteral("Options"), [this](const Arguments&) { return makeObject<OptionsObject>(hostPointer()); });
    addProperty(QStringLiteral("Dialogs"), [this](const Arguments&) { return makeObject<DialogsObject>(hostPointer()); });
    addProperty(QStringLiteral("VBE"), [this](const Arguments&) { return makeObject<VBEObject>(hostPointer()); });
    addProperty(QStringLiteral("AddIns"), [this](const Arguments&) { return makeObject<AddInsObject>(hostPointer()); });
    addProperty(QStringLiteral("NormalTemplate"), [this](const Arguments&) { return makeObject<TemplateObject>(hostPointer(), nullptr); });
    // An open document is checked for only when the window is taken; the WindowObject holds no
    // document, and its View looks up the active one again on each access.
    addProperty(QStringLiteral("ActiveWindow"), [this](const Arguments&) {
        if (!host().activeDocument())
            raiseWordError(QStringLiteral("This command is not available because no document is open."));
        return makeObject<WindowObject>(hostPointer());
    });
    // The three arguments are named so callers may pass them, but the body reads none of them.
    addMethod(QStringLiteral("Quit"), {QStringLiteral("SaveChanges"), QStringLiteral("OriginalFormat"), QStringLiteral("RouteDocument")},
              [this](const Arguments&) {
                  // Closes from the last document back; the loop ends only because each
                  // closeDocument takes the document off host().documents.
                  while (!host().documents.empty())
                      host().closeDocument(host().documents.back());
                  return OleVariant();
              });
    // Places: fields (the Selection).
    addProperty(QStringLiteral("Selection"), [this, selection = std::make_shared<SelectionState>()](const Arguments&) {
        // The SelectionState is made once with the application and captured by this lambda, so
        // every Selection object read from this application shares it.
        return makeObject<SelectionObject>(hostPointer(), selection);
    });
}

DocumentsObject::DocumentsObject(std::shared_ptr<WordHost> host) : WordObject(std::move(host))
{
    addProperty(QStringLiteral("Count"), [this](const Arguments&) { return OleVariant(std::int32_t(this->host().documents.size())); });
    addProperty(
        QStringLiteral("Item"),
        [this](const Arguments& args) {
            auto& documents = this->host().documents;
            const OleVariant& index = args.value(0);
            // A string index is matched against each document's full name, then its file name
            // alone, case-insensitively, first in list order: "report.docx" finds
            // "/docs/Report.docx".
            if (index.vt() == ole::VT_BSTR) {
                const QString name = index.toString();
                for (const auto& document : documents) {
                    const QString full = document->model().fullName();
                    if (full.compare(name, Qt::CaseInsensitive) == 0 ||
                        QFileInfo(full).fileName().compare(name, Qt::CaseInsensitive) == 0)
                        return makeObject<DocumentObject>(hostPointer(), document);
                }
            } else {
                // Any other index is read as a 1-based number: with two documents 1 and 2 succeed,
                // while 0 or 3 fall through to the error.
                const int i = index.toInt();
                if (i >= 1 && i <= static_cast<int>(documents.size()))
                    return makeObject<DocumentObject>(hostPointer(), documents[static_cast<size_t>(i - 1)]);
            }
            raiseWordError(QStringLiteral("The requested member of the collection does not exist."));
        },
        {}, {QStringLiteral("Index")});
    setDefaultMember(QStringLiteral("Item"));
    addMethod(QStringLiteral("Open"),
              {QStringLiteral("FileName"), QStringLiteral("ConfirmConversions"), QStringLiteral("ReadOnly"),
               QStringLiteral("AddToRecentFiles"), QStringLiteral("PasswordDocument"), QStringLiteral("PasswordTemplate"),
               QStringLiteral("Revert"), QStringLiteral("WritePasswordDocument"), QStringLiteral("WritePasswordTemplate"),
               QStringLiteral("Format"), QStringLiteral("Encoding"), QStringLiteral("Visible"), QStringLiteral("OpenAndRepair"),
               QStringLiteral("DocumentDirection"), QStringLiteral("NoEncodingDialog"), QStringLiteral("XMLTransform")},
              [this](const Arguments& args) { return open(args); });
    addMethod(QStringLiteral("Add"),
              {QStringLiteral("Template"), QStringLiteral("NewTemplate"), QStringLiteral("DocumentType"), QStringLiteral("Visible")},
              [this](const Arguments&) { return add(); });
}

OleVariant DocumentsObject::open(const Arguments& args)
{
    // FileName, argument 0, is required; a missing one raises DISP_E_PARAMNOTOPTIONAL before
    // anything else is read.
    if (args.value(0).isMissing())
        throw ole::EOleSysError(ole::DISP_E_PARAMNOTOPTIONAL);
    const QString fileName = args.value(0).toString();
    const QString fullPath = QFileInfo(fileName).absoluteFilePath();
    // Argument indexes follow the name list: 2 is ReadOnly, 4 PasswordDocument, 6 Revert and 7
    // WritePasswordDocument; the other arguments are accepted but not read.
    const bool revert = boolArgument(args.value(6), false);
    auto& documents = host().documents;
    // An open document is found by exact, case-sensitive comparison of its full name with the
    // absolute path; without Revert it is returned as it is and the options are not used.
    for (const auto& document : documents) {
        if (document->model().fullName() != fullPath)
            continue;
        if (!revert)
            return makeObject<DocumentObject>(hostPointer(), document);
        // With Revert the open copy is closed and the file read again; the loop is left at once
        // because closing changes the list it walks.
        host().closeDocument(document);
        break;
    }
    DocumentModel::OpenOptions options;
    options.readOnly = boolArgument(args.value(2), false);
    options.password = stringArgument(args.value(4));
    options.writePassword = stringArgument(args.value(7));
    std::unique_ptr<DocumentModel> model;
    // Errors of the Exception type pass on unchanged; an allocation failure and any other
    // std::exception become a document error naming the absolute path, the latter carrying the
    // exception's own text.
    try {
        model = DocumentModel::open(fileName, options);
    } catch (const Exception&) {
        throw;
    } catch (const std::bad_alloc&) {
        raiseDocumentError(fullPath, QStringLiteral(" cannot be opened: there is not enough memory."));
    } catch (const std::exception& error) {
        raiseDocumentError(fullPath, QStringLiteral(" cannot be opened: %1.").arg(QString::fromLocal8Bit(error.what())));
    }
    // The document joins the list only after the model opened, so a failed Open leaves the host's
    // documents as they were.
    auto state = std::make_shared<DocumentState>(std::move(model));
    documents.push_back(state);
    return makeObject<DocumentObject>(hostPointer(), state);
}

OleVariant DocumentsObject::add()
{
    // Add reads none of its arguments: each call appends one new blank document at the end of the
    // list.
    auto state = std::make_shared<DocumentState>(DocumentModel::createBlank());
    host().documents.push_back(state);
    return makeObject<DocumentObject>(hostPointer(), state);
}

AddInsObject::AddInsObject(std::shared_ptr<WordHost> host) : WordObject(std::move(host))
{
    // The host configuration lists no add-ins.
    addProperty(QStringLiteral("Count"), [](const Arguments&) { return OleVariant(std::int32_t(0)); });
    // Item raises for every index, in keeping with the Count of 0.
    addProperty(
        QStringLiteral("Item"),
        [](const Arguments&) -> OleVariant { raiseWordError(QStringLiteral("The requested member of the collection does not exist.")); },
        {}, {QStringLiteral("Index")});
    setDefaultMember(QStringLiteral("Item"));
}

OptionsObject::OptionsObject(std::shared_ptr<WordHost> host) : WordObject(std::move(host))
{
    addProperty(
        QStringLiteral("DefaultHighlightColorIndex"),
        [this](const Arguments&) { return OleVariant(std::int32_t(this->host().defaultHighlightColorIndex)); },
        [this](const OleVariant& value, const Arguments&) {
            const int index = value.toInt();
            // Indexes 0 to 16 inclusive are stored; any other raises before storing, so the
            // previous index stays in force.
            if (index < 0 || index > 16)
                raiseWordError(QStringLiteral("The value %1 is out of range for DefaultHighlightColorIndex (0 to 16).").arg(index));
            this->host().defaultHighlightColorIndex = index;
        });
    // The same setting as a colour value: only the highlight colours' own.
    addProperty(
        QStringLiteral("DefaultHighlightColor"),
        [this](const Arguments&) { return OleVariant(std::int32_t(highlightColorOfIndex(this->host().defaultHighlightColorIndex))); },
        [this](const OleVariant& value, const Arguments&) {
            const int color = value.toInt();
            // A negative index means the colour is none of the highlight colours; both properties
            // store the same host index, so setting either changes what the other reads.
            const int index = highlightIndexOfColor(color);
            // The refused colour is shown as six zero-padded hex digits, so 255 reads as 0000ff.
            if (index < 0)
                raiseWordError(QStringLiteral("The colour %1 is none of the 16 highlight colours.").arg(unsigned(color), 6, 16, QLatin1Char('0')));
            this->host().defaultHighlightColorIndex = index;
        });
}

WindowObject::WindowObject(std::shared_ptr<WordHost> host) : WordObject(std::move(host))
{
    // A new ViewObject on each read, holding only the host.
    addProperty(QStringLiteral("View"), [this](const Arguments&) { return makeObject<ViewObject>(hostPointer()); });
}

ViewObject::ViewObject(std::shared_ptr<WordHost> host) : WordObject(std::move(host))
{
    // Resolves the active document on every get and set rather than once, so ShowFieldCodes acts
    // on whichever document is active at that moment and raises when none is open.
    auto active = [this]() {
        auto document = this->host().activeDocument();
        if (!document)
            raiseWordError(QStringLiteral("This command is not available because no document is open."));
        return document;
    };
    addProperty(
        QStringLiteral("ShowFieldCodes"), [active](const Arguments&) { return OleVariant(active()->showFieldCodes()); },
        [active](const OleVariant& value, const Arguments&) { active()->setShowFieldCodes(value.toBool()); });
}

} // namespace scribane::word
