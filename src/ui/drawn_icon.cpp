#include "ui/drawn_icon.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPaintDevice>

namespace {

// Holds the pixmaps drawn so far in a plain QIcon, which picks, scales and greys them as it
// would have had they all been added at once.
class DrawnIconEngine : public QIconEngine
{
public:
    DrawnIconEngine(int size, std::function<void(QIcon &, qreal)> add)
        : m_size(size)
        , m_add(std::move(add))
    {
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        ensureFor(size);
        return m_drawn.pixmap(size, 1.0, mode, state);
    }

    // Qt asks with the logical size and the ratio it will be shown at.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override
    {
        ensureFor(size * scale);
        return m_drawn.pixmap(size, scale, mode, state);
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode,
               QIcon::State state) override
    {
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatio()
                                          : qApp->devicePixelRatio();
        ensureFor(rect.size() * dpr);
        m_drawn.paint(painter, rect, Qt::AlignCenter, mode, state);
    }

    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        ensureFor(size);
        return m_drawn.actualSize(size, mode, state);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        ensure(1);
        ensure(2);
        return m_drawn.availableSizes(mode, state);
    }

    QIconEngine *clone() const override
    {
        auto *copy = new DrawnIconEngine(m_size, m_add);
        copy->m_drawn = m_drawn;
        copy->m_ratios = m_ratios;
        return copy;
    }

    QString key() const override { return QStringLiteral("DrawnIconEngine"); }
    bool isNull() override { return false; }

private:
    // Larger than one logical size: the double-ratio pixmaps are the better match.
    void ensureFor(const QSize &size)
    {
        ensure(1);
        if (size.width() > m_size || size.height() > m_size)
            ensure(2);
    }

    void ensure(int ratio)
    {
        if (m_ratios & ratio)
            return;
        m_ratios |= ratio;
        m_add(m_drawn, qreal(ratio));
    }

    int m_size;
    std::function<void(QIcon &, qreal)> m_add;
    QIcon m_drawn;
    int m_ratios = 0; // bit 1: ratio 1 drawn; bit 2: ratio 2 drawn
};

} // namespace

QIcon drawnIcon(int size, std::function<void(QIcon &into, qreal dpr)> add)
{
    return QIcon(new DrawnIconEngine(size, std::move(add)));
}
