/*
 * Simulates a modal dialog without a loop of its own. StartModal remembers the active window, sets
 * an arrow override cursor, makes the form application-modal and shows it. RestoreAfterModal
 * undoes each of these and is shared by FinishModal, a failed StartModal and the destructor. While
 * the form is modal, closing and Escape only set the result to Cancel, and FinishModal returns the
 * result.
 */
#include "foundation/windows/fake_modal_form.h"

#include "foundation/threads/main_thread.h"
#include "foundation/threads/message_presenter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>

namespace scribane {

TfrmFakeModalForm::TfrmFakeModalForm(QWidget* owner) : QDialog(owner)
{
    requireMainThread("a window");
    resize(331, 202);
    // The application closing while the form is modal is Cancel.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (FModalState)
            FModalResult = mrCancel;
    });
}

TfrmFakeModalForm::~TfrmFakeModalForm()
{
    // Qt changes a window's modality only while it is hidden.
    if (FModalState) {
        hide();
        RestoreAfterModal();
    }
}

int TfrmFakeModalForm::ShowModal()
{
    throw Exception(QStringLiteral("Call StartModal instead."));
}

int TfrmFakeModalForm::exec()
{
    return ShowModal();
}

void TfrmFakeModalForm::StartModal(int modalResultWhenDone)
{
    FModalResultWhenDone = modalResultWhenDone;
    if (isVisible() || !isEnabled() || FModalState)
        throw EInvalidOperation(QStringLiteral("Cannot make a visible window modal"));
    // A widget holding the mouse grab would keep taking mouse input away from the modal form.
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();

    ActiveWindow = QApplication::activeWindow();
    FModalState = true;
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    FCursorOverridden = true;
    try {
        // Qt's application modality keeps input away from every other window.
        setWindowModality(Qt::ApplicationModal);
        show();
        raise();
        activateWindow();
        FModalResult = mrNone;
        // Lets the form be painted and activated before control returns to the caller's work.
        QCoreApplication::processEvents();
    } catch (...) {
        hide();
        RestoreAfterModal();
        throw;
    }
}

int TfrmFakeModalForm::FinishModal()
{
    // mrNone means nothing set a result during the run, so the default given to StartModal is
    // used.
    if (FModalResult == mrNone)
        FModalResult = FModalResultWhenDone;
    const int result = FModalResult;
    // The remembered window is reactivated only when the form still has focus at the end;
    // otherwise focus stays where it is.
    if (QApplication::activeWindow() != this)
        ActiveWindow = nullptr;
    hide();
    RestoreAfterModal();
    return result;
}

void TfrmFakeModalForm::RestoreAfterModal()
{
    setWindowModality(Qt::NonModal);
    // The flag matches one restore to the one setOverrideCursor, so a second restore cannot pop
    // another caller's cursor.
    if (FCursorOverridden) {
        QApplication::restoreOverrideCursor();
        FCursorOverridden = false;
    }
    if (ActiveWindow && ActiveWindow->isVisible() && ActiveWindow->isEnabled())
        ActiveWindow->activateWindow();
    ActiveWindow = nullptr;
    FModalState = false;
}

void TfrmFakeModalForm::closeEvent(QCloseEvent* event)
{
    if (FModalState) {
        FModalResult = mrCancel;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfrmFakeModalForm::reject()
{
    if (FModalState) {
        FModalResult = mrCancel;
        return;
    }
    QDialog::reject();
}

} // namespace scribane
