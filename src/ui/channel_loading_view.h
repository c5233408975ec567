#pragma once

#include "state/settings/theme_notifier.h"

#include <QWidget>

class AppState;
class QLabel;
class QVariantAnimation;

// The turning, pulsing chat emblem: a 120 px ring of the theme's colours around the bubble.
class LoadingEmblem : public QWidget
{
    Q_OBJECT
public:
    explicit LoadingEmblem(QWidget *parent = nullptr);
    void setTheme(const ColorTheme &theme);
    // Still (no turn, no pulse) while motion is reduced or the emblem is hidden.
    void setReduceMotion(bool on);
    bool isMoving() const;
    // The animation's value, 0..1 of a 2 s round; tests set it.
    void setProgress(double t);
    double turn() const { return m_turn; }
    double scale() const { return m_scale; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void sync();

    ColorTheme m_theme;
    QVariantAnimation *m_animation;
    bool m_reduceMotion = false;
    double m_turn = 0;
    double m_scale = 1;
};

// A 200 × 4 px bar on the surface colour whose filled part grows again and again.
class LoadingBar : public QWidget
{
    Q_OBJECT
public:
    explicit LoadingBar(QWidget *parent = nullptr);
    void setTheme(const ColorTheme &theme);
    void setReduceMotion(bool on);
    bool isMoving() const;
    void setProgress(double t);
    double filled() const { return m_filled; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void sync();

    ColorTheme m_theme;
    QVariantAnimation *m_animation;
    bool m_reduceMotion = false;
    double m_filled = 0;
};

// Over the message list while the open channel's first lines load: the emblem, "Cargando
// canal" and the bar. It covers the widget it follows and follows its size.
class ChannelLoadingView : public QWidget
{
    Q_OBJECT
public:
    // Takes the app's theme and reduce-motion setting, now and on every change.
    static ChannelLoadingView *attach(AppState &app, QWidget *over);
    explicit ChannelLoadingView(QWidget *over = nullptr);

    void setTheme(const ColorTheme &theme);
    void setReduceMotion(bool on);
    // Moves onto another widget (the message list once it is in place).
    void follow(QWidget *over);
    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }
    LoadingEmblem *emblem() const { return m_emblem; }
    LoadingBar *bar() const { return m_bar; }
    QString statusText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ColorTheme m_theme;
    LoadingEmblem *m_emblem;
    QLabel *m_status;
    LoadingBar *m_bar;
    bool m_loading = false;
};
