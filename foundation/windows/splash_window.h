#pragma once
// The window of TThreadedSplashscreen.

#include <QImage>
#include <QPoint>
#include <QWidget>

class QLabel;

namespace scribane {

class TSplashWindow : public QWidget {
    Q_OBJECT
public:
    TSplashWindow(const QImage& image, bool topmost, bool useStatusbar);

    // Width of the sunken frame around the picture, on each side.
    static constexpr int EdgeWidth = 2;

    void SetSurface(const QImage& image);
    void SetStatusMessage(const QString& message);
    QString StatusMessage() const;
    void CenterOnScreen();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QImage FSurface;
    QLabel* FStatusbar = nullptr;
    QPoint FDragOffset;
    bool FDragging = false;
};

} // namespace scribane
