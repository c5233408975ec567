#pragma once

#include "state/settings/theme_notifier.h"

#include <QAbstractButton>
#include <QColor>
#include <QIcon>
#include <QLabel>
#include <QList>
#include <QWidget>
#include <functional>

class QVariantAnimation;

// Small painted widgets of the login screens.
class QLineEdit;

namespace LoginGlyphs {
// A glyph (emoji or symbol) drawn into an icon of the given size, in the colour for symbols.
QIcon icon(const QString &glyph, const QColor &colour, int size = 18);
} // namespace LoginGlyphs

// The glyph in front of a field's text, named as the field: a click on it puts the caret in the
// field, as a click on the field would.
QAction *addFieldGlyph(QLineEdit *field, const QString &glyph, const QColor &colour,
                       const QString &name);

// The button a field's action shows (the dice, the eye, the drop-down) becomes a Tab stop, so
// the action is reached without the pointer; Space or Enter runs it.
void reachableByTab(QAction *fieldAction);

// A thin progress bar with rounded ends; value 0..1.
class ProgressLine : public QWidget
{
    Q_OBJECT
public:
    explicit ProgressLine(int thickness, QWidget *parent = nullptr);
    // Moves to the value over durationMs (at once for 0), so the bar keeps pace with a text
    // that cross-fades to the same step.
    void setValue(double value, int durationMs = 0);
    // Where the bar is going, and where it is drawn now.
    double value() const { return m_value; }
    double shownValue() const { return m_shown; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_thickness;
    double m_value = 0;
    double m_shown = 0;
    QVariantAnimation *m_move = nullptr;
};

// A label whose text cross-fades when it changes.
class FadingLabel : public QWidget
{
    Q_OBJECT
public:
    explicit FadingLabel(QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const { return m_text; }
    void setFadeMs(int ms) { m_fadeMs = ms; }
    int fadeMs() const { return m_fadeMs; }
    void setAlignment(Qt::Alignment a) { m_alignment = a; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QString m_previous;
    double m_progress = 1.0;
    int m_fadeMs = 300;
    Qt::Alignment m_alignment = Qt::AlignCenter;
    QVariantAnimation *m_animation;
};

// An on/off switch in the primary colour.
class ToggleSwitch : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// One round theme swatch: a diagonal blend of the theme's two colours; the current one has a
// white ring and a check mark.
class ThemeSwatch : public QAbstractButton
{
    Q_OBJECT
public:
    ThemeSwatch(const ColorTheme &theme, QWidget *parent = nullptr);
    const ColorTheme &theme() const { return m_theme; }
    void setCurrent(bool on);
    bool isCurrent() const { return m_current; }
    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ColorTheme m_theme;
    bool m_current = false;
};

// A rounded panel filled with a colour and an optional border.
class RoundedPanel : public QWidget
{
    Q_OBJECT
public:
    explicit RoundedPanel(QWidget *parent = nullptr);
    void setLook(const QColor &fill, const QColor &border, int radius, double borderWidth = 1.0);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill;
    QColor m_border;
    int m_radius = 8;
    double m_borderWidth = 1.0;
};

// A label that acts as a link.
class LinkLabel : public QLabel
{
    Q_OBJECT
public:
    explicit LinkLabel(const QString &text, QWidget *parent = nullptr);

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    // Reached with Tab and followed with Enter or Space, underlined while it has the focus.
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};

// A turning busy indicator.
class BusySpinner : public QWidget
{
    Q_OBJECT
public:
    explicit BusySpinner(int diameter, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {m_diameter, m_diameter}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_diameter;
    int m_angle = 0;
};
