/*
 * A non-modal, always-on-top prompt shown while Word does not answer the program's instructions.
 * startDisplay resets the countdown to AutoKillSeconds, starts the one-second timer when that is
 * non-zero and shows the window. Wait, reject and restart all hide the window through hideForm,
 * which stops the countdown and calls OnHidden. When the countdown reaches zero with the box
 * ticked, or when Restart is clicked, the window hides and asks `thread` to restart Office;
 * keepThreadWhileAlive lets that call be skipped once the job has ended.
 */
#include "shell/status/check_office.h"

#include "engine/job/job_status_window.h"
#include "foundation/context/registration.h"
#include "foundation/text/format.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace scribane {

TcheckOffice::TcheckOffice(QWidget* AOwner) : TBaseForm(AOwner)
{
    setObjectName(QStringLiteral("checkOffice"));
    setWindowTitle(QStringLiteral("Manual intervention *MAY* be required"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setModal(false);

    info = new QLabel(this);
    info->setObjectName(QStringLiteral("info"));
    info->setWordWrap(true);
    info->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    info->setText(QStringLiteral(
        "Microsoft Word is not responding to %s's instructions.\r\n"
        "\r\n"
        "  1. Press [Alt+Tab] to switch to Microsoft Word\r\n"
        "  2. Clear the message box Microsoft Word is showing (you may have to drag this message box out of the "
        "way to see it)\r\n"
        "  3. Press [Alt+Tab] to return to %s\r\n"
        "  4. Click Ok below.\r\n"
        "\r\n"
        "(this message box will clear automatically if Microsoft Word starts again)"));

    // The %s and %d are filled in on each tick by refreshCountdown, from the template saved in
    // AfterLanguageLoaded.
    restartLabel = new QCheckBox(QStringLiteral("Restarting %s automatically in %d seconds"), this);
    restartLabel->setObjectName(QStringLiteral("restartLabel"));

    okButton = new QPushButton(QStringLiteral("Wait - do not restart"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setAutoDefault(false);
    restartButton = new QPushButton(QStringLiteral("Restart Microsoft Word"), this);
    restartButton->setObjectName(QStringLiteral("restartButton"));
    restartButton->setDefault(true);

    autoKillTimer = new QTimer(this);
    autoKillTimer->setObjectName(QStringLiteral("autoKillTimer"));
    autoKillTimer->setInterval(1000);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(restartButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(info, 1);
    layout->addWidget(restartLabel);
    layout->addLayout(buttons);
    resize(487, 210);

    connect(okButton, &QPushButton::clicked, this, [this] { hideForm(); });
    connect(restartButton, &QPushButton::clicked, this, [this] { restart(); });
    connect(autoKillTimer, &QTimer::timeout, this, [this] { autoKillTimerTimer(); });
}

void TcheckOffice::AfterLanguageLoaded()
{
    // The template is saved before any tick overwrites the label, so every tick formats from the
    // unfilled text; this must run before the first startDisplay.
    originallabel = restartLabel->text();
    const QString program = GetRegistrationOrNil() ? GetRegistration().programName : GetProgramName();
    try {
        // Both placeholders take the program name.
        info->setText(Format(info->text(), {program, program}));
    } catch (const Exception&) {
        // A translation with other placeholders is shown as it stands.
    }
}

void TcheckOffice::refreshCountdown()
{
    // Zero means no countdown, so the label is hidden.
    if (secondsLeft != 0) {
        QString text = originallabel;
        try {
            text = Format(originallabel, {msapp, secondsLeft});
        } catch (const Exception&) {
        }
        restartLabel->setText(text);
        restartLabel->show();
        // repaint redraws at once rather than waiting for the event loop.
        restartLabel->repaint();
    } else {
        restartLabel->hide();
    }
}

void TcheckOffice::startDisplay()
{
    secondsLeft = AutoKillSeconds;
    if (AutoKillSeconds != 0)
        autoKillTimer->start();
    refreshCountdown();
    // The position is set only when the window is not yet visible, so a repeated display does not
    // move it.
    if (!isVisible()) {
        // Centred on the screen, 100 pixels below.
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame(QPoint(), size());
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft() + QPoint(0, 100));
        }
    }
    show();
    raise();
}

void TcheckOffice::stopCountdown()
{
    autoKillTimer->stop();
    // Reset so that the next display starts from the full count.
    secondsLeft = AutoKillSeconds;
}

void TcheckOffice::hideForm()
{
    hide();
    stopCountdown();
    if (OnHidden)
        OnHidden();
}

void TcheckOffice::reject()
{
    hideForm();
}

void TcheckOffice::keepThreadWhileAlive()
{
    // Only a QObject can be watched for its end; anything else is dropped, and no restart is asked
    // for later.
    FKeptThread = dynamic_cast<QObject*>(thread);
    FKeepingThread = !FKeptThread.isNull();
    if (!FKeepingThread)
        thread = nullptr;
}

void TcheckOffice::restart()
{
    hideForm();
    // When the kept thread has been destroyed meanwhile, the guard has turned null, and the
    // dangling pointer is cleared before use.
    if (FKeepingThread && FKeptThread.isNull())
        thread = nullptr; // the kept job has ended meanwhile
    if (thread)
        thread->restartOffice();
}

void TcheckOffice::autoKillTimerTimer()
{
    // With AutoKillSeconds 30, the ticks show 29 down to 1; at 0 the label hides, the count resets
    // to 30 and the timer stops, and the restart happens only if the box is ticked.
    --secondsLeft;
    refreshCountdown();
    if (secondsLeft > 0)
        return;
    secondsLeft = AutoKillSeconds;
    autoKillTimer->stop();
    if (restartLabel->isChecked())
        restart();
}

} // namespace scribane
