#pragma once
// The log-level dialog: a track bar from None to All with the level names
// under its ticks, OK and Cancel. A plain dialog, not translated.

#include "foundation/logging/logger.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QSlider;
class QWidget;

namespace scribane {

class TfrmLogLevel : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLogLevel(QWidget* parent = nullptr);

    // The track bar's position as a level / sets the position.
    TLogLevel GetLogLevel() const;
    void SetLogLevel(TLogLevel ALogLevel);

    QWidget* pnlLogLevel = nullptr;
    QLabel* lblLogLevel = nullptr;
    QSlider* tbLogLevel = nullptr;
    QLabel* stLogLevelNotification = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void FormCreate();
};

// Runs the dialog modally (RunModal) starting at `ALevel`: the chosen level
// on OK, `ALevel` otherwise.
TLogLevel ChooseLogLevel(TLogLevel ALevel);

} // namespace scribane
