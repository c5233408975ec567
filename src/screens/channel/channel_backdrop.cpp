#include "screens/channel/channel_backdrop.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>
#include <QWidget>

ChannelBackdrop::ChannelBackdrop(QObject *parent)
    : QObject(parent)
{}

void ChannelBackdrop::attach(QWidget *list)
{
    if (m_viewport)
        m_viewport->removeEventFilter(this);
    m_viewport = nullptr;
    auto *area = list ? qobject_cast<QAbstractScrollArea *>(list) : nullptr;
    if (list && !area)
        area = list->findChild<QAbstractScrollArea *>();
    if (!area)
        return;
    m_viewport = area->viewport();
    m_viewport->installEventFilter(this);
    m_viewport->update();
}

void ChannelBackdrop::setImage(const std::optional<QImage> &image, bool lightTheme)
{
    const bool same = m_light == lightTheme && image.has_value() == m_image.has_value() &&
                      (!image || image->cacheKey() == m_image->cacheKey());
    m_image = image;
    m_light = lightTheme;
    if (!same && m_viewport)
        m_viewport->update();
}

QRect ChannelBackdrop::placement(QSize image, QSize area)
{
    if (image.isEmpty() || area.isEmpty())
        return {};
    const QSize fitted = image.scaled(area, Qt::KeepAspectRatio);
    // Never scaled up past its own size.
    const QSize size = fitted.width() > image.width() ? image : fitted;
    return QRect(QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2),
                 size);
}

bool ChannelBackdrop::eventFilter(QObject *watched, QEvent *event)
{
    // The viewport's background is already filled; the rows are drawn after this.
    if (watched == m_viewport && event->type() == QEvent::Paint && m_image) {
        QPainter p(m_viewport);
        if (m_light)
            p.fillRect(m_viewport->rect(), QColor(0xDD, 0xDD, 0xDD));
        p.setOpacity(kOpacity);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(placement(m_image->size(), m_viewport->size()), *m_image);
    }
    return QObject::eventFilter(watched, event);
}
