/*
 * Builds the progress dialog's widgets from top to bottom: the animation, the status label, and a
 * 30-pixel strip with a centred Cancel button. It ties the animation to the fake modal run, so
 * StartModal starts it after the base class does and FinishModal stops it before.
 */
#include "foundation/windows/progress_dialog.h"

#include "foundation/threads/message_presenter.h"
#include "foundation/windows/file_copy_animation.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace scribane {

TfrmFakeModalProgressDialog::TfrmFakeModalProgressDialog(QWidget* owner) : TfrmFakeModalForm(owner)
{
    setObjectName(QStringLiteral("frmFakeModalProgressDialog"));
    setWindowTitle(QStringLiteral("Work in progress"));

    Animation = new TFileCopyAnimation(this);

    lblStatusMessage = new QLabel(this);
    lblStatusMessage->setObjectName(QStringLiteral("lblStatusMessage"));
    lblStatusMessage->setContentsMargins(3, 5, 3, 5);

    pnlButtons = new QWidget(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    pnlButtons->setFixedHeight(30);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), pnlButtons);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setFixedSize(75, 25);
    btnCancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout(pnlButtons);
    buttons->setContentsMargins(0, 3, 0, 2);
    // Stretches on both sides of the fixed-size button keep it centred however wide the dialog is.
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    buttons->addStretch();
    // Cancel ends nothing by itself: it only records the result, which the working code has to
    // notice.
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Animation);
    layout->addWidget(lblStatusMessage);
    layout->addWidget(pnlButtons);
    // The trailing stretch keeps the three rows packed at the top when the dialog is made taller
    // than they need.
    layout->addStretch();
    resize(292, 121);
}

void TfrmFakeModalProgressDialog::StartModal(int modalResultWhenDone)
{
    TfrmFakeModalForm::StartModal(modalResultWhenDone);
    Animation->Start();
}

int TfrmFakeModalProgressDialog::FinishModal()
{
    // Stopped first, so the animation never runs in a form whose modal run has already ended.
    Animation->Stop();
    return TfrmFakeModalForm::FinishModal();
}

void TfrmFakeModalProgressDialog::ProgressWork(const QString& message)
{
    lblStatusMessage->setText(message);
}

} // namespace scribane
