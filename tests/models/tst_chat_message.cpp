/*
 * Checks how ChatMessage is written to JSON and read back, and the helpers around it: cached
 * writing, copying with changes, id generation and sorting by time. Messages come from two
 * builders, one with only its required parts and one with its fields filled in, and pass through
 * both toJson(), which builds a QJsonObject, and writeJson(), which appends text to a byte array.
 * The results are then compared with each other, with the message read back by fromJson(), or with
 * literal text. Written times keep whole milliseconds only, so a message holding finer times must
 * be cut down before it can equal its read-back copy.
 */
#include "models/chat_message.h"
#include "models/message_json_cache.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

// QCOMPARE finds this overload by argument-dependent lookup, so it stays outside the unnamed
// namespace. QTest frees the result with delete[], which matches qstrdup's allocation. Two
// messages that differ only below the millisecond print alike here, because the text comes from
// toJson().
char *toString(const ChatMessage &m)
{
    return qstrdup(QJsonDocument(m.toJson()).toJson(QJsonDocument::Compact).constData());
}

namespace {

// The order in which writeJson() must emit its keys. The first four are the required ones;
// nullsAndMissingReadAsDefaults() relies on that by taking the optional keys as mid(4). A key
// added to toJson() must be added here too, or the size check in writerKeyOrder() fails.
const QStringList kKeyOrder{
    QStringLiteral("nick"),
    QStringLiteral("channel"),
    QStringLiteral("message"),
    QStringLiteral("timestamp"),
    QStringLiteral("isSystem"),
    QStringLiteral("isPending"),
    QStringLiteral("pendingId"),
    QStringLiteral("delaySeconds"),
    QStringLiteral("isAction"),
    QStringLiteral("messageId"),
    QStringLiteral("isEdited"),
    QStringLiteral("editedAt"),
    QStringLiteral("replyToMessageId"),
    QStringLiteral("reactions"),
    QStringLiteral("reactionUsers"),
    QStringLiteral("isPinned"),
    QStringLiteral("pinnedAt"),
    QStringLiteral("pinnedBy"),
    QStringLiteral("expiresAt"),
    QStringLiteral("readBy"),
};

// Leaves the optional fields unset. The time is a whole number of milliseconds, so this message
// equals its read-back copy without passing through atMillis().
ChatMessage basic(const QString &text = QStringLiteral("hola"))
{
    return ChatMessage(QStringLiteral("ana"), QStringLiteral("#tertulia"), text,
                       Timestamp::fromMillis(1'700'000'000'123));
}

ChatMessage full()
{
    // The text mixes control characters, quotes, a backslash, a line break and characters outside
    // ASCII, so that escaping is exercised. The time ends in 456 microseconds, which the written
    // form drops: reading back gives ...123'000, not ...123'456.
    ChatMessage m(QStringLiteral("Bob"), QStringLiteral("ana"),
                  QStringLiteral("\x02negrita\x02 \"comillas\" \\ barra\n\ttab \x01 ñ 😀"),
                  Timestamp::fromMicros(1'700'000'000'123'456));
    m.isSystem = true;
    m.isPending = true;
    m.pendingId = QStringLiteral("p1");
    m.delaySeconds = 30;
    m.isAction = true;
    m.messageId = QStringLiteral("msg_1_2");
    m.isEdited = true;
    m.editedAt = Timestamp::fromMillis(1'700'000'001'000);
    m.replyToMessageId = QStringLiteral("abc");
    m.reactions = {{QStringLiteral("👍"), 2}, {QStringLiteral("❤️"), 1}};
    // The nicks are deliberately not in alphabetical order, so a reader or writer that sorted them
    // would fail the comparison. The list lengths match the counts in reactions.
    m.reactionUsers = {{QStringLiteral("👍"), {QStringLiteral("zoe"), QStringLiteral("ana")}},
                       {QStringLiteral("❤️"), {QStringLiteral("bob")}}};
    m.isPinned = true;
    // A time before the epoch, so negative values go through the writers and the reader as well.
    m.pinnedAt = Timestamp::fromMillis(-5);
    m.pinnedBy = QStringLiteral("op");
    m.expiresAt = Timestamp::fromMillis(1'800'000'000'000);
    m.readBy = {{QStringLiteral("ana"), Timestamp::fromMillis(1'700'000'002'000)}};
    return m;
}

// The message as it reads back: every time cut to whole milliseconds.
ChatMessage atMillis(ChatMessage m)
{
    // Going through millis() rounds down: 1'700'000'000'123'456 us becomes 1'700'000'000'123 ms,
    // and then 1'700'000'000'123'000 us.
    auto cut = [](Timestamp t) { return Timestamp::fromMillis(t.millis()); };
    m.timestamp = cut(m.timestamp);
    // Pointers let the loop change the members themselves. An unset optional is skipped and stays
    // unset, because giving it a time would make the message unequal to its read-back copy.
    for (std::optional<Timestamp> *t : {&m.editedAt, &m.pinnedAt, &m.expiresAt}) {
        if (*t)
            *t = cut(**t);
    }
    for (Timestamp &t : m.readBy)
        t = cut(t);
    return m;
}

// On malformed text this warns with the parser's reason and returns an empty object, so the
// failure shows up in the caller's next comparison rather than here.
QJsonObject parseObject(const QByteArray &text)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &err);
    if (err.error != QJsonParseError::NoError)
        qWarning("parse error: %s in %s", qPrintable(err.errorString()), text.constData());
    return doc.object();
}

// Only the four required keys. Tests add or overwrite a single key on top of this, so a rejection
// can be put down to that key.
QJsonObject minimalJson(qint64 timestamp = 1'700'000'000'123)
{
    return QJsonObject{{QStringLiteral("nick"), QStringLiteral("ana")},
                       {QStringLiteral("channel"), QStringLiteral("#tertulia")},
                       {QStringLiteral("message"), QStringLiteral("hola")},
                       {QStringLiteral("timestamp"), timestamp}};
}

} // namespace

