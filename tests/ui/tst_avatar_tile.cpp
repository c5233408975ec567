/*
 * Paints avatar tiles into images and reads back single pixels, for the tile painter itself and
 * for the message rows, top bar and widget that use it. Painter cases fill an AvatarTileInputs,
 * draw it on black through render() and compare chosen points with expected colours through
 * near(), which leaves room for blending. Pictures, icons and live nick state reach the tiles
 * through sources installed on AvatarTile for the whole process; cleanup() empties them after each
 * case, because they point at the case's local variables. The turning ring is driven by hand
 * through the shared ticker, and the last case saves a sheet of variants.
 */
#include "screens/chat/top_bar.h"
#include "state/avatars/avatar_tile_values.h"
#include "state/messages/message_row_values.h"
#include "state/messages/nick_color.h"
#include "support/snapshot.h"
#include "ui/avatar_tile.h"
#include "ui/motion.h"
#include "ui/motion/shared_ticker.h"
#include "ui/message/message_model.h"
#include "ui/message/message_row_layout.h"

#include <QApplication>
#include <QGridLayout>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

namespace {

// Opaque and flat, so a picture gives the same colour wherever it is sampled and however it is
// scaled.
const QColor kPicture(0xFF3F51B5);

QImage picture()
{
    QImage image(96, 96, QImage::Format_ARGB32_Premultiplied);
    image.fill(kPicture);
    return image;
}

// The tolerance applies to each channel by itself. At 40 the picture's (63, 81, 181) cannot be
// taken for the pink tile's (233, 30, 99), 170 away in red, nor for the black ground, 181 away in
// blue.
bool near(const QColor &a, const QColor &b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Leaves a 10 px margin on every side, so tile point (x, y) is image point (10 + x, 10 + y) and
// paint that spills over the box can be seen. A null picture stands for one that is not loaded.
QImage render(const AvatarTileInputs &in, const QImage *pic)
{
    QImage image(int(in.size) + 20, int(in.size) + 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter p(&image);
    AvatarTile::paint(p, QPointF(10, 10), in, pic);
    return image;
}

} // namespace

class TestAvatarTile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after a failed check too. The sources capture locals of the finished case by reference,
    // so one left installed would be called with dangling references by the next tile painted.
    void cleanup()
    {
        AvatarTile::setPictureSource({});
        AvatarTile::setIconSource({});
        AvatarTile::setDecorationSource({});
    }

    // Without a loaded picture the content text shows: an icon by address as its picture once
    // it is there (the letter meanwhile or when it failed), a robot's icon likewise, the robot
    // drawing for a robot without one.
    void contentWithoutPicture_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("customIcon");
        QTest::addColumn<bool>("robot");
        QTest::addColumn<bool>("iconReady");
        QTest::addColumn<bool>("showsIcon");
        const QString web = QStringLiteral("https://cdn.example.test/gato.png");
        const QString asset = QStringLiteral("asset:assets/avatars/avatar_llorando.png");
        QTest::newRow("web icon") << QString() << web << false << true << true;
        QTest::newRow("web icon loading") << QString() << web << false << false << false;
        QTest::newRow("asset icon") << QString() << asset << false << true << true;
        QTest::newRow("asset missing") << QString() << asset << false << false << false;
        // A robot's icon address travels in the label, not in customIcon, so the same field has to
        // be read as an address here and as text in the row below.
        QTest::newRow("robot's web icon") << web << QString() << true << true << true;
        QTest::newRow("label beats icon") << "⚡" << web << false << true << false;
    }
    void contentWithoutPicture()
    {
        QFETCH(QString, label);
        QFETCH(QString, customIcon);
        QFETCH(bool, robot);
        QFETCH(bool, iconReady);
        QFETCH(bool, showsIcon);
        // The source hands out a pointer to this image, so it has to live until the painting is
        // over.
        const QImage icon = picture();
        QStringList asked;
        AvatarTile::setIconSource([&](const QString &address) -> const QImage * {
            asked << address;
            return iconReady ? &icon : nullptr;
        });
        AvatarTileInputs in;
        in.nick = QStringLiteral("Ana");
        in.size = 48;
        in.robot = robot;
        in.from = in.to = QColor(0xFFE91E63);
        // An empty column leaves the field at its default instead of setting an empty string.
        if (!label.isEmpty())
            in.label = label;
        if (!customIcon.isEmpty())
            in.customIcon = customIcon;
        const QImage image = render(in, nullptr);
        // Clear of the letter and of the badges.
        const QColor inside = image.pixelColor(10 + 12, 10 + 24);
        // One check for both outcomes: the icon must be there when expected and must not be there
        // otherwise.
        QCOMPARE(near(inside, kPicture), showsIcon);
        // When the label wins, the icon source must not even be asked, so no load is started for
        // an icon that will not show.
        if (label == u"⚡")
            QVERIFY(asked.isEmpty());
    }

