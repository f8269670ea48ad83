#pragma once
// The "files being copied" animation of the progress dialog: a sheet of paper
// flying from one folder to another, drawn by the widget itself.

#include <QBasicTimer>
#include <QWidget>

namespace scribane {

class TFileCopyAnimation : public QWidget {
    Q_OBJECT
public:
    explicit TFileCopyAnimation(QWidget* parent = nullptr);

    void Start();
    void Stop();
    bool Active() const { return FTimer.isActive(); }
    int Frame() const { return FFrame; }

    // Frames of one flight; the stopped animation shows the last one.
    static constexpr int FrameCount = 34;

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    QBasicTimer FTimer;
    int FFrame = FrameCount - 1;
};

} // namespace scribane