// QTest calls each private slot in declaration order. A slot with the suffix _data runs first and
// fills the table for the slot of the same name, which then runs once per row and reads its
// columns with QFETCH; the names and types in QFETCH must match those in addColumn.
class TestChatMessage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void writerKeyOrder();
    void writerEscapesText_data();
    void writerEscapesText();
    void jsonArray();
    void jsonCacheReusesOnlyEqualMessages_data();
    void jsonCacheReusesOnlyEqualMessages();
    void nullsAndMissingReadAsDefaults();
    void timestampMillis();
    void millisFloor_data();
    void millisFloor();
    void timeRange_data();
    void timeRange();
    void mistypedFails_data();
    void mistypedFails();
    void duplicateReactionUsers();
    void copyWithKeepsUnsetFields();
    void copyWithReplacesGivenFields();
    void generatedIds();
    void localIds_data();
    void localIds();
    void sortByTimeIsStable();
};

void TestChatMessage::roundTrip_data()
{
    QTest::addColumn<QJsonObject>("source");
    QTest::newRow("minimal") << basic().toJson();
    QTest::newRow("every field") << full().toJson();
    // Each flag gets its own pattern over these rows, so no flag can stand in for another.
    const int codes[] = {0b001, 0b010, 0b011, 0b100, 0b101}; // system pending action edited pinned
    for (int bit = 0; bit < 3; ++bit) {
        ChatMessage m = basic();
        bool *flags[] = {&m.isSystem, &m.isPending, &m.isAction, &m.isEdited, &m.isPinned};
        for (int i = 0; i < 5; ++i)
            *flags[i] = codes[i] & (1 << bit);
        QTest::addRow("flags, bit %d", bit) << m.toJson();
    }
    // messageId is set but holds an empty text, which is a different state from the unset optional
    // in the "minimal" row.
    ChatMessage empty{QString(), QString(), QString(), Timestamp()};
    empty.messageId = QString();
    QTest::newRow("empty texts") << empty.toJson();
}

// Both writers give the same object, and reading either gives the message back.
void TestChatMessage::roundTrip()
{
    QFETCH(QJsonObject, source);
    // The reference message is itself read from JSON, so its times are already whole milliseconds
    // and the final comparison can be exact even for full().
    const auto original = ChatMessage::fromJson(source);
    QVERIFY(original);

    const QJsonObject viaQt = original->toJson();
    QCOMPARE(viaQt, source);
    QByteArray text;
    original->writeJson(text);
    const QJsonObject viaWriter = parseObject(text);
    // Comparing parsed objects ignores the order of keys, since QJsonObject does not keep it. The
    // order is checked on the raw text in writerKeyOrder().
    QCOMPARE(viaWriter, viaQt);

    const auto back = ChatMessage::fromJson(viaWriter);
    QVERIFY(back);
    QCOMPARE(*back, *original);
}

