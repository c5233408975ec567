#include "state/avatars/avatar_tile_values.h"

#include <QTest>

using namespace AvatarTileValues;

class TestAvatarTileValues : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void content_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("text");
        QTest::newRow("letter") << QString() << QString() << "ana" << "A";
        // A nick of blanks only has no letter to show and gives a question mark.
        QTest::newRow("blank nick") << QString() << QString() << "  " << "?";
        QTest::newRow("icon") << QString() << "🦊" << "ana" << "🦊";
        QTest::newRow("label beats icon") << "★" << "🦊" << "ana" << "★";
        // This letter lies outside the basic plane and takes two UTF-16 units; cutting the nick
        // after one QChar would leave half a character.
        QTest::newRow("astral letter") << QString() << QString() << "𝒜na" << "𝒜";
    }
    void content()
    {
        QFETCH(QString, label);
        QFETCH(QString, icon);
        QFETCH(QString, nick);
        QFETCH(QString, text);
        // Tells null from empty: only QString() becomes nullopt, while "" would be passed on as a
        // present but empty label.
        const auto l = label.isNull() ? std::nullopt : std::optional<QString>(label);
        const auto i = icon.isNull() ? std::nullopt : std::optional<QString>(icon);
        QCOMPARE(contentText(l, i, nick), text);
    }

    void badges_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("emoji");
        QTest::addColumn<quint32>("colour");
        QTest::newRow("owner") << "~" << "👑" << 0xFFFF5252u;
        QTest::newRow("admin") << "&" << "👑" << 0xFFFF5252u;
        QTest::newRow("!") << "!" << "🛡️" << 0xFFFFD740u;
        QTest::newRow("op") << "@" << "⚡" << 0xFF2196F3u;
        QTest::newRow("halfop") << "%" << "🎵" << 0xFF4CAF50u;
        QTest::newRow("voice") << "+" << "🎙️" << 0xFF40C4FFu;
        QTest::newRow("none") << "" << "" << 0u;
        // An unknown prefix earns no badge, though the "odd prefix" row of rings_data shows that
        // it still gets a ring.
        QTest::newRow("other") << "*" << "" << 0u;
    }
    void badges()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, emoji);
        QFETCH(quint32, colour);
        const auto b = roleBadge(prefix);
        // The empty emoji in a row stands for no badge, and its colour is then not compared.
        QCOMPARE(b.has_value(), !emoji.isEmpty());
        if (b) {
            QCOMPARE(b->emoji, emoji);
            QCOMPARE(b->colour, colour);
        }
    }

    void presence_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<quint32>("colour");
        QTest::newRow("absent") << "absent" << 0xFFFF9800u;
        QTest::newRow("dnd") << "dnd" << 0xFFF44336u;
        QTest::newRow("online") << "online" << 0xFF4CAF50u;
        QTest::newRow("offline") << "offline" << 0xFF9E9E9Eu;
        QTest::newRow("unknown") << "busy" << 0u;
        QTest::newRow("empty") << "" << 0u;
    }
    void presence()
    {
        QFETCH(QString, status);
        QFETCH(quint32, colour);
        // 0 can stand for "no colour" because every real colour here is opaque, with 0xFF in its
        // top byte.
        QCOMPARE(presenceColour(status).value_or(0u), colour);
    }

    void rings_data()
    {
        QTest::addColumn<bool>("highlight");
        QTest::addColumn<bool>("rounded");
        QTest::addColumn<bool>("robot");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<quint32>("colour"); // 0: no ring
        QTest::addColumn<bool>("animated");
        // The rows fix the precedence: highlight wins even on a rounded tile; without it a rounded
        // tile has no ring; then robot beats the prefix, so a robot with "@" is gold and animated,
        // not blue.
        QTest::newRow("highlight") << true << true << false << "@" << 0xFF00BCD4u << true;
        QTest::newRow("robot") << false << false << true << "@" << 0xFFFFD700u << true;
        QTest::newRow("robot rounded") << false << true << true << "" << 0u << false;
        QTest::newRow("op") << false << false << false << "@" << 0xFF2196F3u << false;
        QTest::newRow("owner") << false << false << false << "~" << 0xFFFF5252u << false;
        // Falls back to the colour that badges_data gives for voice.
        QTest::newRow("odd prefix") << false << false << false << "*" << 0xFF40C4FFu << false;
        QTest::newRow("op rounded") << false << true << false << "@" << 0u << false;
        QTest::newRow("plain") << false << false << false << "" << 0u << false;
    }
    void rings()
    {
        QFETCH(bool, highlight);
        QFETCH(bool, rounded);
        QFETCH(bool, robot);
        QFETCH(QString, prefix);
        QFETCH(quint32, colour);
        QFETCH(bool, animated);
        // With no colour of its own, a highlight takes the default that the first row expects.
        const auto r = ring(highlight, std::nullopt, rounded, robot, prefix);
        QCOMPARE(r ? r->colour : 0u, colour);
        if (r)
            QCOMPARE(r->animated, animated);
        // A colour passed in replaces that default. The table always passes nullopt, so this case
        // is checked apart, once per row.
        QCOMPARE(ring(true, 0xFF112233u, false, false, {})->colour, 0xFF112233u);
    }

    void sizes()
    {
        // The marks do not grow in step with the tile: from 20 to 100, five times the size, this
        // one goes only from 12 to 32.
        QCOMPARE(awayDiameter(20), 12.0);
        QCOMPARE(awayDiameter(100), 32.0);
        QCOMPARE(presenceDiameter(20), 11.0);
        QCOMPARE(roleDiameter(20), 16.0);
        QCOMPARE(auraDiameter(100), 42.0);
        QCOMPARE(roundedClipRadius(4), 1.0);
    }
};

QTEST_MAIN(TestAvatarTileValues)
#include "tst_avatar_tile_values.moc"
