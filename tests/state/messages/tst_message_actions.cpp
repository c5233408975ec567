// What can be done with a message: the entries of the right-click menu, the action bar and
// "Más opciones" under their conditions; the favourite key, the link, the quote and counter
// texts; and the stores of favourites, local pins and tags, which survive damaged entries.
#include "state/app/preference_store.h"
#include "state/messages/favourite_messages.h"
#include "state/messages/message_actions.h"
#include "state/messages/message_tags.h"
#include "state/messages/pinned_messages.h"
#include "support/temp_home.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// Lets the optional delays of pendingCountdown travel through the test table, which stores its
// cells as QVariant. It has to stand at global scope, ahead of the first use of the type there.
Q_DECLARE_METATYPE(std::optional<int>)

using MessageActions::Facts;

namespace {

// Builds a message with a fixed time, so that keys and links made from it can be written out in
// the tests. The time ends in 999 ms, which shows up any rounding to whole seconds. Mind the
// order: here the channel comes first and the nick last, while the ChatMessage constructor takes
// the nick first.
ChatMessage line(const QString &channel, const QString &text, bool withId = true,
                 bool system = false, const QString &nick = QStringLiteral("ana"))
{
    ChatMessage m(nick, channel, text, Timestamp::fromMillis(1'700'000'000'999));
    if (withId)
        m.messageId = QStringLiteral("abc123");
    m.isSystem = system;
    return m;
}

} // namespace