void TestChatMessage::writerKeyOrder()
{
    for (const ChatMessage &m : {basic(), full()}) {
        QByteArray text;
        m.writeJson(text);
        // toJson() has to hold all the keys even for basic(), where most values are null, false or
        // empty; leaving out an unset field would fail here.
        QCOMPARE(m.toJson().keys().size(), kKeyOrder.size());
        qsizetype from = 0;
        for (const QString &key : kKeyOrder) {
            // The comma, quotes and colon make the needle match a key rather than message text,
            // where a quote would appear escaped with a backslash. The first key has no comma
            // before it and is looked for with the opening brace instead.
            const QByteArray needle = ",\"" + key.toUtf8() + "\":";
            const qsizetype at =
                key == kKeyOrder.first() ? text.indexOf("{\"nick\":") : text.indexOf(needle, from);
            // A missing key, or one that appears only before the previous key, gives -1. As from
            // is never negative, both cases fail here and the message names the key.
            QVERIFY2(at >= from, qPrintable(key));
            from = at + 1;
        }
    }
    // Sub-millisecond part dropped, times as numbers, absent values as null.
    QByteArray text;
    basic().writeJson(text);
    QCOMPARE(text, QByteArray("{\"nick\":\"ana\",\"channel\":\"#tertulia\",\"message\":\"hola\","
                              "\"timestamp\":1700000000123,\"isSystem\":false,\"isPending\":false,"
                              "\"pendingId\":null,\"delaySeconds\":null,\"isAction\":false,"
                              "\"messageId\":null,\"isEdited\":false,\"editedAt\":null,"
                              "\"replyToMessageId\":null,\"reactions\":{},\"reactionUsers\":{},"
                              "\"isPinned\":false,\"pinnedAt\":null,\"pinnedBy\":null,"
                              "\"expiresAt\":null,\"readBy\":{}}"));
}

void TestChatMessage::writerEscapesText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("readBack");
    const QString plain = QStringLiteral("hola mundo");
    QTest::newRow("plain") << plain << plain;
    const QString escapes = QStringLiteral("\"q\" \\ / \b\f\n\r\t");
    QTest::newRow("short escapes") << escapes << escapes;
    QString controls;
    // Covers all codes JSON forbids in raw form, 0x00 to 0x1F, including the null character, which
    // must not end the text early.
    for (char16_t c = 0; c < 0x20; ++c)
        controls.append(QChar(c));
    // DEL is a control character that JSON allows unescaped, so it only has to survive the round
    // trip; the raw byte check in writerEscapesText() accepts it.
    controls.append(QChar(0x7f));
    QTest::newRow("control characters") << controls << controls;
    // The literals are split because a \x escape swallows every hex digit after it: "\x0304" would
    // be one character, 0x304, and the c of "cursiva" would join \x1d.
    const QString irc = QStringLiteral("\x03"
                                       "04,01rojo\x0f \x1d"
                                       "cursiva\x1d");
    QTest::newRow("irc formatting") << irc << irc;
    const QString wide = QStringLiteral("ñandú € \u2028 😀👍🏽 🇪🇸");
    QTest::newRow("non-ascii") << wide << wide;
    // Half a surrogate pair on each side of an x. QString can hold these, but UTF-8 has no
    // encoding for them, so each is expected back as U+FFFD while the x between them is kept.
    const QString lone = QString(QChar(0xD83D)) + QStringLiteral("x") + QChar(0xDE00);
    QTest::newRow("lone surrogates")
        << lone << QString(QChar(0xFFFD)) + QStringLiteral("x") + QChar(0xFFFD);
}

void TestChatMessage::writerEscapesText()
{
    QFETCH(QString, text);
    QFETCH(QString, readBack);
    ChatMessage m = basic(text);
    // The same text serves as an object key and as an array element, so escaping is checked in
    // those places as well as in the message value.
    m.reactionUsers = {{text, {text}}};
    // writeJson() must append to what the buffer already holds. The six letters are cut off again
    // with mid(6) before parsing.
    QByteArray out = "prefix";
    m.writeJson(out);
    QVERIFY(out.startsWith("prefix{"));
    // The cast to uchar matters where char is signed: a UTF-8 byte such as 0xC3 would otherwise be
    // negative and fail the comparison.
    for (const char byte : out)
        QVERIFY2(uchar(byte) >= 0x20, "raw control character in the JSON text");
    const QJsonObject obj = parseObject(out.mid(6));
    QCOMPARE(obj.value(QLatin1String("message")).toString(), readBack);
    const QJsonObject users = obj.value(QLatin1String("reactionUsers")).toObject();
    QCOMPARE(users.keys(), QStringList{readBack});
    QCOMPARE(users.value(readBack).toArray(), QJsonArray{readBack});
}

