// The picker's content: 36 categories in their order with the first claim winning, the search
// over names and Spanish keywords, and the skin tone.
#include "state/messages/emoji_picker.h"

#include <QSet>
#include <QTest>

namespace {

QStringList category(const EmojiPicker::Categories &all, const QString &title)
{
    for (const auto &[t, names] : all) {
        if (t == title)
            return names;
    }
    return {};
}

} // namespace

class TestEmojiPicker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void categoriesInOrder()
    {
        const EmojiPicker::Categories all = EmojiPicker::buildCategories();
        QCOMPARE(all.size(), 36);
        QCOMPARE(all.first().first, QStringLiteral("🎃 Halloween"));
        QCOMPARE(all.at(2).first, QStringLiteral("Nuevos animados"));
        QCOMPARE(all.at(10).first, QStringLiteral("🎄 Navidad"));
        QCOMPARE(all.last().first, QStringLiteral("Especial"));
        QCOMPARE(all.last().second, QStringList{QStringLiteral(":llorando:")});
        QCOMPARE(category(all, QStringLiteral("Demonios")),
                 (QStringList{":imp_smile:", ":imp_frown:", ":ogre:", ":alien:",
                              ":alien_monster:", ":robot:", ":scream:", ":scared:"}));
        const QStringList caras = category(all, QStringLiteral("Caras"));
        QCOMPARE(caras.size(), 6);
        QCOMPARE(caras.first(), QStringLiteral(":relaxed:"));
        QCOMPARE(category(all, QStringLiteral("Nuevos animados")).size(), 159);
        QVERIFY(!category(all, QStringLiteral("Caras Expresivas")).contains(":screaming:"));
        QCOMPARE(category(all, QStringLiteral("Banderas")),
                 (QStringList{":spain:", ":crossed_flags:"}));
        // Seasonal ones keep their repeats.
        QCOMPARE(category(all, QStringLiteral("🎄 Navidad")).size(), 17);
        QVERIFY(category(all, QStringLiteral("☀️ Verano")).contains(":dolphin:"));
        // Lists appended as they are.
        QVERIFY(category(all, QStringLiteral("Gestos")).endsWith(":v:"));
        QCOMPARE(EmojiPicker::buildCategories(), all);
    }

    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("finds");
        QTest::newRow("colons ignored") << ":fire:" << ":fire:";
        QTest::newRow("keyword in capitals") << "FUEGO" << ":fire:";
        QTest::newRow("part of a keyword") << "cora" << ":red_heart:";
        QTest::newRow("accented keyword") << "lápida" << ":headstone:";
    }

    void search()
    {
        QFETCH(QString, query);
        QFETCH(QString, finds);
        const QStringList found = EmojiPicker::searchResults(EmojiPicker::buildCategories(), query);
        QVERIFY2(found.contains(finds), qPrintable(found.join(u' ')));
    }

    void onlyColonsListsEveryNameOnce()
    {
        const EmojiPicker::Categories all = EmojiPicker::buildCategories();
        const QStringList found = EmojiPicker::searchResults(all, QStringLiteral(" :: : "));
        QSet<QString> every;
        for (const auto &[t, names] : all)
            every.unite(QSet<QString>(names.cbegin(), names.cend()));
        QCOMPARE(found.size(), every.size());
        // A name in two categories ("Animales" and "☀️ Verano") is listed once.
        QCOMPARE(found.count(QStringLiteral(":dolphin:")), 1);
        QVERIFY(EmojiPicker::searchResults(all, QStringLiteral("zzqqxx")).isEmpty());
    }

    void skinTone_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("tone");
        QTest::addColumn<QString>("shown");
        QTest::newRow("+1 tone 3") << ":+1:" << 3 << ":+1_tone3:";
        QTest::newRow("no toned form") << ":fire:" << 3 << ":fire:";
        QTest::newRow("tone 0") << ":+1:" << 0 << ":+1:";
        QTest::newRow("no colons") << "+1" << 2 << "+1";
    }

    void skinTone()
    {
        QFETCH(QString, name);
        QFETCH(int, tone);
        QFETCH(QString, shown);
        QCOMPARE(EmojiPicker::withSkinTone(name, tone), shown);
    }

    void toneModifiers()
    {
        QCOMPARE(EmojiPicker::toneModifier(0), QString());
        QCOMPARE(EmojiPicker::toneModifier(1), QStringLiteral("🏻"));
        QCOMPARE(EmojiPicker::toneModifier(5), QStringLiteral("🏿"));
    }
};

QTEST_MAIN(TestEmojiPicker)
#include "tst_emoji_picker.moc"
