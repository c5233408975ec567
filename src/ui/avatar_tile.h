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
class AppState;
class AvatarPictureStore;

// One user's avatar: the picture when one is cached, else the content text on the gradient (an
// "asset:" or http(s) icon as its picture); circle or rounded square; away, presence, role and
// aura badges; a ring for robots, roles or a highlight. Painting reads decoded pictures only: it
// never waits and never decodes.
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
    // In a list row: the ring and the aura badge stay inside size × size, so nothing reaches a
    // neighbouring row.
    bool contained = false;
};

namespace AvatarTile {

void paint(QPainter &painter, const QPointF &topLeft, const AvatarTileInputs &inputs,
           const QImage *picture);
// The tile as the app shows it: with the nick's live state (decorated) and its own picture,
// the playing GIF frame or the still one.
void paintLive(QPainter &painter, const QPointF &topLeft, const AvatarTileInputs &inputs,
               bool decorate = true);
// The picture alone, clipped to the tile's shape (for rows that draw their own frame).
void paintPicture(QPainter &painter, const QRectF &rect, const QImage &picture, bool rounded);

// The nick's picture at rect: the current frame of its GIF avatar while one plays (and the
// place is repainted with each new frame), else its still picture. False when it has none.
bool paintAvatar(QPainter &painter, const QRectF &rect, const QString &nick, bool rounded);

// Where rows find decoded pictures; none installed: no pictures.
using PictureSource = std::function<const QImage *(const QString &nick)>;
void setPictureSource(PictureSource source);
const QImage *pictureFor(const QString &nick);

// Pictures of icons given by address ("asset:", http(s)); none installed: the letter shows.
using IconSource = std::function<const QImage *(const QString &icon)>;
void setIconSource(IconSource source);
const QImage *iconFor(const QString &icon);

// What the app knows of a nick beyond what a caller gives: its custom icon, away flag,
// presence and aura emoji.
struct Decorations
{
    std::optional<QString> customIcon;
    bool away = false;
    QString presence;
    QString aura;
};
using DecorationSource = std::function<Decorations(const QString &nick)>;
void setDecorationSource(DecorationSource source);
Decorations decorationsFor(const QString &nick);
// The inputs with the nick's live state: its away flag and presence, and its custom icon and
// aura where the caller gave none.
AvatarTileInputs decorated(AvatarTileInputs inputs);

// Serves the store's pictures to every row, and repaints the lists under screen when one
// arrives.
void install(AvatarPictureStore &store, QWidget *screen);
// The same, with the icon pictures, the custom icons, the away flags, the presence (the own
// setting for the own nick, the published one for others) and the auras of the app.
void install(AppState &app, QWidget *screen);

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
    // Off: draws the inputs as given, without the nick's live state (previews).
    void setLive(bool live);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AvatarTileInputs m_inputs;
    QImage m_picture;
    bool m_live = true;
};