void TestChatMessage::jsonArray()
{
    QCOMPARE(ChatMessage::toJsonArray({}), QByteArray("[]"));

    QList<ChatMessage> messages;
    for (int i = 0; i < 2000; ++i) {
        ChatMessage m = i % 2 ? full() : basic(QString::number(i));
        m.messageId = QStringLiteral("id") + QString::number(i);
        // The odd entries come from full(), whose time has a part below the millisecond. Without
        // the cut they would not equal what fromJson() returns.
        messages.append(atMillis(m));
    }
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(ChatMessage::toJsonArray(messages), &err);
    QCOMPARE(err.error, QJsonParseError::NoError);
    const QJsonArray array = doc.array();
    QCOMPARE(array.size(), messages.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        const auto back = ChatMessage::fromJson(array[i].toObject());
        QVERIFY(back);
        QCOMPARE(*back, messages[i]);
    }
}

// A list written again through the cache comes out as if written anew; only the messages that
// differ from the last write of that list are encoded.
void TestChatMessage::jsonCacheReusesOnlyEqualMessages_data()
{
    // A small script for the change made between two writes: "+n" appends n messages, "-n" drops
    // the n oldest, "~i" edits the one at index i, "xi" removes it, "^i" inserts before it, and
    // "other" writes a second list. "encoded" is how many messages the next write of the first
    // list may encode.
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("encoded");
    QTest::newRow("the same") << "" << 0;
    QTest::newRow("grew at the end") << "+2" << 2;
    QTest::newRow("lost its oldest and grew") << "-3+2" << 2;
    QTest::newRow("one changed") << "~4" << 1;
    // The messages behind the gap move up one place and must still be reused, so nothing is
    // encoded.
    QTest::newRow("one taken out") << "x4" << 0;
    // Inserting at index 7 of ten leaves 0 to 6 reused. The new message and the three pushed back
    // behind it are encoded, which makes 4.
    QTest::newRow("one put in before the end") << "^7" << 4;
    QTest::newRow("all new") << "-10+3" << 3;
    QTest::newRow("another list in between") << "other" << 10;
}

void TestChatMessage::jsonCacheReusesOnlyEqualMessages()
{
    QFETCH(QString, change);
    QFETCH(int, encoded);
    // The same i gives an equal message on each call, and different values of i give different ids
    // and times. Every third message comes from full(), the others carry characters that need
    // escaping.
    auto line = [](int i) {
        ChatMessage m = i % 3 ? basic(QStringLiteral("línea \"%1\"\t\\ 😀\x01").arg(i)) : full();
        m.messageId = QStringLiteral("id%1").arg(i);
        m.timestamp = Timestamp::fromMillis(1'700'000'000'000 + i);
        return m;
    };
    QList<ChatMessage> list;
    for (int i = 0; i < 10; ++i)
        list.append(line(i));
    MessageJsonCache cache(1);
    QCOMPARE(cache.array(QStringLiteral("#a"), list), ChatMessage::toJsonArray(list));
    // The counter adds up over the life of the cache, so the later check works on a difference.
    QCOMPARE(cache.encodedCount(), 10);

    if (change == QLatin1String("other")) {
        cache.array(QStringLiteral("#b"), {line(50)}); // holds one list: #a goes
    } else if (change.startsWith(u'-')) {
        // For "-10+3" the plus sign is at index 3, so mid(1, 2) gives "10" and ten messages are
        // removed. The digits after the plus are read separately below.
        list.remove(0, change.mid(1, change.indexOf(u'+') - 1).toInt());
    }
    if (const qsizetype plus = change.indexOf(u'+'); plus >= 0) {
        // Numbers from 100 up cannot repeat the messages 0 to 9 already in the list, so each
        // appended one is really new.
        for (int i = 0; i < change.mid(plus + 1).toInt(); ++i)
            list.append(line(100 + i));
    }
    // Only the text changes while id and time stay the same, so a cache that matched messages by
    // id alone would return the old text and fail.
    if (change.startsWith(u'~'))
        list[change.mid(1).toInt()].message = QStringLiteral("editado");
    if (change.startsWith(u'x'))
        list.removeAt(change.mid(1).toInt());
    if (change.startsWith(u'^'))
        list.insert(change.mid(1).toInt(), line(200));
    // Taken after the "#b" write, so that its one message is not counted. In that row the counter
    // goes from 11 to 21, which gives the expected 10.
    const qsizetype before = cache.encodedCount();
    QCOMPARE(cache.array(QStringLiteral("#a"), list), ChatMessage::toJsonArray(list));
    QCOMPARE(cache.encodedCount() - before, qsizetype(encoded));

    // Written with a comma before it when it follows other text; escaped as the JSON writer
    // writes that text as a string, whether the last call kept the escapes or not.
    for (int round = 0; round < 2; ++round) {
        QByteArray out("[1");
        QByteArray escaped("[1");
        // False tells write() that an element already stands in the buffers, here the 1, so a
        // comma must come before the first message.
        bool first = false;
        cache.write(QStringLiteral("#a"), list, &out, first, &escaped);
        out.append(']');
        escaped.append(']');
        // mid(1) drops the opening bracket of the plain array, so [{...},{...}] is expected as
        // [1,{...},{...}].
        QCOMPARE(out, "[1," + ChatMessage::toJsonArray(list).mid(1));
        const QByteArray written =
            QJsonDocument(QJsonArray{QString::fromUtf8(out)}).toJson(QJsonDocument::Compact);
        // The reference is a one-element array holding the whole text as a string. Two characters
        // go from each end, [" and "], leaving only the escaped contents.
        QCOMPARE(escaped, written.mid(2, written.size() - 4));
        if (round == 0)
            list.append(line(300));
    }
    // The escaped text alone, without the JSON beside it.
    list.append(line(301));
    QByteArray escaped("[");
    // Nothing but the bracket has been written, so no comma may come before the first message.
    bool first = true;
    cache.write(QStringLiteral("#a"), list, nullptr, first, &escaped);
    escaped.append(']');
    const QByteArray written =
        QJsonDocument(QJsonArray{QString::fromUtf8(ChatMessage::toJsonArray(list))})
            .toJson(QJsonDocument::Compact);
    QCOMPARE(escaped, written.mid(2, written.size() - 4));
}

