#pragma once
// The not-responding dialog: the status window shows it when Word has made
// no progress for a while. It tells the user how to clear what keeps Word
// waiting and counts down to an automatic restart of Word, which happens at
// zero only when its box is ticked. "Wait - do not restart" hides it; the
// restart hides it and asks the job to drop its connection to Word and end
// the Word it started (the job reconnects at its next Word call).

#include "foundation/context/base_form.h"

#include <QPointer>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;

namespace scribane {

class IJobControl;

class TcheckOffice : public TBaseForm {
    Q_OBJECT

public:
    explicit TcheckOffice(QWidget* AOwner = nullptr);

    // Seconds of the restart countdown; 0: no countdown.
    int AutoKillSeconds = 0;
    // restartLabel's translated caption: a format with the program and the
    // seconds left.
    QString originallabel;
    // The Office program's display name and executable name.
    QString msapp = QStringLiteral("Microsoft Word");
    QString processName = QStringLiteral("WINWORD.EXE");
    // The running job (null: none).
    IJobControl* thread = nullptr;
    // Keeps `thread` after the status window let go of the job (a confirmed
    // cancel), as long as the job's thread object lives: a job stuck in Word
    // can still have Word restarted, and so end.
    void keepThreadWhileAlive();
    // Run by hideForm after the dialog is hidden (the status window's part).
    std::function<void()> OnHidden;

    QLabel* info = nullptr;
    QCheckBox* restartLabel = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* restartButton = nullptr;
    QTimer* autoKillTimer = nullptr;
    // The seconds left of the countdown (the timer's Tag).
    int secondsLeft = 0;

    void AfterLanguageLoaded() override;

    // Shows the dialog (modeless) with its countdown.
    void startDisplay();
    // Hides the dialog and stops its countdown.
    void hideForm();
    // Hides the dialog and has the job restart Word.
    void restart();
    // One second of the countdown.
    void autoKillTimerTimer();
    // Stops the countdown without hiding the dialog.
    void stopCountdown();

protected:
    // Escape and the close box wait, as "Wait - do not restart" does.
    void reject() override;

private:
    void refreshCountdown();

    // The kept job's thread object; the job is gone once it is null.
    QPointer<QObject> FKeptThread;
    bool FKeepingThread = false;
};

} // namespace scribane
