// Emoji short names, emoticons and what a body shows and sends.
#include "state/messages/emoji_images.h"
#include "state/messages/emoji_tables.h"
#include "state/messages/emoji_text.h"

#include <QTest>

namespace {
QString u8(const char *s)
{
    return QString::fromUtf8(s);
}
} // namespace

class TestEmojiText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void looksUpShortNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("emoji"); // empty: none
        QTest::newRow("primary wins over legacy") << ":smile:" << u8("😀");
        QTest::newRow("any case") << ":SMile:" << u8("😀");
        QTest::newRow("legacy") << ":heavy_plus_sign:" << u8("➕");
        QTest::newRow("legacy keycap") << ":hash:" << u8("#\u20E3");
        QTest::newRow("skin tone") << ":+1_tone1:" << u8("👍🏻");
        QTest::newRow("skin tone drops the selector") << ":index_finger_tone3:" << u8("☝🏽");
        QTest::newRow("image identifier") << ":zumbo:" << QString();
        QTest::newRow("mascot picture is no name") << ":llorando:" << QString();
        QTest::newRow("without colons") << "smile" << QString();
        QTest::newRow("non-ascii name") << u8(":piñata:") << u8("🪅");
    }

    void looksUpShortNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, emoji);
        QCOMPARE(EmojiTables::lookupEmoji(name).value_or(QString()), emoji);
    }

    void codeStrings_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("one code point") << "1f600" << u8("😀");
        QTest::newRow("two hex digits") << "a9_fe0f" << u8("©\uFE0F");
        QTest::newRow("identifier") << "zumbo_59877" << QString();
        QTest::newRow("empty") << "" << QString();
        QTest::newRow("empty last part") << "1f600_" << QString();
    }

    void codeStrings()
    {
        QFETCH(QString, code);
        QFETCH(QString, text);
        QCOMPARE(EmojiTables::emojiCodeToText(code).value_or(QString()), text);
    }

    void reverseMapKeepsTheFirstName()
    {
        const auto &map = EmojiTables::emojiToShortNameMap();
        QCOMPARE(map.value(u8("🥰")), QStringLiteral(":three_hearts:"));
        QCOMPARE(map.value(u8("🔥")), QStringLiteral(":burn:"));
        QCOMPARE(map.value(u8("☺")), QStringLiteral(":relaxed:"));
        QVERIFY(!map.contains(u8("#\u20E3")));
        QCOMPARE(EmojiTables::shortNameForBareWord(QStringLiteral(" fire ")), u8("🔥"));
        QCOMPARE(EmojiTables::shortNameForBareWord(QStringLiteral("nada")), QStringLiteral("nada"));
        QCOMPARE(EmojiTables::shortNameForBareWord(u8("👍")), u8("👍"));
    }

    void convertsEmoticons_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("laughs in any case") << "xD Xdd XD"
                                            << ":rofl: :rofl: :rofl:";
        QTest::newRow("three d's stay") << "xddd"
                                        << "xddd";
        QTest::newRow("grin at start") << ":D hola"
                                       << ":grin: hola";
        QTest::newRow("grin after a letter stays") << "a:D"
                                                   << "a:D";
        QTest::newRow("smile twice") << ":):)"
                                     << ":smile::smile:";
        QTest::newRow("hearts") << "<3 </3"
                                << ":red_heart: :broken_heart:";
        QTest::newRow("address untouched") << "https://x.es/:D y :D"
                                           << "https://x.es/:D y :grin:";
        QTest::newRow("capital scheme untouched") << "HTTP://x.es/xD"
                                                  << "HTTP://x.es/xD";
        QTest::newRow("www untouched") << "www.x.es/;)"
                                       << "www.x.es/;)";
        QTest::newRow("time of day stays") << "a las 10:30"
                                           << "a las 10:30";
        QTest::newRow("empty") << ""
                               << "";
    }

    void convertsEmoticons()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(EmojiText::convertEmoticons(text), expected);
    }

    void convertsOnInput_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("smile") << "hola :)" << u8("hola 😀");
        QTest::newRow("other names follow") << ":fire: :)" << u8("🔥 😀");
        QTest::newRow("name alone goes as typed") << "hola :fire:"
                                                  << "hola :fire:";
        QTest::newRow("command") << "/me :)"
                                 << "/me :)";
        QTest::newRow("only addresses") << "https://a.es/:) www.b.es"
                                        << "https://a.es/:) www.b.es";
    }

    void convertsOnInput()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(EmojiText::convertOnInput(text), expected);
    }

    void showsReceivedEmoji_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("fire") << ":fire:" << u8("🔥");
        QTest::newRow("laugh") << "xD" << u8("🤣");
        QTest::newRow("heart") << "<3" << u8("❤️");
        QTest::newRow("custom picture stays") << ":zumbo:"
                                              << ":zumbo:";
        QTest::newRow("unknown stays") << ":nada_de_nada:"
                                       << ":nada_de_nada:";
        QTest::newRow("address untouched") << "https://x.es/:D"
                                           << "https://x.es/:D";
    }

    void showsReceivedEmoji()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(EmojiText::emojiForDisplay(text), shown);
    }

    void pictureChains_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("chain");
        const QString a = QStringLiteral("http://anim.test");
        const QString b = QStringLiteral("http://still.test");
        QTest::newRow("code points") << ":fire:"
                                     << QStringList{a + "/s/e/notoemoji/latest/1f525/512.gif",
                                                    b + "/joypixels/assets/9.0/png/unicode/64/"
                                                        "1f525.png",
                                                    u8("glyph:🔥"), "text::fire:"};
        QTest::newRow("own picture")
            << ":zumbo:"
            << QStringList{"assets/emoji_animated_noto/zumbo_59877.gif",
                           "assets/emoji_animated_noto/zumbo_59877.png", "text::zumbo:"};
        QTest::newRow("mascot") << ":llorando:"
                                << QStringList{"assets/avatars/avatar_llorando.png",
                                               "text::llorando:"};
        QTest::newRow("unknown") << ":nada:" << QStringList{"text::nada:"};
    }

    void pictureChains()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, chain);
        const EmojiImages::Hosts hosts{QStringLiteral("http://anim.test"),
                                       QStringLiteral("http://still.test")};
        QCOMPARE(EmojiImages::fallbackChain(name, hosts), chain);
        // Without hosts the font glyph comes first.
        const QStringList offline = EmojiImages::fallbackChain(QStringLiteral(":fire:"), {});
        QCOMPARE(offline.first(), u8("glyph:🔥"));
    }

    // One emoji as text to the short name its picture is found by.
    void shortNamesOfEmoji_data()
    {
        QTest::addColumn<QString>("emoji");
        QTest::addColumn<bool>("found");
        QTest::newRow("thumbs up") << u8("👍") << true;
        QTest::newRow("with selector") << u8("👍\uFE0F") << true;
        QTest::newRow("letters") << "hola" << false;
        QTest::newRow("empty") << QString() << false;
    }
    void shortNamesOfEmoji()
    {
        QFETCH(QString, emoji);
        QFETCH(bool, found);
        const QString name = EmojiImages::shortNameOf(emoji);
        QCOMPARE(!name.isEmpty(), found);
        if (found)
            QCOMPARE(EmojiImages::shortNameOf(u8("👍")), name);
    }
};

QTEST_GUILESS_MAIN(TestEmojiText)
#include "tst_emoji_text.moc"
