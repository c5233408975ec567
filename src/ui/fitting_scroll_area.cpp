/*
 * Derives its size hints from the content's height at the viewport's width, and asks the
 * surrounding layout to measure again whenever that width, the content's layout or the useful
 * height changes.
 */
#include "ui/fitting_scroll_area.h"

#include <QEvent>
#include <QResizeEvent>

FittingScrollArea::FittingScrollArea(int usefulHeight, QWidget *parent)
    : QScrollArea(parent)
    , m_usefulHeight(usefulHeight)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);
    // A content that grows or shrinks asks its column again.
    viewport()->installEventFilter(this);
}

void FittingScrollArea::setContent(QWidget *content)
{
    setWidget(content);
    content->setAutoFillBackground(false);
}

void FittingScrollArea::setUsefulHeight(int usefulHeight)
{
    if (usefulHeight == m_usefulHeight)
        return;
    m_usefulHeight = usefulHeight;
    updateGeometry();
}

QSize FittingScrollArea::sizeHint() const
{
    QWidget *content = m_measured ? m_measured() : widget();
    if (!content)
        return QScrollArea::sizeHint();
    QSize s = content->sizeHint();
    // Wrapped text grows taller as it narrows, so the height is taken at the real width; before
    // there is one, the plain hint stands.
    const int w = viewport()->width();
    if (content->hasHeightForWidth() && w > 0)
        s.setHeight(content->heightForWidth(w));
    return s;
}

QSize FittingScrollArea::minimumSizeHint() const
{
    // With a useful height of 160, content of 600 may shrink to 160 and scroll, while content of
    // 90 asks for just 90.
    return {QScrollArea::minimumSizeHint().width(), std::min(sizeHint().height(), m_usefulHeight)};
}

void FittingScrollArea::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // Only the width alters the wanted height; a change of height alone needs no new measuring.
    if (event->oldSize().width() != event->size().width())
        updateGeometry();
}

bool FittingScrollArea::eventFilter(QObject *watched, QEvent *event)
{
    // The viewport is the content's parent, so it receives this request when the content's layout
    // changes.
    if (watched == viewport() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}
