#pragma once

#include "state/settings/festive_glyphs.h"

#include <QHash>
#include <QStaticText>
#include <QWidget>

class AppState;
class QVariantAnimation;

// Emoji drifting down over the chat area while the network's festive theme shows: 16 glyphs,
// the whole layer at 0.35, every click passing through. With fewer animations asked for it
// draws nothing. It covers its parent and follows its size.
class FestiveOverlay : public QWidget
{
    Q_OBJECT
public:
    // Glyphs only while a festive theme is the one in use.
    static FestiveOverlay *attach(AppState &app, QWidget *area);
    explicit FestiveOverlay(QWidget *parent = nullptr);

    void setGlyphs(const QStringList &glyphs);
    void setReduceMotion(bool on);
    // The animation's value, 0..1; tests and the benchmark set it.
    void setProgress(double t);
    const QList<FallingGlyph> &glyphs() const { return m_glyphs; }
    bool drawsNothing() const { return m_reduceMotion || m_glyphs.isEmpty(); }
    bool isActive() const { return !m_glyphs.isEmpty(); }
    // The glyphs are moving: a festive theme, motion allowed and the overlay on screen.
    bool isAnimating() const;
    // Paints one frame of the given size into the painter (the widget's own paint does this).
    void paintFrame(QPainter &painter, const QSize &size);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // Nothing ticks while nothing would move on screen.
    void syncAnimation();
    const QStaticText &laidOut(const FallingGlyph &glyph);

    QList<FallingGlyph> m_glyphs;
    QString m_joined;
    QHash<QString, QStaticText> m_cache;
    QVariantAnimation *m_animation;
    double m_t = 0;
    bool m_reduceMotion = false;
};
