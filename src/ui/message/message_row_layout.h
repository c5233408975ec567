#pragma once

#include "state/messages/message_row_values.h"
#include "ui/avatar_tile.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPen>
#include <QRectF>
#include <QString>
#include <QTextLayout>
#include <memory>
#include <vector>

class QPainter;
struct MessageRowItem;

// What every row of one list shares while it is laid out: the row context (theme, settings,
// own nick), the fonts and the text factor of the open conversation.
struct MessageRowStyle
{
    MessageRowContext context;
    QFont baseFont;
    QString monospaceFamily = QStringLiteral("DejaVu Sans Mono");
    double textFactor = 1.0; // chat text scale times the conversation's font size / 15
    MessageFormat format = MessageFormat::compact;

    QColor color(quint32 argb) const { return QColor::fromRgba(argb); }
    QColor text() const { return color(context.theme.text); }
    QColor textSecondary() const { return color(context.theme.textSecondary); }
    // A font of the base family at size px (before the text factor), with the weight.
    QFont font(double px, int weight = QFont::Normal, bool italic = false) const;
};

// The geometry and painting of one row, built once per width and style and drawn as often as
// needed. Rows are drawn from these few primitives, never from widgets.
class MessageRowLayout
{
public:
    // Rows that cannot be built take no space.
    static std::shared_ptr<const MessageRowLayout> build(const MessageRowItem &item,
                                                         const MessageRowStyle &style, int width);

    int height() const { return m_height; }
    void paint(QPainter *painter, const QPointF &origin) const;
    // Where rows find emoji pictures; without a store (or while a picture loads) they draw
    // the font's glyph.
    static void setEmojiPictures(class EmojiPictureStore *store);

    // For tests: the texts the row draws, in drawing order.
    QStringList texts() const;
    // The rectangle of the first element holding the text (row coordinates).
    QRectF rectOfText(const QString &text) const;
    // The colour the first element holding the text starts in (invalid if none).
    // The colour of each character of that text, in order (one entry per format range).
    QList<QColor> letterColoursOfText(const QString &text) const;
    QColor colorOfText(const QString &text) const;

    // ---- Building blocks (used while laying out) ----
    struct Box
    {
        QRectF rect;
        qreal radius = 0;
        // One corner with its own radius: 0 top-left, 1 top-right, 2 bottom-right,
        // 3 bottom-left, -1 none.
        int smallCorner = -1;
        qreal smallRadius = 0;
        QBrush fill;
        QPen border = Qt::NoPen;
        QColor shadow; // invalid: none
    };
    // A colour emoji drawn from a cached image where the text layout kept its place.
    struct Emoji
    {
        QPointF pos; // top-left of the glyph box, relative to its text
        QString sequence;
        int px = 0;
    };
    // The blocks of a markdown body after its first, which the Text itself holds.
    struct BodyParts;
    struct Text
    {
        QPointF pos; // top-left
        std::shared_ptr<QTextLayout> layout;
        QString plain;
        QSizeF size;
        std::shared_ptr<std::vector<Emoji>> emoji; // may be null
        std::shared_ptr<const BodyParts> parts;    // may be null; positions relative to pos
    };
    // A sender's avatar tile; the nick's picture, away, presence, custom icon and aura are
    // looked up when it is painted.
    struct Avatar
    {
        QRectF rect;
        AvatarTileInputs tile;
    };
    struct Icon
    {
        enum Kind { personAdded, personOff, infoOutline, personRemoved, pin, edit, doubleCheck };
        Kind kind;
        QRectF rect;
        QColor color;
    };
    struct Line
    {
        QLineF line;
        QPen pen;
    };

    // Places a click means something: the sender's name or avatar, a reaction chip, a link.
    struct Target
    {
        // addReaction: the small add-reaction icon, or the toggle after the reaction chips.
        // cardAction: the registration card's button ("identify" or "register").
        // media: a picture, video or voice recording shown in the body; it opens in the app.
        enum Kind { sender, reaction, quote, replies, link, addReaction, copy, cardAction, media };
        Kind kind;
        QRectF rect;
        QString value; // the nick, the emoji or the link's target
        int mediaKind = 0; // for media: a MessageMediaKind
    };
    const Target *targetAt(const QPointF &pos) const;

    int m_height = 0;
    std::vector<Target> targets;
    std::vector<Box> boxes; // drawn first
    std::vector<Avatar> avatars;
    std::vector<Line> lines;
    std::vector<Icon> icons;
    std::vector<Text> texts_; // drawn last
};

// Texts and boxes (code panels, rules) of a body, drawn with the text that holds them.
struct MessageRowLayout::BodyParts
{
    struct Picture
    {
        QRectF rect;
        QImage image; // drawn cropped to fill the rectangle
        qreal radius = 8;
        bool allCorners = false; // else only the top corners are rounded (a card's top)
    };
    struct Link
    {
        QRectF rect;
        QString target;
        bool copy = false; // a click puts the target on the clipboard instead
        int media = 0;     // a MessageMediaKind: a click opens the media in the app
    };
    std::vector<Box> boxes;
    std::vector<Picture> pictures;
    std::vector<Text> texts;
    std::vector<Link> links; // areas a click opens, besides the texts' own links
    struct Spinner
    {
        QRectF rect;
        QColor color;
    };
    std::vector<Spinner> spinners; // loading marks, turned by the list while something loads
    // What plays in place: a GIF over its still picture, a voice recording's mark and times,
    // a video's first frame under its play mark.
    struct Live
    {
        enum Kind { gif, audio, video };
        Kind kind = gif;
        QRectF rect;  // the GIF's or video's box, or the recording's button
        QRectF times; // the recording's times; a video's play circle
        QRectF strip; // a video's caption strip
        QString url;
        qreal radius = 8;
        QFont font;
        QColor colour;
    };
    std::vector<Live> live;
};
