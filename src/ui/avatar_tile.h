#pragma once

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QPainter;
class AvatarPictureStore;
class AvatarState;
class IRCService;

// One user's avatar: the picture when one is cached, else the content text on the gradient;
// circle or rounded square; away, presence, role and aura badges; a ring for robots, roles or
// a highlight. Painting reads decoded pictures only: it never waits and never decodes.
struct AvatarTileInputs
{
    QString nick;
    qreal size = 48;
    std::optional<QString> label;
    std::optional<QString> customIcon;
    QColor from = QColor(0xFF607D8B);
    QColor to = QColor(0xB3607D8B);
    QColor border = QColor(255, 255, 255, 230);
    qreal borderWidth = 2;
    QColor shadow = QColor(0, 0, 0, 89);
    bool robot = false;
    QString rolePrefix;
    QString aura;
    bool highlight = false;
    std::optional<quint32> highlightColour;
    bool rounded = false;
    bool away = false;
    QString presence;
};

namespace AvatarTile {

void paint(QPainter &painter, const QPointF &topLeft, const AvatarTileInputs &inputs,
           const QImage *picture);
// The picture alone, clipped to the tile's shape (for rows that draw their own frame).
void paintPicture(QPainter &painter, const QRectF &rect, const QImage &picture, bool rounded);

// The nick's picture at rect: the current frame of its GIF avatar while one plays (and the
// place is repainted with each new frame), else its still picture. False when it has none.
bool paintAvatar(QPainter &painter, const QRectF &rect, const QString &nick, bool rounded);

// Where rows find decoded pictures; none installed: no pictures.
using PictureSource = std::function<const QImage *(const QString &nick)>;
void setPictureSource(PictureSource source);
const QImage *pictureFor(const QString &nick);
// Away and presence of a nick, for rows that show a status badge.
struct Status
{
    bool away = false;
    QString presence;
};
using StatusSource = std::function<Status(const QString &nick)>;
void setStatusSource(StatusSource source);
Status statusFor(const QString &nick);
// The away badge, else the presence dot, at the tile's bottom-right corner.
void paintStatus(QPainter &painter, const QRectF &rect, const Status &status);

// Serves the store's pictures to every row, and repaints the lists under screen when one
// arrives.
void install(AvatarPictureStore &store, QWidget *screen);
// The same, with the status badges from the users' away flags and their published presence.
void install(AvatarState &avatars, IRCService &irc, QWidget *screen);

} // namespace AvatarTile

// A tile as a widget (headers, private conversations, settings).
class AvatarTileWidget : public QWidget
{
    Q_OBJECT
public:
    explicit AvatarTileWidget(QWidget *parent = nullptr);
    void setInputs(const AvatarTileInputs &inputs);
    const AvatarTileInputs &inputs() const { return m_inputs; }
    // An explicit picture (the own GIF); otherwise the installed source is asked.
    void setPicture(const QImage &picture);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AvatarTileInputs m_inputs;
    QImage m_picture;
};
