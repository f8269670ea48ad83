#pragma once
// A dialog that is modal without a modal loop of its own: StartModal shows it
// and blocks input to every other window of the program, then returns at
// once so the caller can work in the main thread; FinishModal hides it again
// and returns the modal result. The form reacts (its Cancel button, for
// example) whenever the working code lets the main thread handle events.
// A form serves one modal run.

#include "platform/rtl/exception.h"

#include <QDialog>
#include <QPointer>

namespace scribane {

SCRIBANE_EXCEPTION_CLASS(EInvalidOperation, Exception);

class TfrmFakeModalForm : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFakeModalForm(QWidget* owner = nullptr);
    ~TfrmFakeModalForm() override;

    // Always raises "Call StartModal instead.".
    int ShowModal();
    int exec() override;

    // Enters the modal state and returns at once. "Cannot make a visible
    // window modal" when the form is visible, disabled or modal already.
    virtual void StartModal(int modalResultWhenDone);
    // Leaves the modal state; the form's modal result, or the one given to
    // StartModal when the form has none of its own.
    virtual int FinishModal();

    int ModalResult() const { return FModalResult; }
    void SetModalResult(int result) { FModalResult = result; }
    bool InModalState() const { return FModalState; }

protected:
    // Closing the window or pressing Escape is Cancel; the form stays on
    // screen until FinishModal.
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void RestoreAfterModal();

    int FModalResultWhenDone = 0;
    int FModalResult = 0;
    bool FModalState = false;
    bool FCursorOverridden = false;
    QPointer<QWidget> ActiveWindow;
};

} // namespace scribane