    // Tiles take the nick's live state from the app: away and presence always, the custom icon
    // and the aura only where the caller gave none.
    void decoratedFromTheApp()
    {
        // Any nick but Ana gets default decorations, which the Luis check below relies on.
        AvatarTile::setDecorationSource([](const QString &nick) {
            AvatarTile::Decorations d;
            if (nick == u"Ana") {
                d.away = true;
                d.presence = QStringLiteral("dnd");
                d.customIcon = QStringLiteral("🐱");
                d.aura = QStringLiteral("🔥");
            }
            return d;
        });
        AvatarTileInputs in;
        in.nick = QStringLiteral("Ana");
        in.presence = QStringLiteral("online");
        AvatarTileInputs out = AvatarTile::decorated(in);
        QVERIFY(out.away);
        QCOMPARE(out.presence, QStringLiteral("dnd"));
        QCOMPARE(out.customIcon, std::optional<QString>(QStringLiteral("🐱")));
        QCOMPARE(out.aura, QStringLiteral("🔥"));
        // The caller now gives its own icon and aura, and both must survive although the source
        // still offers others.
        in.customIcon = QStringLiteral("🤖");
        in.aura = QStringLiteral("💎");
        out = AvatarTile::decorated(in);
        QCOMPARE(out.customIcon, std::optional<QString>(QStringLiteral("🤖")));
        QCOMPARE(out.aura, QStringLiteral("💎"));
        // The inputs still say "online" from above; the source's empty presence for Luis replaces
        // it, so a nick without live state shows none.
        in.nick = QStringLiteral("Luis");
        out = AvatarTile::decorated(in);
        QVERIFY(!out.away);
        QVERIFY(out.presence.isEmpty());
    }