void TestChatMessage::nullsAndMissingReadAsDefaults()
{
    QJsonObject withNulls = minimalJson();
    // Inserting Null stores an explicit null, which is not the same as a missing key. Both forms
    // must read as the default, and the loop below runs the same checks on each.
    for (const QString &key : kKeyOrder.mid(4))
        withNulls.insert(key, QJsonValue::Null);
    const ChatMessage expected = basic();

    for (const QJsonObject &json : {withNulls, minimalJson()}) {
        QString error;
        const auto m = ChatMessage::fromJson(json, &error);
        QVERIFY2(m, qPrintable(error));
        QCOMPARE(*m, expected);
        QVERIFY(!m->isEdited);
        QVERIFY(!m->editedAt);
        QVERIFY(m->reactions.isEmpty());
        QVERIFY(m->reactionUsers.isEmpty());
        QVERIFY(m->readBy.isEmpty());
    }
}

void TestChatMessage::timestampMillis()
{
    const auto m = ChatMessage::fromJson(minimalJson(1'700'000'000'123));
    QVERIFY(m);
    QCOMPARE(m->timestamp.millis(), 1'700'000'000'123);
    QCOMPARE(m->timestamp.toLocalDateTime().toMSecsSinceEpoch(), 1'700'000'000'123);
    // The conversion must give local time while still naming the same instant, which the check
    // before it compares in milliseconds since the epoch.
    QCOMPARE(m->timestamp.toLocalDateTime().timeSpec(), Qt::LocalTime);
    QCOMPARE(m->toJson().value(QLatin1String("timestamp")).toInteger(), 1'700'000'000'123);
}

void TestChatMessage::millisFloor_data()
{
    QTest::addColumn<qint64>("micros");
    QTest::addColumn<qint64>("millis");
    // Times are rounded down, not toward zero. Plain integer division would turn -1 us into 0 ms
    // and -1001 us into -1 ms, where -1 and -2 are expected.
    QTest::newRow("-1 us") << qint64(-1) << qint64(-1);
    QTest::newRow("-999 us") << qint64(-999) << qint64(-1);
    QTest::newRow("-1000 us") << qint64(-1000) << qint64(-1);
    QTest::newRow("-1001 us") << qint64(-1001) << qint64(-2);
    QTest::newRow("0") << qint64(0) << qint64(0);
    QTest::newRow("999 us") << qint64(999) << qint64(0);
    QTest::newRow("1000 us") << qint64(1000) << qint64(1);
}

