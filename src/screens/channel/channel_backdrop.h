#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <optional>

class QWidget;

// Draws a channel's background image behind the rows of a message list: fitted inside,
// centred, at 25 % opacity, on light grey under a light theme. It paints on the list's
// viewport before the rows do, so the rows stay on top.
class ChannelBackdrop : public QObject
{
    Q_OBJECT
public:
    static constexpr double kOpacity = 0.25;

    explicit ChannelBackdrop(QObject *parent = nullptr);
    // The message list (its scroll area's viewport is painted on); null detaches.
    void attach(QWidget *list);
    void setImage(const std::optional<QImage> &image, bool lightTheme);
    bool hasImage() const { return m_image.has_value(); }
    // Where the image goes in a viewport of that size.
    static QRect placement(QSize image, QSize area);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void repaint();
    void placeStrip();
    QPointer<QWidget> m_list;
    QPointer<QWidget> m_area;
    QPointer<QWidget> m_strip;
    QPointer<QWidget> m_viewport;
    std::optional<QImage> m_image;
    bool m_light = false;
};
