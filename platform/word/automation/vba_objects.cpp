/*
 * Exposes a document's VBA project through a chain of objects: VBProject, then VBComponents, then
 * a VBComponent and its CodeModule. Each object keeps the document alive through a shared pointer,
 * and a component or code module keeps only a module index. Every call therefore looks the project
 * up again through projectOf and moduleOf, raising when the module is gone or the project is
 * locked. VBE tracks the active project as a weak reference on the host. Executing the password
 * command reaches the host's password window, whose answer may arrive on another thread under the
 * host mutex.
 */
#include "platform/word/automation/vba_objects.h"

#include "platform/word/automation/project_password_window.h"

#include "platform/word/vba/vba_error.h"
#include "platform/word/word_error.h"

namespace scribane::word {

using ole::OleVariant;

namespace {

// VBProject.Protection: vbext_pp_none 0, vbext_pp_locked 1.
constexpr int ProjectUnprotected = 0;
constexpr int ProjectLocked = 1;
// The command that brings up the password window of a locked project.
constexpr int ProjectPasswordControl = 2578;

// The project of an open document, which must have one to be reached here.
VbaProject* projectOf(DocumentState& document)
{
    return document.model().vbaProject();
}

// index is 0-based. Existence is checked before the lock, so a missing module reports as missing
// even in a locked project.
VbaModule& moduleOf(DocumentState& document, int index)
{
    VbaProject* project = projectOf(document);
    if (!project || index >= project->moduleCount())
        raiseDocumentError(document.model().displayName(), QStringLiteral(": the requested member of the collection does not exist."));
    if (project->isLocked())
        raiseDocumentError(document.model().displayName(), QStringLiteral(": the VBA project is locked for viewing."));
    return project->module(index);
}

// Raises unless lines `start` to `start + count - 1` lie in the module; a
// count of 0 allows `start` one past the last line.
void checkLines(DocumentState& document, const VbaModule& module, int start, int count)
{
    if (start < 1 || count < 0 || start - 1 + count > module.countOfLines())
        raiseDocumentError(document.model().displayName(),
                           QStringLiteral(": lines %1 to %2 are not in the module %3 of %4 lines.")
                               .arg(start)
                               .arg(start + count - 1)
                               .arg(module.name())
                               .arg(module.countOfLines()));
}

} // namespace

OleVariant makeVBProject(const std::shared_ptr<WordHost>& host, const std::shared_ptr<DocumentState>& document)
{
    // The host's vbaAccess setting gates every route in through this function, before the project
    // is read.
    if (!host->vbaAccess)
        raiseDocumentError(document->model().displayName(), QStringLiteral(": programmatic access to the VBA project is not trusted."));
    projectOf(*document); // a damaged project raises here, naming the document
    return makeObject<VBProjectObject>(host, document);
}

VBProjectObject::VBProjectObject(std::shared_ptr<WordHost> host, std::shared_ptr<DocumentState> document)
    : WordObject(std::move(host))
    , FDocument(std::move(document))
{
    // The lambdas capture the raw pointer. FDocument, owned by this object, keeps the document
    // alive for as long as the properties can run.
    DocumentState* doc = FDocument.get();
    addProperty(QStringLiteral("Name"), [doc](const Arguments&) {
        const VbaProject* project = projectOf(*doc);
        // A document without a project still reports the name "Project" and is treated as
        // unprotected.
        return OleVariant(project ? project->name() : QStringLiteral("Project"));
    });
    addProperty(QStringLiteral("Protection"), [doc](const Arguments&) {
        const VbaProject* project = projectOf(*doc);
        return OleVariant(std::int32_t(project && project->isLocked() ? ProjectLocked : ProjectUnprotected));
    });
    addProperty(QStringLiteral("VBComponents"), [this, doc](const Arguments&) {
        const VbaProject* project = projectOf(*doc);
        if (project && project->isLocked())
            raiseDocumentError(doc->model().displayName(), QStringLiteral(": the VBA project is locked for viewing."));
        // The collection gets the shared pointer, so it stays usable after this object is
        // released.
        return makeObject<VBComponentsObject>(hostPointer(), FDocument);
    });
}

VBComponentsObject::VBComponentsObject(std::shared_ptr<WordHost> host, std::shared_ptr<DocumentState> document)
    : WordObject(std::move(host))
    , FDocument(std::move(document))
{
    DocumentState* doc = FDocument.get();
    addProperty(QStringLiteral("Count"), [doc](const Arguments&) {
        const VbaProject* project = projectOf(*doc);
        return OleVariant(std::int32_t(project ? project->moduleCount() : 0));
    });
    addProperty(
        QStringLiteral("Item"),
        [this, doc](const Arguments& args) {
            VbaProject* project = projectOf(*doc);
            const OleVariant& key = args.value(0);
            int index = -1;
            // A string key is matched against module names case-insensitively, and the first match
            // wins. Any other key is a 1-based position, so Item(1) becomes index 0.
            if (project && key.vt() == ole::VT_BSTR) {
                for (int i = 0; i < project->moduleCount() && index < 0; ++i)
                    if (project->module(i).name().compare(key.toString(), Qt::CaseInsensitive) == 0)
                        index = i;
            } else if (project) {
                index = key.toInt() - 1;
            }
            // An unmatched name, or a position of 0 or less, leaves the index negative.
            if (index < 0)
                raiseDocumentError(doc->model().displayName(), QStringLiteral(": the requested member of the collection does not exist."));
            // Called only for its checks: the range and the project lock are tested before an
            // object is made.
            moduleOf(*doc, index);
            // The component holds just the position, so after modules are added or removed it
            // refers to whatever module sits there.
            return makeObject<VBComponentObject>(hostPointer(), FDocument, index);
        },
        {}, {QStringLiteral("Index")});
    setDefaultMember(QStringLiteral("Item"));
}

VBComponentObject::VBComponentObject(std::shared_ptr<WordHost> host, std::shared_ptr<DocumentState> document, int index)
    : WordObject(std::move(host))
    , FDocument(std::move(document))
{
    DocumentState* doc = FDocument.get();
    addProperty(QStringLiteral("Name"), [doc, index](const Arguments&) { return OleVariant(moduleOf(*doc, index).name()); });
    addProperty(QStringLiteral("Type"),
                [doc, index](const Arguments&) { return OleVariant(std::int32_t(moduleOf(*doc, index).type())); });
    addProperty(QStringLiteral("CodeModule"),
                [this, index](const Arguments&) { return makeObject<CodeModuleObject>(hostPointer(), FDocument, index); });
}

CodeModuleObject::CodeModuleObject(std::shared_ptr<WordHost> host, std::shared_ptr<DocumentState> document, int index)
    : WordObject(std::move(host))
    , FDocument(std::move(document))
{
    DocumentState* doc = FDocument.get();
    addProperty(QStringLiteral("Name"), [doc, index](const Arguments&) { return OleVariant(moduleOf(*doc, index).name()); });
    addProperty(QStringLiteral("CountOfLines"),
                [doc, index](const Arguments&) { return OleVariant(std::int32_t(moduleOf(*doc, index).countOfLines())); });
    addProperty(
        QStringLiteral("Lines"),
        [doc, index](const Arguments& args) {
            // Both arguments are required; a missing one raises DISP_E_PARAMNOTOPTIONAL before the
            // module is looked up.
            if (args.value(0).isMissing() || args.value(1).isMissing())
                throw ole::EOleSysError(ole::DISP_E_PARAMNOTOPTIONAL);
            const VbaModule& module = moduleOf(*doc, index);
            const int start = args.value(0).toInt();
            const int count = args.value(1).toInt();
            checkLines(*doc, module, start, count);
            return OleVariant(module.lines(start, count));
        },
        {}, {QStringLiteral("StartLine"), QStringLiteral("Count")});
    addMethod(QStringLiteral("DeleteLines"), {QStringLiteral("StartLine"), QStringLiteral("Count")}, [doc, index](const Arguments& args) {
        if (args.value(0).isMissing())
            throw ole::EOleSysError(ole::DISP_E_PARAMNOTOPTIONAL);
        VbaModule& module = moduleOf(*doc, index);
        const int start = args.value(0).toInt();
        // Count defaults to one line.
        const int count = intArgument(args.value(1), 1);
        checkLines(*doc, module, start, count);
        // A count of 0 passes the checks but deletes nothing and leaves the document unmarked.
        if (count > 0) {
            module.deleteLines(start, count);
            doc->model().noteChange();
        }
        return OleVariant();
    });
    addMethod(QStringLiteral("InsertLines"), {QStringLiteral("Line"), QStringLiteral("String")}, [doc, index](const Arguments& args) {
        if (args.value(0).isMissing() || args.value(1).isMissing())
            throw ole::EOleSysError(ole::DISP_E_PARAMNOTOPTIONAL);
        VbaModule& module = moduleOf(*doc, index);
        const int line = args.value(0).toInt();
        checkLines(*doc, module, line, 0);
        try {
            module.insertLines(line, args.value(1).toString());
        } catch (const VbaError& error) {
            // Errors from the module's own insert are reported as document errors naming the
            // document, with the module's text.
            raiseDocumentError(doc->model().displayName(), QStringLiteral(": %1.").arg(QString::fromUtf8(error.what())));
        }
        // noteChange runs only after a successful insert; on error raiseDocumentError has already
        // left the call.
        doc->model().noteChange();
        return OleVariant();
    });
}

namespace {

// The control a CommandBars.FindControl call found: Execute on the project
// password command asks the host to show the password window of the active
// project; other commands do nothing.
class CommandBarControlObject : public WordObject {
public:
    CommandBarControlObject(std::shared_ptr<WordHost> host, int id) : WordObject(std::move(host))
    {
        addProperty(QStringLiteral("Id"), [id](const Arguments&) { return OleVariant(std::int32_t(id)); });
        addMethod(QStringLiteral("Execute"), {}, [this, id](const Arguments&) {
            WordHost& word = this->host();
            // The active project is held weakly, so a released or closed document makes Execute do
            // nothing.
            const std::shared_ptr<DocumentState> document = word.activeVBProject.lock();
            if (id != ProjectPasswordControl || !document || document->isClosed())
                return OleVariant();
            VbaProject* project = document->model().vbaProject();
            if (!project || !project->isLocked())
                return OleVariant();
            // Without a host callback, the built-in password window is shown instead.
            if (!word.showProjectPassword) {
                showProjectPasswordWindow(hostPointer(), document, project->name());
                return OleVariant();
            }
            // The window's answer may come from another thread.
            std::weak_ptr<WordHost> weakHost = hostPointer();
            std::weak_ptr<DocumentState> weak = document;
            // The callback returns whether the password unlocked the project. It returns false
            // once the host or document is gone.
            word.showProjectPassword(project->name(), [weakHost, weak](const QString& password) {
                const std::shared_ptr<WordHost> owner = weakHost.lock();
                if (!owner)
                    return false;
                // The same recursive mutex that WordObject::guarded takes serialises this answer
                // with automation calls.
                std::lock_guard<std::recursive_mutex> lock(owner->mutex);
                const std::shared_ptr<DocumentState> target = weak.lock();
                if (!target || target->isClosed())
                    return false;
                VbaProject* locked = target->model().vbaProject();
                return locked && locked->unlock(password);
            });
            return OleVariant();
        });
    }
};

class CommandBarsObject : public WordObject {
public:
    explicit CommandBarsObject(std::shared_ptr<WordHost> host) : WordObject(std::move(host))
    {
        addMethod(QStringLiteral("FindControl"),
                  {QStringLiteral("Type"), QStringLiteral("Id"), QStringLiteral("Tag"), QStringLiteral("Visible")},
                  [this](const Arguments& args) {
                      // Any Id gives a control, with a missing Id read as 0; only the password
                      // command's Id does anything on Execute.
                      return makeObject<CommandBarControlObject>(hostPointer(), intArgument(args.value(1), 0));
                  });
    }
};

} // namespace

VBEObject::VBEObject(std::shared_ptr<WordHost> host) : WordObject(std::move(host))
{
    addProperty(
        QStringLiteral("ActiveVBProject"),
        [this](const Arguments&) {
            // No active project, or a closed one, reads as an empty object rather than raising.
            const std::shared_ptr<DocumentState> document = this->host().activeVBProject.lock();
            if (!document || document->isClosed())
                return OleVariant(ole::OleObject());
            return makeObject<VBProjectObject>(hostPointer(), document);
        },
        [this](const OleVariant& value, const Arguments&) {
            // Only this code's own VBProjectObject is accepted; anything else raises
            // DISP_E_TYPEMISMATCH.
            const auto* project = dynamic_cast<const VBProjectObject*>(value.toObject().dispatch().get());
            if (!project)
                throw ole::EOleSysError(ole::DISP_E_TYPEMISMATCH);
            this->host().activeVBProject = project->document();
        });
    addProperty(QStringLiteral("CommandBars"), [this](const Arguments&) { return makeObject<CommandBarsObject>(hostPointer()); });
}

} // namespace scribane::word