void TestChatMessage::millisFloor()
{
    QFETCH(qint64, micros);
    QFETCH(qint64, millis);
    const Timestamp t = Timestamp::fromMicros(micros);
    ChatMessage m = basic();
    m.timestamp = t;
    m.editedAt = t;
    m.pinnedAt = t;
    m.expiresAt = t;
    m.readBy.insert(QStringLiteral("ana"), t);

    QByteArray text;
    m.writeJson(text);
    // The two writers must round alike, so the same value is looked for in the output of each, in
    // the plain time fields and in the times nested under readBy.
    for (const QJsonObject &json : {m.toJson(), parseObject(text)}) {
        for (const char *key : {"timestamp", "editedAt", "pinnedAt", "expiresAt"})
            QCOMPARE(json.value(QLatin1String(key)).toInteger(), millis);
        QCOMPARE(
            json.value(QLatin1String("readBy")).toObject().value(QLatin1String("ana")).toInteger(),
            millis);
    }
}

void TestChatMessage::timeRange_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<qint64>("millis");
    QTest::addColumn<bool>("ok");
    // In microseconds this is 8.64e18, which still fits a qint64 (about 9.22e18). It is also below
    // 2^53, so one step past it is a distinct number even when held as a double.
    constexpr qint64 limit = 8'640'000'000'000'000LL;
    for (const char *key : {"timestamp", "editedAt", "pinnedAt", "expiresAt", "readBy"}) {
        const QString k = QLatin1String(key);
        QTest::addRow("%s at +limit", key) << k << limit << true;
        QTest::addRow("%s at -limit", key) << k << -limit << true;
        QTest::addRow("%s past +limit", key) << k << limit + 1 << false;
        QTest::addRow("%s past -limit", key) << k << -limit - 1 << false;
    }
}

void TestChatMessage::timeRange()
{
    QFETCH(QString, key);
    QFETCH(qint64, millis);
    QFETCH(bool, ok);
    QJsonObject json = minimalJson();
    // The times of readBy sit one level down, keyed by nick, and must obey the same range as the
    // top-level ones.
    if (key == QLatin1String("readBy"))
        json.insert(key, QJsonObject{{QStringLiteral("ana"), millis}});
    else
        json.insert(key, millis);

    QString error;
    const auto m = ChatMessage::fromJson(json, &error);
    // A time one millisecond out of range makes the whole read fail rather than being clamped or
    // dropped. The error text is filled exactly when that happens, and stays empty on success.
    QCOMPARE(bool(m), ok);
    QCOMPARE(error.isEmpty(), ok);
    if (ok) {
        const QJsonValue written = key == QLatin1String("readBy")
                                       ? m->toJson().value(key).toObject().value(u"ana")
                                       : m->toJson().value(key);
        QCOMPARE(written.toInteger(), millis);
    }
}

void TestChatMessage::mistypedFails_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");
    const auto row = [](const char *name, const char *key, const QJsonValue &v) {
        QTest::newRow(name) << QString::fromLatin1(key) << v;
    };
    // Undefined stands for a missing key: mistypedFails() removes the key for it instead of
    // inserting a value.
    row("nick missing", "nick", QJsonValue::Undefined);
    row("nick null", "nick", QJsonValue::Null);
    row("nick number", "nick", 5);
    row("channel array", "channel", QJsonArray{QStringLiteral("#a")});
    row("message bool", "message", true);
    row("timestamp missing", "timestamp", QJsonValue::Undefined);
    row("timestamp null", "timestamp", QJsonValue::Null);
    // Numbers in text form are refused, not converted, and so are fractions where a whole number
    // is expected.
    row("timestamp text", "timestamp", QStringLiteral("1700000000123"));
    row("timestamp fraction", "timestamp", 1.5);
    row("isSystem text", "isSystem", QStringLiteral("true"));
    row("isPinned number", "isPinned", 1);
    row("pendingId number", "pendingId", 7);
    row("messageId bool", "messageId", false);
    row("delaySeconds text", "delaySeconds", QStringLiteral("30"));
    row("delaySeconds fraction", "delaySeconds", 2.5);
    row("editedAt text", "editedAt", QStringLiteral("ayer"));
    row("reactions array", "reactions", QJsonArray{1});
    row("reactions text value", "reactions",
        QJsonObject{{QStringLiteral("👍"), QStringLiteral("2")}});
    row("reactionUsers text value", "reactionUsers",
        QJsonObject{{QStringLiteral("👍"), QStringLiteral("ana")}});
    // One bad nick among good ones rejects the whole message; it is not skipped.
    row("reactionUsers number nick", "reactionUsers",
        QJsonObject{{QStringLiteral("👍"), QJsonArray{QStringLiteral("ana"), 3}}});
    row("readBy text value", "readBy", QJsonObject{{QStringLiteral("ana"), QStringLiteral("x")}});
    // A null inside readBy is an error, although a null in place of the whole readBy object reads
    // as empty.
    row("readBy null value", "readBy", QJsonObject{{QStringLiteral("ana"), QJsonValue::Null}});
}

