#pragma once
// TfTipOfTheDay: the tip strip docked at the bottom of the main window. It
// scrolls one tip of the day after the other from right to left, one pixel
// every 30 ms, from "TIPS.TXT" of the program folder (one tip a line, its
// first character not shown, empty lines ignored). The index of the next tip
// and whether the strip shows live in the per-user data, reached through
// TTipSettings.

#include <QStringList>
#include <QWidget>

#include <functional>

class QTimer;
class QToolButton;

namespace scribane {

// Where the strip keeps the next tip's index and the tips switch.
struct TTipSettings {
    std::function<int()> currentTip;
    std::function<void(int)> setCurrentTip;
    std::function<void(bool)> setShowTips;
};

// The surface the tip scrolls on.
class TTipScrollText : public QWidget {
    Q_OBJECT

public:
    explicit TTipScrollText(QWidget* parent = nullptr);
    QString text;
    int x = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class TfTipOfTheDay : public QWidget {
    Q_OBJECT

public:
    explicit TfTipOfTheDay(QWidget* AOwner = nullptr);
    ~TfTipOfTheDay() override;

    // Reads the tip file (FormCreate).
    void FormCreate();
    void turnOn(const TTipSettings& settings);
    // Switches the tips off: stored, hidden, scrolling stopped, host shrunk.
    void hideTips();
    void showTip();
    void GetTip(bool Next);
    void StopScroll();
    void bPreviousClick(QObject* Sender);
    void bCloseClick();
    void ScrollTimerTimer();

    // The tip being scrolled, without its first character.
    QString cTip;
    QStringList Tips;

    QWidget* TipsRightPanel = nullptr;
    QToolButton* bPrevious = nullptr;
    QToolButton* bNext = nullptr;
    QToolButton* bClose = nullptr;
    QWidget* ScrollPanel = nullptr;
    TTipScrollText* ScrollTxt = nullptr;
    QTimer* ScrollTimer = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormResize();
    int currentTip() const;
    void setCurrentTip(int value);
    TTipSettings FSettings;
};

} // namespace scribane
