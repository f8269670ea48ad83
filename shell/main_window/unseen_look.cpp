/*
 * Replaces the application's style with a proxy around a new style of the same name. The proxy
 * returns empty standard icons and pixmaps, so every other drawing and size decision stays with
 * the wrapped style.
 */
#include "shell/main_window/unseen_look.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QProxyStyle>

namespace scribane {

namespace {

class TUnseenStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap, const QStyleOption*, const QWidget*) const override { return {}; }
    QPixmap standardPixmap(StandardPixmap, const QStyleOption*, const QWidget*) const override { return {}; }
};

} // namespace

void UseUnseenLook(QApplication& application)
{
    application.setStyle(new TUnseenStyle(QApplication::style()->name()));
}

} // namespace scribane
