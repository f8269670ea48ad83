// Places that are names and texts Word does not search: bookmark names,
// drop-down entries, the attached template, document properties and the
// code modules. Each text goes through the engine's tryReplace, which
// matches, asks and counts; a search-only job writes nothing back.

#include "engine/look_in/look_in_places.h"

#include "engine/replace/replace_engine.h"
#include "engine/job/replace_job.h"
#include "engine/look_in/word_calls.h"
#include "foundation/logging/logger.h"
#include "foundation/logging/logging.h"
#include "foundation/text/format.h"
#include "jobmodel/search_line.h"
#include "jobmodel/search_type.h"
#include "jobmodel/settings_with_list.h"
#include "platform/rtl/exception.h"
#include "platform/winui/winui.h"

#include <QStringList>
#include <QThread>

#include <utility>

namespace scribane {

using ole::OleAnswer;
using ole::OleObject;

namespace {

// A legacy drop-down form field.
constexpr int DropDownFormField = 83;
// Word's templates dialog, whose Template is the attached template's path.
constexpr int TemplatesDialog = 87;
// VBProject.Protection of a project locked for viewing.
constexpr int ProjectLockedForViewing = 1;
// The VBE command that shows a locked project's password window, the time
// Word takes to show it, and its OK button.
constexpr int ProjectPasswordCommand = 2578;
constexpr unsigned long PasswordWindowDelayMs = 100;
constexpr int PasswordWindowOk = 1;

// Replaces in the Value of one document property, as text.
void replaceInProperty(TReplaceEngine& engine, bool writeBack, const OleObject& property, TSearchLine& line)
{
    // Most documents lack values for some properties (a date never set).
    const OleAnswer answer = property.tryGet(QStringLiteral("Value"));
    raiseIfDamaged(answer);
    if (answer.failed())
        return;
    QString value = answer.value.toString();
    if (engine.tryReplace(value, line) && writeBack)
        property.put(QStringLiteral("Value"), value);
}

} // namespace

void TLookInPlaces::searchBookmarks(const OleObject& document, TSearchLine& line)
{
    const bool writeBack = !FJob.replaceSettings().justfind;
    try {
        const OleObject bookmarks = document.getObject(QStringLiteral("Bookmarks"));
        // Word lists bookmarks sorted by name, so a renamed bookmark moves in
        // the collection: the names are taken first (last to first) and each
        // bookmark is reached by its name, so none is skipped or visited twice.
        QStringList names;
        for (int i = countOf(bookmarks); i >= 1; --i) {
            try {
                names.append(itemOf(bookmarks, std::int32_t(i)).get(QStringLiteral("Name")).toString());
            } catch (const Exception& e) {
                rethrowIfDamaged(e);
            }
        }
        for (const QString& oldName : std::as_const(names)) {
            if (FJob.stopRequested())
                return;
            QString name = oldName;
            if (!writeBack) {
                FEngine.tryReplace(name, line);
                continue;
            }
            // Counted once the bookmark has its new name.
            if (!FEngine.tryReplaceUncounted(name, line))
                continue;
            try {
                // The new name over the old bookmark's span; then the old
                // bookmark goes, by its old name. A change of letter case
                // only is the same bookmark (Add moves it), which stays.
                bookmarks.call(QStringLiteral("Add"), {name, itemOf(bookmarks, oldName).get(QStringLiteral("Range"))});
            } catch (const Exception& e) {
                rethrowIfDamaged(e);
                // A name Word refuses: the bookmark stays as it was, and so
                // do the links that name it (searchHyperlinks).
                FKeptBookmarks.insert(oldName.toUpper());
                FJob.reportErrorFile(Format(QStringLiteral("%s - The bookmark %s was not renamed to %s: %s"),
                                            {FJob.currentFilename(), oldName, FEngine.shownText(name), e.message()}));
                continue;
            }
            FEngine.changeMade(line);
            try {
                if (name.compare(oldName, Qt::CaseInsensitive) != 0)
                    itemOf(bookmarks, oldName).call(QStringLiteral("Delete"));
            } catch (const Exception& e) {
                rethrowIfDamaged(e);
                // The old name stays beside the new one: links that name
                // either still reach the same text.
            }
        }
    } catch (const Exception& e) {
        rethrowIfDamaged(e);
    }
}

void TLookInPlaces::searchDropDowns(const OleObject& document, TSearchLine& line)
{
    const bool writeBack = !FJob.replaceSettings().justfind;
    try {
        const OleObject formFields = document.getObject(QStringLiteral("FormFields"));
        for (int i = countOf(formFields); i >= 1 && !FJob.stopRequested(); --i) {
            try {
                const OleObject formField = itemOf(formFields, std::int32_t(i));
                if (formField.get(QStringLiteral("Type")).toInt() != DropDownFormField)
                    continue;
                const OleObject entries = formField.getObject(QStringLiteral("DropDown")).getObject(QStringLiteral("ListEntries"));
                for (int k = countOf(entries); k >= 1; --k) {
                    const OleObject entry = itemOf(entries, std::int32_t(k));
                    QString name = entry.get(QStringLiteral("Name")).toString();
                    if (FEngine.tryReplace(name, line) && writeBack)
                        entry.put(QStringLiteral("Name"), name);
                }
            } catch (const Exception& e) {
                rethrowIfDamaged(e);
            }
        }
    } catch (const Exception& e) {
        rethrowIfDamaged(e);
    }
}

void TLookInPlaces::handleTemplate(const OleObject& document, TSearchLine& line)
{
    try {
        if (!FOwnTemplate) {
            const OleObject word = FJob.wordApplication();
            const OleObject dialog = itemOf(word.getObject(QStringLiteral("Dialogs")), std::int32_t(TemplatesDialog));
            const QString template_ = dialog.get(QStringLiteral("Template")).toString();
            // The dialog gives the user's Normal template for a document that
            // names none: no template of the document's own is there.
            const QString normal = word.getObject(QStringLiteral("NormalTemplate")).get(QStringLiteral("FullName")).toString();
            FOwnTemplate = template_ == normal ? QString() : template_;
        }
        if (FOwnTemplate->isEmpty())
            return;
        QString name = *FOwnTemplate;
        if (FEngine.tryReplace(name, line) && !FJob.replaceSettings().justfind) {
            document.put(QStringLiteral("AttachedTemplate"), name);
            FOwnTemplate.reset(); // read again, as Word names it now
            FJob.beforeWritingFiles();
            document.getObject(QStringLiteral("AttachedTemplate")).call(QStringLiteral("Save"));
        }
    } catch (const Exception& e) {
        const QString status = e.message() + QStringLiteral("-") + line.Search_Box();
        DefaultLogger()->logError(QStringLiteral("handleTemplate "), &e);
        FJob.reportErrorFile(status);
    }
}

void TLookInPlaces::replaceInDocumentProperties(const OleObject& document, bool builtIn, TSearchLine& line)
{
    const bool writeBack = !FJob.replaceSettings().justfind;
    try {
        const OleObject properties =
            document.getObject(builtIn ? QStringLiteral("BuiltInDocumentProperties") : QStringLiteral("CustomDocumentProperties"));
        QString propertyName;
        line.search_box_without_field_prefix(propertyName);
        if (!propertyName.isEmpty()) {
            // "[Title]text": only that property, when the document has it.
            try {
                replaceInProperty(FEngine, writeBack, itemOf(properties, propertyName), line);
            } catch (const Exception& e) {
                rethrowIfDamaged(e);
            }
            return;
        }
        const int count = countOf(properties);
        for (int i = 1; i <= count; ++i) {
            try {
                replaceInProperty(FEngine, writeBack, itemOf(properties, std::int32_t(i)), line);
            } catch (const Exception& e) {
                rethrowIfDamaged(e);
                // A property Word will not give or take (a statistic) stays.
            }
        }
    } catch (const Exception& e) {
        rethrowIfDamaged(e);
    }
}

void TLookInPlaces::unlockProject(const OleObject& project)
{
    const OleObject vbe = FJob.wordApplication().getObject(QStringLiteral("VBE"));
    vbe.put(QStringLiteral("ActiveVBProject"), project);
    vbe.getObject(QStringLiteral("CommandBars"))
        .call(QStringLiteral("FindControl"), {}, {{QStringLiteral("Id"), std::int32_t(ProjectPasswordCommand)}})
        .toObject()
        .call(QStringLiteral("Execute"));
    // Word shows the window after the command returns.
    QThread::msleep(PasswordWindowDelayMs);
    const QString title = project.get(QStringLiteral("Name")).toString() + QStringLiteral(" Password");
    const winui::HWND window = winui::FindWindow(QString(), title);
    const winui::HWND ok = winui::GetDlgItem(window, PasswordWindowOk);
    if (!ok)
        throw Exception(QStringLiteral("There is no window \"%1\" with an OK button.").arg(title));
    // Every other control of OK's group gets the password (Word's window
    // has one edit there); buttons and labels ignore it.
    const QString password = FJob.replaceSettings().UnprotectPassword();
    for (winui::HWND control = winui::GetNextDlgGroupItem(window, ok, false); control != 0 && control != ok;
         control = winui::GetNextDlgGroupItem(window, control, false))
        winui::SendMessage(control, winui::EM_REPLACESEL, 1, password);
    winui::SetFocus(ok);
    winui::SendMessage(ok, winui::BM_CLICK);
}

void TLookInPlaces::replaceInCodeModules(const OleObject& document, TSearchLine& line)
{
    // The run loop calls this for every line once any line of the job selects
    // code modules; only the lines that select them search them.
    if (!holdsPlace(line.Ranges(), liCodeModules))
        return;
    OleObject components;
    try {
        const OleObject project = document.getObject(QStringLiteral("VBProject"));
        if (project.get(QStringLiteral("Protection")).toInt() == ProjectLockedForViewing)
            unlockProject(project);
        // A project still locked raises here.
        components = project.getObject(QStringLiteral("VBComponents"));
    } catch (const Exception& e) {
        rethrowIfDamaged(e);
        // The row names no cause; the log keeps it (a damaged project, VBA
        // access turned off, a locked project, no password window).
        DefaultLogger()->logError(QStringLiteral("replaceInCodeModules "), &e);
        FJob.reportError(QStringLiteral("Access to code modules disallowed for term [") + line.Search_Box() +
                         QStringLiteral("]. See the help file under Code Modules security"));
        return;
    }
    const bool writeBack = !FJob.replaceSettings().justfind;
    try {
        const int count = countOf(components);
        for (int i = 1; i <= count && !FJob.stopRequested(); ++i) {
            try {
                const OleObject module = itemOf(components, std::int32_t(i)).getObject(QStringLiteral("CodeModule"));
                const int lines = module.get(QStringLiteral("CountOfLines")).toInt();
                QString code = module.call(QStringLiteral("Lines"), {std::int32_t(1), std::int32_t(lines)}).toString();
                if (FEngine.tryReplace(code, line) && writeBack) {
                    // The module's whole text is replaced.
                    const int now = module.get(QStringLiteral("CountOfLines")).toInt();
                    module.call(QStringLiteral("DeleteLines"), {std::int32_t(1), std::int32_t(now)});
                    module.call(QStringLiteral("InsertLines"), {std::int32_t(1), code});
                }
            } catch (const Exception& e) {
                rethrowIfDamaged(e);
            }
        }
    } catch (const Exception& e) {
        rethrowIfDamaged(e);
    }
}

} // namespace scribane
