/*
 * Shows one password pseudo window per document and handles its buttons. host->passwordWindows
 * pairs a weak document owner with a window id, and is read and changed only under the host's
 * recursive mutex. showProjectPasswordWindow uses that list to refuse a second window for the same
 * document. answer uses it to let only the first click act. Button callbacks capture weak pointers
 * only, so an open window keeps neither the host nor the document alive.
 */
#include "platform/word/automation/project_password_window.h"

#include "platform/winui/pseudo_windows.h"

#include <algorithm>

namespace scribane::word {

namespace {

// Control ids of the window; the label takes -1.
constexpr int OkButtonId = 1;
constexpr int CancelButtonId = 2;
constexpr int LabelId = -1;

// Runs a button of the window under the Application's lock: only the first
// click of the window counts; it closes the window and, for OK, tries the
// password on the project.
void answer(const std::weak_ptr<WordHost>& weakHost, const std::weak_ptr<DocumentState>& weakDocument,
            winui::LocalWindowId window, bool ok)
{
    const std::shared_ptr<WordHost> host = weakHost.lock();
    // With the host gone there is no list to update, so the window is only closed.
    if (!host) {
        winui::closePseudoWindow(window);
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(host->mutex);
    // The window is looked up by id; if it is not found, an earlier click already answered it and
    // this click does nothing.
    const auto entry = std::find_if(host->passwordWindows.begin(), host->passwordWindows.end(),
                                    [window](const auto& open) { return open.second == window; });
    if (entry == host->passwordWindows.end())
        return;
    // The entry is removed first, so any later click on this window finds nothing.
    host->passwordWindows.erase(entry);
    // The edit's text is read before closePseudoWindow; Cancel reads nothing.
    const QString password = ok ? winui::pseudoControlText(window, ProjectPasswordEditId) : QString();
    winui::closePseudoWindow(window);
    const std::shared_ptr<DocumentState> document = weakDocument.lock();
    // Cancel, a destroyed document or a closed document ends here, after the window is already
    // closed.
    if (!ok || !document || document->isClosed())
        return;
    // A document without a VBA project skips unlock; a wrong password simply leaves the project
    // locked.
    if (VbaProject* project = document->model().vbaProject())
        project->unlock(password);
}

} // namespace

void showProjectPasswordWindow(const std::shared_ptr<WordHost>& host, const std::shared_ptr<DocumentState>& document,
                               const QString& projectName)
{
    std::lock_guard<std::recursive_mutex> lock(host->mutex);
    // An entry whose document has expired locks to null, so it never matches a live document and
    // does not block a new window.
    for (const auto& [owner, window] : host->passwordWindows)
        if (owner.lock() == document)
            return;
    // Weak copies for the button lambdas, so the window does not own the host or the document.
    const std::weak_ptr<WordHost> weakHost = host;
    const std::weak_ptr<DocumentState> weakDocument = document;
    winui::PseudoWindowDescription description;
    description.title = projectName + QStringLiteral(" Password");
    description.className = QStringLiteral("#32770");
    description.controls = {
        {LabelId, winui::ControlKind::Static, QStringLiteral("Password"), true, {}},
        {ProjectPasswordEditId, winui::ControlKind::Edit, QString(), true, {}},
        {OkButtonId, winui::ControlKind::Button, QStringLiteral("OK"), false,
         [weakHost, weakDocument](winui::LocalWindowId window) { answer(weakHost, weakDocument, window, true); }},
        {CancelButtonId, winui::ControlKind::Button, QStringLiteral("Cancel"), false,
         [weakHost, weakDocument](winui::LocalWindowId window) { answer(weakHost, weakDocument, window, false); }},
    };
    description.focusControlId = ProjectPasswordEditId;
    // The window is recorded under the lock right after it is shown, so a later call for the same
    // document returns early.
    host->passwordWindows.emplace_back(document, winui::showPseudoWindow(description));
}

} // namespace scribane::word
