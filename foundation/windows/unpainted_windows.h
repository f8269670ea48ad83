#pragma once
// Windows that nobody can see are not painted. Without a display the program
// runs on Qt's offscreen platform, where painting a window costs as much as
// on a screen and shows nothing: while one of these lives, every window
// shown (the main window, the status window, any dialog) has its updates
// turned off, so no paint or update request is made for it or its children.
// Everything else about the windows (their texts, rows, counts, visibility
// and geometry) is kept as it is; a window shown meanwhile stays unpainted.

#include <QObject>

class QCoreApplication;

namespace scribane {

class TUnpaintedWindows : public QObject {
public:
    explicit TUnpaintedWindows(QCoreApplication& application);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace scribane
