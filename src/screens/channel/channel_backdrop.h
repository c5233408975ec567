#pragma once

#include "state/settings/theme_pattern.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <optional>

class QPainter;
class QTimer;
class QWidget;

// Draws a channel's background image behind the rows of a message list: fitted inside,
// centred, at 25 % opacity, on light grey under a light theme; without one, the theme's
// decorative pattern at 38 %. Over either, in "#idle", the idle layer. It paints on the list's
// viewport before the rows do, so the rows stay on top.
class ChannelBackdrop : public QObject
{
    Q_OBJECT
public:
    static constexpr double kOpacity = 0.25;
    static constexpr double kPatternOpacity = 0.38;
    static constexpr double kIdleStrength = 0.55;
    static constexpr int kIdleStepMs = 1000;

    explicit ChannelBackdrop(QObject *parent = nullptr);
    // The message list (its scroll area's viewport is painted on); null detaches.
    void attach(QWidget *list);
    void setImage(const std::optional<QImage> &image, bool lightTheme);
    bool hasImage() const { return m_image.has_value(); }
    // The theme's pattern in its colour, drawn while there is no image; none draws nothing.
    void setPattern(std::optional<ThemePattern> pattern, const QColor &colour);
    bool showsPattern() const { return m_pattern && !m_image; }
    // The idle layer: drifting letters that move once a second, still when motion is reduced.
    void setIdle(bool idle, bool reducedMotion);
    bool idle() const { return m_idle; }
    int idleStep() const { return m_idleStep; }
    // One tile of a pattern, repeated over the list.
    static QPixmap patternTile(ThemePattern pattern, const QColor &colour, qreal dpr);
    // Where the image goes in a viewport of that size.
    static QRect placement(QSize image, QSize area);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void repaint();
    void placeStrip();
    void paintIdle(QPainter &p, const QRect &all) const;
    QPointer<QWidget> m_list;
    QPointer<QWidget> m_area;
    QPointer<QWidget> m_strip;
    QPointer<QWidget> m_viewport;
    std::optional<QImage> m_image;
    bool m_light = false;
    std::optional<ThemePattern> m_pattern;
    QColor m_patternColour;
    QPixmap m_tile;
    bool m_idle = false;
    int m_idleStep = 0;
    QTimer *m_idleTimer;
};
