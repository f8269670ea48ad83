#pragma once
// The level labels of the log-level dialog: one label per TLogLevel name,
// each centred under its tick of the panel's track bar, and laid out again
// whenever the panel changes size.

#include <QObject>

class QSlider;
class QWidget;

namespace scribane {

// Keeps the level labels of a panel under the track bar's ticks. Owned by the
// panel; lays the labels out on every resize of the panel.
class TResizeHelper : public QObject {
    Q_OBJECT
public:
    explicit TResizeHelper(QWidget* panel);

    // Places the label of level i at track bar left + 13 + i * step - label
    // width / 2, step = (track bar width - 25) / (maximum - minimum) rounded
    // half to even.
    void OnResize(QObject* sender);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// For a panel that holds a track bar named "tbLogLevel" and a (hidden) label
// named "stLogLevelNotification": sets the track bar's range to 0..7 and puts
// one label per level under it, named "lbl" + panel name + "_" + level name,
// at the notification label's top.
void SetupLogLevelPanel(QWidget* panel);

// The label step for a track bar of `width` pixels and `ticks` intervals.
int LogLevelLabelStep(int width, int ticks);

} // namespace scribane
