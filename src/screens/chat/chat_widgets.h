#pragma once

#include "screens/chat/chat_colours.h"
#include "ui/motion/spinner.h"

#include <QTimer>
#include <QWidget>

class QGraphicsOpacityEffect;
class QLabel;
class QPainter;
class QPropertyAnimation;

// A strip on a horizontal gradient from the theme's primary to its secondary colour.
class GradientHeader : public QWidget
{
    Q_OBJECT
public:
    explicit GradientHeader(QWidget *parent = nullptr);
    void setColours(const ChatColours &colours);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ChatColours m_colours;
};

// A strip of the chat area, 24 high whether it shows something or not: a small turning ring
// and a text, fading in while there is something to say and out when there is not.
class ChatAreaStrip : public QWidget
{
    Q_OBJECT
public:
    enum class Look {
        plain, // centred, on the chat's background
        bar,   // left-aligned italics on the surface, with a thin accent line on top
    };
    static constexpr int kHeight = 24;

    ChatAreaStrip(Look look, int fadeMs, QWidget *parent = nullptr);
    void setColours(const ChatColours &colours);
    // Empty: the strip fades out (its height stays).
    void setText(const QString &text);
    QString text() const { return m_text; }
    bool isShowing() const { return !m_text.isEmpty(); }

private:
    Look m_look;
    QString m_text;
    QWidget *m_content;
    SpinnerWidget *m_spinner;
    QLabel *m_label;
    QGraphicsOpacityEffect *m_opacity;
    QPropertyAnimation *m_fade;
};

namespace ChatPaint {

// The red count pill; returns its width. Nothing is drawn for an empty text.
int unreadBadge(QPainter &p, const QPoint &centreLeft, const QString &text, int height = 18);
int unreadBadgeWidth(const QString &text, int height = 18);
// A rounded label: text in the colour on the colour at low opacity.
int pill(QPainter &p, const QPoint &centreLeft, const QString &text, const QColor &colour,
         int pointSize = 7);

} // namespace ChatPaint