// The menu tests work on values alone, while the store tests write preferences and read them back
// through a new object, so that what is compared comes from the stored data and not from the
// memory of the object that wrote it.
class TestMessageActions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives a message, three facts about the user's position, and the expected values of
    // the three menus. The lists are compared with their order, so moving an entry in a menu
    // breaks rows here as well.
    void entries_data()
    {
        QTest::addColumn<ChatMessage>("message");
        QTest::addColumn<bool>("own");
        QTest::addColumn<bool>("reactions");
        QTest::addColumn<bool>("mayPin");
        QTest::addColumn<QStringList>("context");
        QTest::addColumn<QStringList>("bar");
        QTest::addColumn<QStringList>("more");

        // The full right-click menu in its order; the other rows expect shorter versions of it.
        const QStringList all{"responder", "reaccionar", "editar", "fijar", "tag",
                              "traducir",  "favorito",   "copiar", "enlace"};
        // The bar ends in "mas", which stands for the third list. That list has "temporal", absent
        // from the right-click menu, and leaves out "copiar" and "enlace".
        QTest::newRow("own channel line")
            << line("#sala", "hola a todos") << true << true << true << all
            << QStringList{"responder", "reaccionar", "editar", "fijar", "mas"}
            << QStringList{"temporal", "editar", "tag", "traducir", "favorito"};
        QTest::newRow("another's line, not allowed to pin")
            << line("#sala", "hola a todos") << false << true << false
            << QStringList{"responder", "reaccionar", "tag",   "traducir",
                           "favorito",  "copiar",     "enlace"}
            << QStringList{"responder", "reaccionar", "mas"}
            << QStringList{"temporal", "tag", "traducir", "favorito"};
        // Differs from the row above in mayPin alone. That adds "fijar" to the right-click menu
        // and to the bar, while the third list stays the same.
        QTest::newRow("another's line, half-op may pin")
            << line("#sala", "hola a todos") << false << true << true
            << QStringList{"responder", "reaccionar", "fijar",  "tag",
                           "traducir",  "favorito",   "copiar", "enlace"}
            << QStringList{"responder", "reaccionar", "fijar", "mas"}
            << QStringList{"temporal", "tag", "traducir", "favorito"};
        // The line has an id and mayPin is true, yet "fijar" and "tag" are missing: being a system
        // line outweighs both. The third list is empty, although the bar still ends in "mas".
        QTest::newRow("system line")
            << line("#sala", "Ana se unió al canal", true, true) << false << true << true
            << QStringList{"responder", "reaccionar", "traducir", "favorito", "copiar", "enlace"}
            << QStringList{"responder", "reaccionar", "mas"} << QStringList{};
        QTest::newRow("reactions off")
            << line("#sala", "hola a todos") << true << false << true
            << QStringList{"responder", "editar",   "fijar",  "tag",
                           "traducir",  "favorito", "copiar", "enlace"}
            << QStringList{"responder", "editar", "fijar", "mas"}
            << QStringList{"temporal", "editar", "tag", "traducir", "favorito"};
        // Without an id "editar", "tag" and "temporal" disappear even for the user's own line.
        // "fijar" stays, so pinning does not depend on the id.
        QTest::newRow("own line without id")
            << line("#sala", "hola a todos", false) << true << true << true
            << QStringList{"responder", "reaccionar", "fijar", "traducir",
                           "favorito",  "copiar",     "enlace"}
            << QStringList{"responder", "reaccionar", "fijar", "mas"}
            << QStringList{"traducir", "favorito"};
        // The text has four characters with its blanks and two without them, and the trimmed
        // length is what counts: "traducir" is missing here and appears with "hey" in the next
        // row. A channel name without "#" makes the line private, which removes "fijar" and "tag"
        // in spite of mayPin and brings in "marcar_leido".
        QTest::newRow("private line of two characters")
            << line("ana", " ok ") << false << true << true
            << QStringList{"responder", "reaccionar", "favorito", "copiar", "enlace"}
            << QStringList{"responder", "reaccionar", "mas"}
            << QStringList{"temporal", "marcar_leido", "favorito"};
        QTest::newRow("private line of three characters")
            << line("ana", "hey") << false << true << true
            << QStringList{"responder", "reaccionar", "traducir", "favorito", "copiar", "enlace"}
            << QStringList{"responder", "reaccionar", "mas"}
            << QStringList{"temporal", "marcar_leido", "traducir", "favorito"};
    }

    void entries()
    {
        QFETCH(ChatMessage, message);
        QFETCH(bool, own);
        QFETCH(bool, reactions);
        QFETCH(bool, mayPin);
        QFETCH(QStringList, context);
        QFETCH(QStringList, bar);
        QFETCH(QStringList, more);
        // Facts carries what the message does not tell about itself. Whether it is a system line,
        // has an id or belongs to a channel is read from the message.
        Facts f;
        f.isOwn = own;
        f.reactionsOn = reactions;
        f.mayPin = mayPin;
        QCOMPARE(MessageActions::values(MessageActions::contextMenu(message, f)), context);
        QCOMPARE(MessageActions::values(MessageActions::actionBar(message, f)), bar);
        QCOMPARE(MessageActions::values(MessageActions::moreOptions(message, f)), more);
    }

    void labelsFollowState()
    {
        ChatMessage m = line("#sala", "hola a todos");
        Facts f;
        f.isOwn = true;
        f.mayPin = true;
        // Gives an empty text when the entry is not in the list, so a missing entry fails the
        // comparison with its label.
        auto label = [](const QList<MessageActions::Entry> &entries, const QString &value) {
            for (const auto &e : entries)
                if (e.value == value)
                    return e.label;
            return QString();
        };
        QCOMPARE(label(MessageActions::actionBar(m, f), "fijar"), QStringLiteral("Fijar mensaje"));
        QCOMPARE(label(MessageActions::contextMenu(m, f), "favorito"),
                 QStringLiteral("Añadir a favoritos"));
        // The two states come from different places: the pin from the message, the favourite from
        // the facts. The values "fijar" and "favorito" stay the same in both states and just the
        // label changes, so code that handles an entry can go on comparing values.
        m.isPinned = true;
        f.isFavourite = true;
        QCOMPARE(label(MessageActions::actionBar(m, f), "fijar"),
                 QStringLiteral("Desfijar mensaje"));
        QCOMPARE(label(MessageActions::moreOptions(m, f), "favorito"),
                 QStringLiteral("Quitar de favoritos"));
        QCOMPARE(label(MessageActions::actionBar(m, f), "mas"), QStringLiteral("Más opciones"));
    }

    void keysLinksAndTexts()
    {
        const ChatMessage noId = line("#sala", "hola", false);
        // Without an id the key is made of channel, nick, text and time in milliseconds, joined by
        // "_". With an id, as in the next check, the id alone is the key.
        QCOMPARE(MessageActions::messageKey(noId), QStringLiteral("#sala_ana_hola_1700000000999"));
        QCOMPARE(MessageActions::messageKey(line("#sala", "hola")), QStringLiteral("abc123"));
        // The "#" of the channel has to be encoded as %23, since the link already uses a "#" to
        // begin its fragment.
        QCOMPARE(MessageActions::messageLink("https://parlanet.es", line("#sala", "x")),
                 QStringLiteral("https://parlanet.es/#c=%23sala&m=abc123"));
        // The slash at the end of the base is not doubled, the blank becomes %20 and "ñ" its two
        // UTF-8 bytes, %C3%B1. Having no id, the message is named by its time.
        QCOMPARE(MessageActions::messageLink("https://parlanet.es/", line("#sala ñ", "x", false)),
                 QStringLiteral("https://parlanet.es/#c=%23sala%20%C3%B1&m=1700000000999"));

        const QString hundred(100, u'a');
        // One hundred characters is the longest text quoted whole. With 101, the first hundred are
        // kept and the dots are added on top, which makes 103.
        QCOMPARE(MessageActions::quoted(hundred), hundred);
        QCOMPARE(MessageActions::quoted(hundred + u'b'), hundred + QStringLiteral("..."));
        QCOMPARE(MessageActions::replyCountText(1), QStringLiteral("1 respuesta"));
        QCOMPARE(MessageActions::replyCountText(2), QStringLiteral("2 respuestas"));
        QCOMPARE(MessageActions::threadTitle(1), QStringLiteral("Hilo · 1 respuesta"));
        // The heart is two code points: U+FE0F asks for the coloured emoji form, so it must not be
        // lost from the list. value() gives an empty text if the list is too short, which fails
        // the check without going out of range.
        QCOMPARE(MessageActions::quickReactions().value(1), QStringLiteral("\u2764\uFE0F"));
    }

    // "own" is the delay set on the message and "setting" the general one, used when the message
    // has none. "agoMs" says how long before now the message was written.
    void pendingCountdown_data()
    {
        QTest::addColumn<std::optional<int>>("own");
        QTest::addColumn<std::optional<int>>("setting");
        QTest::addColumn<qint64>("agoMs");
        QTest::addColumn<QString>("text");
        QTest::newRow("no delay anywhere") << std::optional<int>() << std::optional<int>()
                                           << qint64(0) << QStringLiteral("Enviando...");
        // 10,000 ms less 3,500 leaves 6,500, and that is rounded up to 7 s.
        QTest::newRow("10 s, 3.5 s ago") << std::optional<int>(10) << std::optional<int>()
                                         << qint64(3500) << QStringLiteral("Enviando en 7s...");
        // The message has no delay, so the setting's 5 s apply, less the one second gone by.
        QTest::newRow("the setting's delay") << std::optional<int>() << std::optional<int>(5)
                                             << qint64(1000) << QStringLiteral("Enviando en 4s...");
        // A negative value puts the message 60 s in the future. Plain subtraction would show 70 s,
        // so the rest is capped at the delay of 10.
        QTest::newRow("clock put back: never more than the delay")
            << std::optional<int>(10) << std::optional<int>() << qint64(-60'000)
            << QStringLiteral("Enviando en 10s...");
        // 10 s less 20 is below zero, and the text falls back to the one without a number, as when
        // there is no delay at all.
        QTest::newRow("overdue") << std::optional<int>(10) << std::optional<int>() << qint64(20'000)
                                 << QStringLiteral("Enviando...");
    }

    void pendingCountdown()
    {
        QFETCH(std::optional<int>, own);
        QFETCH(std::optional<int>, setting);
        QFETCH(qint64, agoMs);
        QFETCH(QString, text);
        // Now is a fixed moment handed to remainingSeconds(), so the seconds shown do not depend
        // on how fast the test runs.
        const Timestamp now = Timestamp::fromMillis(1'700'000'000'000);
        ChatMessage m(QStringLiteral("yo"), QStringLiteral("#sala"), QStringLiteral("luego"),
                      now.addMillis(-agoMs));
        m.isPending = true;
        m.delaySeconds = own;
        QCOMPARE(
            MessageActions::pendingStatusText(MessageActions::remainingSeconds(m, setting, now)),
            text);
        // Checked on every row: both controls are there whether or not a delay exists or has run
        // out. Clearing isPending is what takes them away.
        QCOMPARE(MessageActions::values(MessageActions::pendingControls(m)),
                 (QStringList{"enviar_ya", "eliminar_pendiente"}));
        m.isPending = false;
        QVERIFY(MessageActions::pendingControls(m).isEmpty());
    }

    void favouritesSurviveRestartAndDamage()
    {
        TempHome home;
        const QString path = home.configPath() + QStringLiteral("/prefs.json");
        {
            PreferenceStore prefs(path);
            prefs.load();
            FavouriteMessages fav(prefs);
            // toggle() tells the state after the call: true when the message is now a favourite,
            // false when it has just been removed.
            QVERIFY(fav.toggle(line("#sala", "hola", false)));
            QVERIFY(fav.toggle(line("#sala", "otra")));
            QVERIFY(!fav.toggle(line("#sala", "otra"))); // starred twice: gone
            QVERIFY(fav.toggle(line("#sala", "otra")));
            // Brings the changes to disk before another store loads the same file.
            prefs.flush();
        }
        PreferenceStore prefs(path);
        prefs.load();
        // A stray entry that is not a text does not cost the others.
        QJsonArray raw = QJsonArray::fromStringList(prefs.getStringList(FavouriteMessages::kKey));
        // The array now holds the two keys and a number. A QStringList cannot hold a number, so
        // the array is put into the file itself, with the rest of the document kept.
        raw.append(42);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QJsonObject doc = QJsonDocument::fromJson(f.readAll()).object();
        // QFile does not open a file that is already open, so it is closed before it is opened
        // again for writing.
        f.close();
        doc.insert(FavouriteMessages::kKey, raw);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QJsonDocument(doc).toJson());
        f.close();
        // A fresh store is needed: the one above loaded the file before the damage was written
        // into it.
        PreferenceStore again(path);
        again.load();
        FavouriteMessages fav(again);
        // The order is that of adding. The first key is composed because that message has no id,
        // and the second is the id itself.
        QCOMPARE(fav.keys(),
                 (QStringList{"#sala_ana_hola_1700000000999", QStringLiteral("abc123")}));
        QVERIFY(fav.contains(line("#sala", "hola", false)));
    }

    void localPins()
    {
        TempHome home;
        const QString path = home.configPath() + QStringLiteral("/prefs.json");
        PreferenceStore prefs(path);
        prefs.load();
        {
            PinnedMessages pins(prefs);
            // Six pins, the odd ones under "#Sala" and the even ones under "#sala". They share one
            // list because case is ignored in channel names, and that list holds five, newest
            // first: 5, 4, 3, 2, 1.
            for (int i = 0; i < 6; ++i) {
                ChatMessage m(QStringLiteral("ana"), i % 2 ? "#Sala" : "#sala",
                              QStringLiteral("línea %1").arg(i), Timestamp::fromMillis(1000 + i));
                QVERIFY(pins.toggle(m));
            }
            const QList<ChatMessage> list = pins.pinnedIn("#SALA");
            QCOMPARE(list.size(), 5);
            QCOMPARE(list.first().message, QStringLiteral("línea 5"));
            QCOMPARE(list.last().message, QStringLiteral("línea 1")); // the oldest went
            // The same nick, text and time is the same pin: toggling removes it.
            ChatMessage again(QStringLiteral("ana"), "#sala", QStringLiteral("línea 5"),
                              Timestamp::fromMillis(1005));
            QVERIFY(!pins.toggle(again));
            QCOMPARE(pins.pinnedIn("#sala").size(), 4);
        }
        // One damaged entry among good ones: the others load, and survive the next save.
        QJsonObject stored =
            QJsonDocument::fromJson(prefs.getString(PinnedMessages::kKey).toUtf8()).object();
        // The stored object is keyed by the channel in small letters, whichever spelling was used
        // when pinning.
        QJsonArray list = stored.value("#sala").toArray();
        // A nick that is not a text makes the entry useless and it is dropped. The next one merely
        // lacks its time, and that is accepted.
        list.append(QJsonObject{{"nick", 7}, {"message", "mala"}});
        list.append(QJsonObject{{"nick", "luis"}, {"message", "sin hora"}});
        stored.insert("#sala", list);
        prefs.setString(PinnedMessages::kKey,
                        QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact)));
        // The first object ended with its block, so this one can show nothing but what it reads
        // from the stored text.
        PinnedMessages reloaded(prefs);
        // Four pins were left, "luis" makes five and the entry with the numeric nick is not
        // counted.
        QCOMPARE(reloaded.pinnedIn("#sala").size(), 5);
        QCOMPARE(reloaded.pinnedIn("#sala").last().nick, QStringLiteral("luis"));
        // The stored entry names no channel, yet the message loaded from it has one.
        QCOMPARE(reloaded.pinnedIn("#sala").last().channel, QStringLiteral("#sala"));
    }

    void tags()
    {
        TempHome home;
        PreferenceStore prefs(home.configPath() + QStringLiteral("/prefs.json"));
        prefs.load();
        const ChatMessage m = line("#sala", "hola");
        // Tags use a key of their own: channel, nick and milliseconds, without the text, and
        // without the id even though this message has one. It is not interchangeable with
        // messageKey().
        const QString key = QStringLiteral("#sala_ana_1700000000999");
        {
            MessageTagStore store(prefs);
            // A name of blanks alone is refused, and the result is an empty optional.
            QVERIFY(!store.createAndAssign(m, QStringLiteral("   "), 0xFFFF4081));
            // The blanks around the name are trimmed, and the trimmed name also ends the id. The
            // colour is stored as text with alpha first and in small letters: 0xFFFF4081 gives
            // "#ffff4081". Creating the tag assigns it too, so its count starts at 1.
            const std::optional<MessageTag> tag =
                store.createAndAssign(m, QStringLiteral(" trabajo "), 0xFFFF4081);
            QVERIFY(tag);
            QCOMPARE(tag->name, QStringLiteral("trabajo"));
            QVERIFY(tag->id.endsWith(QStringLiteral("_trabajo")));
            QCOMPARE(tag->color, QStringLiteral("#ffff4081"));
            QCOMPARE(tag->usageCount, 1);
            store.assignTag(m, tag->id); // a second tap changes nothing
            QCOMPARE(store.tags().first().usageCount, 1);
            store.unassignTag(m, tag->id);
            QVERIFY(!store.assignments().contains(key)); // the last tag took the key along
            store.assignTag(m, tag->id);
            // Unassigning does not take a use back: the count stood at 1 and the new assignment
            // makes it 2.
            QCOMPARE(store.tags().first().usageCount, 2);
        }
        const QJsonObject assigned =
            QJsonDocument::fromJson(prefs.getString(MessageTagStore::kAssignmentsKey).toUtf8())
                .object();
        // Assigned twice over the whole block, but the stored list holds the tag once.
        QCOMPARE(assigned.value(key).toArray().size(), 1);

        // A tag without "createdAt" is skipped; the good one stays, and a save keeps it.
        QJsonArray tags =
            QJsonDocument::fromJson(prefs.getString(MessageTagStore::kTagsKey).toUtf8()).array();
        tags.append(QJsonObject{{"id", "1_rota"}, {"name", "rota"}, {"color", "#ff000000"}});
        prefs.setString(MessageTagStore::kTagsKey,
                        QString::fromUtf8(QJsonDocument(tags).toJson(QJsonDocument::Compact)));
        MessageTagStore reloaded(prefs);
        QCOMPARE(reloaded.tags().size(), 1);
        QCOMPARE(reloaded.tags().first().name, QStringLiteral("trabajo"));
        // Creating a tag makes this store save its list, which had skipped the damaged entry on
        // loading. The third store then finds "trabajo" and "casa"; a save that lost the older tag
        // would leave one.
        reloaded.createAndAssign(line("#sala", "otra"), QStringLiteral("casa"), 0xFF00FF00);
        MessageTagStore third(prefs);
        QCOMPARE(third.tags().size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestMessageActions)
#include "tst_message_actions.moc"
