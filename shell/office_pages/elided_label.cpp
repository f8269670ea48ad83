/*
 * Paints the label's text shortened in the middle to fit the contents width, while text() keeps
 * the whole string.
 */
#include "shell/office_pages/elided_label.h"

#include <QPainter>
#include <QStyle>

namespace scribane {

QString TElidedLabel::shownText() const
{
    // Contents width excludes margins and frame; text that fits is returned whole.
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
}

void TElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), shownText(), foregroundRole());
}

} // namespace scribane
