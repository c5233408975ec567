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
    for (QWidget *w : {m_list.data(), m_viewport.data(), m_area.data()}) {
        if (w)
            w->removeEventFilter(this);
    }
    delete m_strip;
    m_list = list;
    m_viewport = nullptr;
    m_area = nullptr;
    if (!list)
        return;
    auto *area = qobject_cast<QAbstractScrollArea *>(list);
    if (!area)
        area = list->findChild<QAbstractScrollArea *>();
    if (area && area->viewport() != list) {
        m_area = area;
        m_viewport = area->viewport();
        m_viewport->installEventFilter(this);
        area->installEventFilter(this);
        // Short conversations sit at the bottom of the list: the space above the rows belongs
        // to the scroll area itself, which paints over anything under it. A transparent strip
        // there carries that part of the image.
        m_strip = new QWidget(area);
        m_strip->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_strip->setObjectName(QStringLiteral("backdropStrip"));
        m_strip->installEventFilter(this);
        placeStrip();
        m_strip->show();
    }
    list->installEventFilter(this);
    repaint();
}

void ChannelBackdrop::placeStrip()
{
    if (!m_strip || !m_viewport || !m_area)
        return;
    m_strip->setGeometry(0, 0, m_area->width(), std::max(0, m_viewport->geometry().top()));
}

void ChannelBackdrop::repaint()
{
    for (QWidget *w : {m_list.data(), m_viewport.data(), m_strip.data()}) {
        if (w)
            w->update();
    }
}

void ChannelBackdrop::setImage(const std::optional<QImage> &image, bool lightTheme)
{
    const bool same = m_light == lightTheme && image.has_value() == m_image.has_value() &&
                      (!image || image->cacheKey() == m_image->cacheKey());
    m_image = image;
    m_light = lightTheme;
    if (!same)
        repaint();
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
    // A widget's background is already filled when its paint event comes, and its own drawing
    // (the rows) follows: the image lies between. The list and its rows' viewport draw one
    // image, placed over the whole list.
    auto *w = qobject_cast<QWidget *>(watched);
    if ((event->type() == QEvent::Resize || event->type() == QEvent::Move) &&
        (w == m_area || w == m_viewport))
        placeStrip();
    if (event->type() == QEvent::Paint && m_image && m_list && w &&
        (w == m_list || w == m_viewport || w == m_strip)) {
        QPainter p(w);
        const QPoint origin = w == m_list ? QPoint() : w->mapTo(m_list, QPoint());
        p.translate(-origin);
        const QRect all = m_list->rect();
        if (m_light)
            p.fillRect(all, QColor(0xDD, 0xDD, 0xDD));
        p.setOpacity(kOpacity);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(placement(m_image->size(), all.size()), *m_image);
    }
    return QObject::eventFilter(watched, event);
}
