/*
 * Builds the log-level dialog in code with fixed geometry: a panel holding the slider and a hidden
 * notification label, plus OK and Cancel buttons. SetupLogLevelPanel then adds the level labels
 * under the ticks. ChooseLogLevel sets the slider's starting position and reads it back only on
 * OK.
 */
#include "foundation/windows/log_level_dialog.h"

#include "foundation/windows/log_level_panel.h"
#include "foundation/windows/modal_run.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace scribane {

TfrmLogLevel::TfrmLogLevel(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLogLevel"));
    setWindowTitle(QStringLiteral("Set Log Level"));
    // Tahoma at the application font's point size, so the text follows that size.
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(QApplication::font().pointSize());
    setFont(font);
    setFixedSize(540, 160);

    pnlLogLevel = new QWidget(this);
    pnlLogLevel->setObjectName(QStringLiteral("pnlLogLevel"));
    pnlLogLevel->setGeometry(0, 0, 540, 110);

    lblLogLevel = new QLabel(QStringLiteral("Application LogLevel"), pnlLogLevel);
    lblLogLevel->setObjectName(QStringLiteral("lblLogLevel"));
    lblLogLevel->move(16, 12);
    lblLogLevel->adjustSize();

    tbLogLevel = new QSlider(Qt::Horizontal, pnlLogLevel);
    tbLogLevel->setObjectName(QStringLiteral("tbLogLevel"));
    // Wide enough that the longer level names do not touch.
    tbLogLevel->setGeometry(22, 38, 481, 30);
    // One slider step per level, so the position converts directly to TLogLevel and back.
    tbLogLevel->setRange(0, LogLevelCount - 1);
    tbLogLevel->setPageStep(1);
    tbLogLevel->setSingleStep(1);
    tbLogLevel->setTickPosition(QSlider::TicksBelow);
    tbLogLevel->setTickInterval(1);

    stLogLevelNotification = new QLabel(QStringLiteral("INFO: labels are generated and arranged in code"), pnlLogLevel);
    stLogLevelNotification->setObjectName(QStringLiteral("stLogLevelNotification"));
    stLogLevelNotification->move(16, 72);
    stLogLevelNotification->adjustSize();
    // Kept hidden; it only supplies the y position at which the level labels are placed.
    stLogLevelNotification->hide();

    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setGeometry(346, 120, 85, 28);
    btnOk->setDefault(true);
    // OK finishes the dialog with 1 and Cancel with 2; ChooseLogLevel accepts only 1.
    connect(btnOk, &QPushButton::clicked, this, [this] { done(1); });

    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(440, 120, 85, 28);
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });

    FormCreate();
}

void TfrmLogLevel::FormCreate()
{
    SetupLogLevelPanel(pnlLogLevel);
}

TLogLevel TfrmLogLevel::GetLogLevel() const
{
    return static_cast<TLogLevel>(tbLogLevel->value());
}

void TfrmLogLevel::SetLogLevel(TLogLevel ALogLevel)
{
    tbLogLevel->setValue(static_cast<int>(ALogLevel));
}

TLogLevel ChooseLogLevel(TLogLevel ALevel)
{
    TfrmLogLevel dialog(QApplication::activeWindow());
    dialog.SetLogLevel(ALevel);
    const int result = RunModal(dialog);
    // Any other result, such as 2 from Cancel, keeps the starting level.
    return result == 1 ? dialog.GetLogLevel() : ALevel;
}

} // namespace scribane
