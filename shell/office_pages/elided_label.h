#pragma once
// A one-line label that keeps its whole text but, when the text is wider than
// the label, shows it shortened in the middle, so that both the start (what
// is going on) and the end (the document's name) stay readable.

#include <QLabel>

namespace scribane {

class TElidedLabel : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

    // The text as shown (whole, or shortened in the middle).
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace scribane