void TestChatMessage::mistypedFails()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    // Starts from a complete object that reads correctly and spoils one key, so the failure can
    // only come from that key.
    QJsonObject json = full().toJson();
    if (value.isUndefined())
        json.remove(key);
    else
        json.insert(key, value);
    QString error;
    QVERIFY(!ChatMessage::fromJson(json, &error));
    // The error must name the offending key, also when the bad value is nested, as with a nick
    // inside reactionUsers.
    QVERIFY2(error.contains(key), qPrintable(error));
}

void TestChatMessage::duplicateReactionUsers()
{
    QJsonObject json = minimalJson();
    json.insert(
        QStringLiteral("reactionUsers"),
        QJsonObject{
            {QStringLiteral("👍"), QJsonArray{QStringLiteral("ana"), QStringLiteral("ana")}},
            {QStringLiteral("🔥"), QJsonArray{QStringLiteral("zoe"), QStringLiteral("ana"),
                                             QStringLiteral("zoe"), QStringLiteral("bob")}}});
    const auto m = ChatMessage::fromJson(json);
    QVERIFY(m);
    QCOMPARE(m->reactionUsers.value(QStringLiteral("👍")), QStringList{QStringLiteral("ana")});
    // The first appearance wins and order is kept: zoe, ana, zoe, bob becomes zoe, ana, bob. The
    // parentheses keep the commas in the braces from being taken as separators between macro
    // arguments.
    QCOMPARE(m->reactionUsers.value(QStringLiteral("🔥")),
             (QStringList{QStringLiteral("zoe"), QStringLiteral("ana"), QStringLiteral("bob")}));

    // copyWith() must drop repeated nicks too, so lists that did not come through fromJson()
    // follow the same rule.
    const ChatMessage copy = basic().copyWith(
        {.reactionUsers = QMap<QString, QStringList>{
             {QStringLiteral("👍"), {QStringLiteral("ana"), QStringLiteral("ana")}}}});
    QCOMPARE(copy.reactionUsers.value(QStringLiteral("👍")), QStringList{QStringLiteral("ana")});
}

void TestChatMessage::copyWithKeepsUnsetFields()
{
    const ChatMessage original = full();
    QCOMPARE(original.copyWith({}), original);

    // An explicit nullopt means "not given", just like leaving the field out, so copyWith() cannot
    // clear a field this way. Turning isEdited off leaves editedAt as it was; the two are not tied
    // together.
    const ChatMessage copy = original.copyWith({.messageId = std::nullopt, .isEdited = false});
    QCOMPARE(copy.messageId, original.messageId);
    QCOMPARE(copy.editedAt, original.editedAt);
    QCOMPARE(copy.isEdited, false);
}

void TestChatMessage::copyWithReplacesGivenFields()
{
    const ChatMessage original = full();
    const Timestamp later = Timestamp::fromMillis(1'900'000'000'000);
    const QMap<QString, int> reactions{{QStringLiteral("🎉"), 1}};
    const QMap<QString, QStringList> users{{QStringLiteral("🎉"), {QStringLiteral("eva")}}};
    const QMap<QString, Timestamp> readBy{{QStringLiteral("eva"), later}};
    // Designated initialisers must follow the order in which the struct declares its members, so a
    // new field has to be placed accordingly.
    const ChatMessage copy = original.copyWith({
        .message = QStringLiteral("editado"),
        .isPending = false,
        .delaySeconds = 5,
        .messageId = QStringLiteral("new"),
        .isEdited = true,
        .editedAt = later,
        .reactions = reactions,
        .reactionUsers = users,
        .isPinned = false,
        .pinnedAt = later,
        .pinnedBy = QStringLiteral("eva"),
        .expiresAt = later,
        .readBy = readBy,
    });

    // Built by plain assignment, independently of copyWith(). isEdited has no line here because
    // full() already sets it to true.
    ChatMessage expected = original;
    expected.message = QStringLiteral("editado");
    expected.isPending = false;
    expected.delaySeconds = 5;
    expected.messageId = QStringLiteral("new");
    expected.editedAt = later;
    expected.reactions = reactions;
    expected.reactionUsers = users;
    expected.isPinned = false;
    expected.pinnedAt = later;
    expected.pinnedBy = QStringLiteral("eva");
    expected.expiresAt = later;
    expected.readBy = readBy;
    QCOMPARE(copy, expected);

    // Those never replaced: an empty message keeps its unset optionals through any copy.
    const ChatMessage plain = basic().copyWith({.message = QStringLiteral("x")});
    QVERIFY(!plain.pendingId && !plain.replyToMessageId && !plain.isSystem && !plain.isAction);
    QCOMPARE(plain.nick, QStringLiteral("ana"));
    QCOMPARE(plain.channel, QStringLiteral("#tertulia"));
    QCOMPARE(plain.timestamp, basic().timestamp);
}

