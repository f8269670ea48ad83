#pragma once
// The "Work in progress" dialog: an animation, a status line and a Cancel
// button, shown with StartModal while the main thread works and closed with
// FinishModal. Cancel sets the modal result to 2; the working code sees it
// in ModalResult or in FinishModal's result. Main thread only.

#include "foundation/windows/fake_modal_form.h"

class QLabel;
class QPushButton;

namespace scribane {

class TFileCopyAnimation;

class TfrmFakeModalProgressDialog : public TfrmFakeModalForm {
    Q_OBJECT
public:
    explicit TfrmFakeModalProgressDialog(QWidget* owner = nullptr);

    // The inherited StartModal, then the animation runs.
    void StartModal(int modalResultWhenDone) override;
    // The animation stops, then the inherited FinishModal.
    int FinishModal() override;
    // Shows `message` in the status line.
    void ProgressWork(const QString& message);

    TFileCopyAnimation* Animation;
    QLabel* lblStatusMessage;
    QWidget* pnlButtons;
    QPushButton* btnCancel;
};

} // namespace scribane