    // A tile in a list row keeps its ring and aura badge inside its own box.
    void containedStaysInside()
    {
        // The uncontained pass has to spill over. Without it, a scan that never noticed paint
        // outside would pass as well.
        for (bool contained : {false, true}) {
            AvatarTileInputs in;
            in.nick = QStringLiteral("Ana");
            in.size = 30;
            in.robot = true;
            in.aura = QStringLiteral("🔥");
            // An invalid shadow colour and a zero border take away other paint that could cross
            // the edge, leaving the ring and the aura badge to be judged.
            in.shadow = QColor();
            in.borderWidth = 0;
            in.contained = contained;
            const QImage image = render(in, nullptr);
            bool outside = false;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    // The 30 px tile is drawn at 10, so its box covers pixels 10 to 39 on both
                    // axes.
                    const bool inBox = x >= 10 && x < 40 && y >= 10 && y < 40;
                    if (!inBox && image.pixelColor(x, y) != QColor(Qt::black))
                        outside = true;
                }
            }
            QCOMPARE(outside, !contained);
        }
    }

    // The picture fills the tile; a robot never shows one.
    void pictureOrLetter_data()
    {
        QTest::addColumn<qreal>("size");
        QTest::addColumn<bool>("rounded");
        QTest::addColumn<bool>("robot");
        QTest::newRow("20 circle") << 20.0 << false << false;
        QTest::newRow("48 circle") << 48.0 << false << false;
        QTest::newRow("20 rounded") << 20.0 << true << false;
        QTest::newRow("48 rounded") << 48.0 << true << false;
        QTest::newRow("48 robot") << 48.0 << false << true;
    }
    void pictureOrLetter()
    {
        QFETCH(qreal, size);
        QFETCH(bool, rounded);
        QFETCH(bool, robot);
        AvatarTileInputs in;
        in.nick = QStringLiteral("Ana");
        in.size = size;
        in.rounded = rounded;
        in.robot = robot;
        // Equal ends make the gradient flat, so the tile's own colour does not depend on the point
        // sampled.
        in.from = in.to = QColor(0xFFE91E63);
        const QImage pic = picture();
        const QImage image = render(in, &pic);
        // A point inside the tile, clear of the centred letter.
        const QColor inside = image.pixelColor(10 + int(size * 0.3), 10 + int(size * 0.25));
        QCOMPARE(near(inside, kPicture), !robot);
        // Outside a circle's corner nothing is drawn; a rounded tile covers more of it.
        if (size >= 48 && !robot) {
            // For 48 px this is tile point (5, 5), some 26.9 from the centre: outside the circle's
            // radius of 24, but covered by a rounded square.
            const int c = int(size * 0.12);
            const QColor corner = image.pixelColor(10 + c, 10 + c);
            QCOMPARE(corner == QColor(Qt::black), !rounded);
        }
    }

    void badgesDrawn_data()
    {
        QTest::addColumn<bool>("away");
        QTest::addColumn<QString>("presence");
        QTest::addColumn<QColor>("bottomRight");
        QTest::newRow("away beats presence") << true << "online" << QColor(0xFFFF9800);
        QTest::newRow("online") << false << "online" << QColor(0xFF4CAF50);
        QTest::newRow("dnd") << false << "dnd" << QColor(0xFFF44336);
        QTest::newRow("offline") << false << "offline" << QColor(0xFF9E9E9E);
        // The invalid colour stands for "no badge expected" and sends the check down its other
        // branch.
        QTest::newRow("none") << false << "" << QColor();
    }
    void badgesDrawn()
    {
        QFETCH(bool, away);
        QFETCH(QString, presence);
        QFETCH(QColor, bottomRight);
        AvatarTileInputs in;
        in.nick = QStringLiteral("Ana");
        in.size = 48;
        in.rounded = true;
        in.away = away;
        in.presence = presence;
        in.rolePrefix = QStringLiteral("@");
        const QImage pic = picture();
        const QImage image = render(in, &pic);
        // Near the bottom-right corner, inside the badge's ring of white.
        const qreal d = away ? 15.36 : 14.4;
        // The badge's centre, half its diameter in from the tile's corner: for presence, 58 - 7.2
        // = 50.8 on both axes.
        const QPointF centre(10 + 48 - d / 2, 10 + 48 - d / 2);
        // Read a little off the centre, about 3.6 px away, which is still well inside a badge with
        // a radius of 7.2 or more.
        const QColor at = image.pixelColor(centre.toPoint() + QPoint(-2, 3));
        // Without a badge the picture must show at tile point (36, 36). A presence badge would be
        // centred at 40.8, only 6.8 away and within its 7.2 radius, so one drawn by mistake would
        // cover that point.
        if (bottomRight.isValid())
            QVERIFY2(near(at, bottomRight, 50), qPrintable(at.name()));
        else
            QVERIFY(near(image.pixelColor(10 + 36, 10 + 36), kPicture));
        // The role badge (op, blue) at the bottom left, beside its emoji.
        const qreal rd = 0.42 * 48;
        // The badge is 20.16 px across with its centre at about (20, 48) in the image. Moving 5
        // left and 6 up goes 7.8 px, which clears the emoji but stays inside the 10 px radius.
        const QPointF rc(10 + rd / 2 - 5, 10 + 48 - rd / 2 - 6);
        const QColor role = image.pixelColor(rc.toPoint());
        QVERIFY2(near(role, QColor(0xFF2196F3), 60), qPrintable(role.name()));
    }

    // Message rows draw the sender's cached picture; rows whose avatar is a role sign keep it.
    void messageRowsUsePictures()
    {
        const QImage pic = picture();
        QStringList asked;
        AvatarTile::setPictureSource([&](const QString &nick) {
            asked << nick;
            return &pic;
        });
        MessageRowStyle style;
        style.baseFont = QApplication::font();
        style.context.ownNick = QStringLiteral("Yo");
        MessageModel model;
        model.setContext(style.context);
        model.resetMessages({ChatMessage(QStringLiteral("Marta"), QStringLiteral("#canal"),
                                         QStringLiteral("hola"), Timestamp::now())});
        const auto layout = MessageRowLayout::build(*model.item(0), style, 600);
        QVERIFY(layout && !layout->avatars.empty());
        // The place is taken from the layout, so the check follows the avatar if the row's spacing
        // changes.
        const QRectF r = layout->avatars.front().rect;
        QImage image(600, layout->height(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter p(&image);
        layout->paint(&p, QPointF(0, 0));
        // Painting has to be finished before the pixels are read.
        p.end();
        QVERIFY(asked.contains(QStringLiteral("Marta")));
        QVERIFY(near(image.pixelColor(r.center().toPoint()), kPicture));
    }

    // Rows take another user's published colour; role and robot colours still win, and the
    // tile carries the robot's or the role's ring.
    void rowsUsePublishedStyles_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("published");
        QTest::addColumn<quint32>("name");
        QTest::addColumn<quint32>("tile");
        QTest::addColumn<quint32>("ring"); // 0: none
        const quint32 pink = 0xFFFF80AB;
        // Qt Test wants each value in exactly its column's type, hence 0u: a plain 0 would be an
        // int and the row would be rejected.
        QTest::newRow("published") << "Marta"
                                   << "" << true << pink << pink << 0u;
        // The name and the tile part ways here: the role decides the name's colour and the ring,
        // while the tile keeps the published pink.
        QTest::newRow("operator keeps gold") << "Marta"
                                             << "@" << true << 0xFFFFD700u << pink << 0xFF2196F3u;
        // A colour is published for the robot as well, yet neither its name nor its tile takes it.
        QTest::newRow("robot keeps gold")
            << "RadioBot"
            << "" << true << 0xFFB8860Bu << 0xFFFFD700u << 0xFFFFD700u;
        // Computed rather than written out, so the row states the rule, that an unpublished tile
        // has the nick's hashed colour, and not one value of it.
        const quint32 hashed = NickColors::hashedNickColor(u"Marta");
        QTest::newRow("nothing published") << "Marta"
                                           << "+" << false << 0xFF87CEEBu << hashed << 0xFF40C4FFu;
    }

    void rowsUsePublishedStyles()
    {
        QFETCH(QString, nick);
        QFETCH(QString, prefix);
        QFETCH(bool, published);
        QFETCH(quint32, name);
        QFETCH(quint32, tile);
        QFETCH(quint32, ring);
        // The style's context keeps a bare pointer to this channel, so it is declared first and
        // outlives the style, the model and the layout. The sender's role prefix is found through
        // it.
        ChatChannel channel(QStringLiteral("#canal"));
        channel.addUser(nick, QStringLiteral("u@host"), prefix);
        MessageRowStyle style;
        style.baseFont = QApplication::font();
        style.context.ownNick = QStringLiteral("Yo");
        style.context.record = &channel;
        // The robot is known in every row but matches only the nick RadioBot, so the other rows
        // also show that a robot in the list leaves other senders alone.
        style.context.robots = {KnownRobot{QStringLiteral("RadioBot"), {}, std::nullopt}};
        // Keyed by the lower-case nick: "Marta" is stored as "marta", and the row must still find
        // it.
        if (published)
            style.context.publishedColours.insert(nick.toLower(), 0xFFFF80AB);
        MessageModel model;
        model.setContext(style.context);
        model.resetMessages({ChatMessage(nick, QStringLiteral("#canal"), QStringLiteral("hola"),
                                         Timestamp::now())});
        const auto layout = MessageRowLayout::build(*model.item(0), style, 600);
        QVERIFY(layout && !layout->avatars.empty());
        // The name's colour is adjusted for the theme's background before use, so the expected
        // value goes through the same function. The tile's colour below is compared as it is.
        QCOMPARE(layout->colorOfText(nick).rgba(),
                 MessageRows::readableOn(name, style.context.theme.background));
        const MessageRowLayout::Avatar &a = layout->avatars.front();
        QCOMPARE(a.tile.from.rgba(), tile);
        // Worked out again from the inputs the layout gave its tile, so a robot flag or role
        // prefix lost on the way shows up as a wrong ring.
        const auto drawn = AvatarTileValues::ring(false, std::nullopt, a.tile.rounded, a.tile.robot,
                                                  a.tile.rolePrefix);
        QCOMPARE(drawn ? drawn->colour : 0u, ring);
        if (!ring)
            return;
        // Drawn inside the tile's edge.
        QImage image(600, layout->height(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter p(&image);
        layout->paint(&p, QPointF(0, 0));
        p.end();
        // The middle of the top edge, one pixel down: a circle touches its box only at the middle
        // of each side, so the point works for both tile shapes.
        const QPoint edge(int(a.rect.center().x()), int(a.rect.top() + 1));
        QVERIFY2(near(image.pixelColor(edge), QColor::fromRgba(ring), 60),
                 qPrintable(image.pixelColor(edge).name()));
    }

    // The top bar's own avatar is a tile: the own picture once cached, else the letter.
    // A robot's ring turns (once per 3 s) on the shared beat while the tile is painted; with
    // motion reduced it stands and the beat stops.
    void robotRingTurnsOnlyWithMotion()
    {
        AvatarTileWidget tile;
        AvatarTileInputs in;
        in.nick = QStringLiteral("RadioBot");
        in.robot = true;
        in.size = 40;
        tile.setInputs(in);
        tile.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tile));
        // The beat starts from painting the tile, which may come after the window is exposed, so
        // wait for it.
        QTRY_VERIFY(PaintedMotion::indicators().isBeating());
        // No events run between this reading and the tick, so the ticker's own timer cannot add a
        // step and the difference is exactly one beat. At 66 ms of a 3 s turn, that is about 8
        // degrees.
        const qint64 before = PaintedMotion::indicators().clockMs();
        SharedTicker::indicators().tickNow();
        QCOMPARE(PaintedMotion::indicators().clockMs(), before + 66);
        UiMotion::setAnimationsOff(true);
        // The beat need not stop the moment motion is switched off. The tile is repainted without
        // motion first, then two ticks with event loop runs around them give the beat the chance
        // to find nobody using it.
        tile.update();
        QTest::qWait(30);
        SharedTicker::indicators().tickNow();
        QTest::qWait(30);
        SharedTicker::indicators().tickNow();
        QVERIFY(!PaintedMotion::indicators().isBeating());
        // The switch is shared by the process and cleanup() here resets only the tile sources.
        UiMotion::setAnimationsOff(false);
    }

    void topBarOwnAvatar()
    {
        const QImage pic = picture();
        // Only Ana has a picture, so the same bar can show both cases just by changing nick.
        AvatarTile::setPictureSource(
            [&](const QString &nick) -> const QImage * { return nick == u"Ana" ? &pic : nullptr; });
        ChatTopBar bar;
        bar.resize(700, 58);
        bar.refresh(QStringLiteral("Ana"), std::nullopt, 0, std::nullopt, QString());
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QCOMPARE(bar.ownAvatar()->inputs().nick, QStringLiteral("Ana"));
        QCOMPARE(bar.ownAvatar()->accessibleName(), QStringLiteral("Avatar de Ana"));
        const QImage shown = bar.grab().toImage();
        // The grab is in device pixels while the mapped point is in logical ones, hence the
        // factor: on a screen with ratio 2, (20, 29) becomes (40, 58).
        const QPoint centre = bar.ownAvatar()->mapTo(&bar, bar.ownAvatar()->rect().center()) *
                              shown.devicePixelRatio();
        QVERIFY2(near(shown.pixelColor(centre), kPicture),
                 qPrintable(shown.pixelColor(centre).name()));

        // Another nick without a picture: its letter on its colour.
        bar.refresh(QStringLiteral("Luis"), std::nullopt, 0, std::nullopt, QString());
        QCOMPARE(bar.ownAvatar()->inputs().nick, QStringLiteral("Luis"));
        const QImage letter = bar.grab().toImage();
        // One of the two points being different is enough, as both would match if the old picture
        // were still there. The tight tolerance keeps a similar hashed colour from counting as the
        // picture.
        QVERIFY(!near(letter.pixelColor(centre), kPicture, 10) ||
                !near(letter.pixelColor(centre + QPoint(6, 6)), kPicture, 10));
        // Clicks still reach the profile button under the tile.
        QSignalSpy asked(&bar, &ChatTopBar::profileRequested);
        QTest::mouseClick(bar.ownAvatar()->parentWidget(), Qt::LeftButton);
        QCOMPARE(asked.size(), 1);
    }

    void snapshot()
    {
        QWidget sheet;
        auto *grid = new QGridLayout(&sheet);
        const QImage pic = picture();
        int column = 0;
        for (qreal size : {20.0, 48.0}) {
            for (bool rounded : {false, true}) {
                int row = 0;
                // Four looks per column: with a picture, away, "dnd" with a role, and a role with
                // an aura. Two sizes by two shapes make four columns, 16 tiles in all.
                for (int variant = 0; variant < 4; ++variant) {
                    // Owned by the sheet, which deletes it.
                    auto *tile = new AvatarTileWidget(&sheet);
                    AvatarTileInputs in;
                    in.nick = QStringLiteral("Ana");
                    in.size = size;
                    in.rounded = rounded;
                    in.from = QColor(0xFFE91E63);
                    // The same pink at about 70 % opacity (0xB3 is 179 of 255), so the sheet shows
                    // a real gradient, unlike the flat tiles above.
                    in.to = QColor(0xB3E91E63);
                    in.away = variant == 1;
                    in.presence = variant == 2 ? QStringLiteral("dnd") : QStringLiteral("online");
                    in.rolePrefix = variant >= 2 ? QStringLiteral("~") : QString();
                    in.aura = variant == 3 ? QStringLiteral("🔥") : QString();
                    // The robot appears only in the circle columns, so the last row shows the aura
                    // both with a robot and without.
                    in.robot = variant == 3 && !rounded;
                    tile->setInputs(in);
                    if (variant == 0)
                        tile->setPicture(pic);
                    QCOMPARE(tile->accessibleName(), QStringLiteral("Avatar de Ana"));
                    grid->addWidget(tile, row++, column);
                }
                ++column;
            }
        }
        // The sheet is never shown, so it is sized by hand to what its grid asks for before being
        // saved.
        sheet.resize(sheet.sizeHint());
        QVERIFY(!saveSnapshot(&sheet, QStringLiteral("avatar_tiles")).isEmpty());
    }
};

QTEST_MAIN(TestAvatarTile)
#include "tst_avatar_tile.moc"