void TestChatMessage::generatedIds()
{
    // One clock reading on each side of the call gives bounds for both numbers in the id, the
    // first in milliseconds and the second in microseconds.
    const Timestamp before = Timestamp::now();
    const QString id = generateMessageId();
    const Timestamp after = Timestamp::now();

    static const QRegularExpression shape(QStringLiteral("^msg_(\\d+)_(\\d+)$"));
    const QRegularExpressionMatch match = shape.match(id);
    QVERIFY2(match.hasMatch(), qPrintable(id));
    const qint64 ms = match.captured(1).toLongLong();
    const qint64 us = match.captured(2).toLongLong();
    QVERIFY(before.millis() <= ms && ms <= after.millis());
    QVERIFY(before.micros() <= us && us <= after.micros());
    // The second reading is not earlier than the first.
    QVERIFY(ms <= Timestamp::fromMicros(us).millis());

    // Made faster than the clock ticks, they still differ: a chat keeps one message per id.
    QSet<QString> burst;
    for (int i = 0; i < 1000; ++i)
        burst.insert(generateMessageId());
    QCOMPARE(burst.size(), 1000);
}

void TestChatMessage::localIds_data()
{
    QTest::addColumn<std::optional<QString>>("id");
    QTest::addColumn<bool>("local");
    // A message without an id, or with an empty one, counts as local, just like one with a
    // generated id.
    QTest::newRow("none") << std::optional<QString>() << true;
    QTest::newRow("empty") << std::optional<QString>(QString()) << true;
    QTest::newRow("generated") << std::optional<QString>(generateMessageId()) << true;
    // Only the shape counts: "msg_", digits, "_", digits, with no minimum length or plausible
    // time. The rows below each break one part of it, the last by letter case.
    QTest::newRow("short digits") << std::optional<QString>(QStringLiteral("msg_1_2")) << true;
    QTest::newRow("server id") << std::optional<QString>(QStringLiteral("a1b2c3d4")) << false;
    QTest::newRow("no second part") << std::optional<QString>(QStringLiteral("msg_123")) << false;
    QTest::newRow("empty first part") << std::optional<QString>(QStringLiteral("msg__12")) << false;
    QTest::newRow("empty second part") << std::optional<QString>(QStringLiteral("msg_12_")) << false;
    QTest::newRow("letters") << std::optional<QString>(QStringLiteral("msg_12_3x")) << false;
    QTest::newRow("three parts") << std::optional<QString>(QStringLiteral("msg_1_2_3")) << false;
    QTest::newRow("other prefix") << std::optional<QString>(QStringLiteral("MSG_1_2")) << false;
}

void TestChatMessage::localIds()
{
    QFETCH(std::optional<QString>, id);
    QFETCH(bool, local);
    QCOMPARE(isLocalMessageId(id), local);
}

void TestChatMessage::sortByTimeIsStable()
{
    auto at = [](qint64 us, const char *text) {
        ChatMessage m = basic(QLatin1String(text));
        m.timestamp = Timestamp::fromMicros(us);
        return m;
    };
    // Times are in microseconds, and 1, 2 and 3 all fall in millisecond 0, so sorting by
    // milliseconds would leave c in front of b. a1 and a2 share a time with b between them, and
    // must come out in their original order.
    QList<ChatMessage> list{at(3, "c"), at(1, "a1"), at(2, "b"), at(1, "a2"), at(-1, "z")};
    sortByTime(list);
    QStringList texts;
    for (const ChatMessage &m : list)
        texts.append(m.message);
    QCOMPARE(texts, (QStringList{QStringLiteral("z"), QStringLiteral("a1"), QStringLiteral("a2"),
                                 QStringLiteral("b"), QStringLiteral("c")}));
}

// Creates a QCoreApplication rather than a GUI one, so the tests need no display. The .moc include
// after it supplies the meta-object code for a Q_OBJECT class declared in a source file.
QTEST_GUILESS_MAIN(TestChatMessage)
#include "tst_chat_message.moc"
