// The contact book and the private notes: the stored form, strict reading, the edits and what
// survives a restart or a damaged store; the contacts screen's filtering and texts.
#include "state/app/preference_store.h"
#include "state/avatars/avatar_tile_values.h"
#include "state/people/contact.h"
#include "state/people/contact_book_notifier.h"
#include "state/people/contact_list.h"
#include "support/temp_home.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

// Sets every stored field to something other than its default, with quotes, a non-ASCII letter,
// outer blanks and milliseconds in the values. The filter table and rowTexts lean on the same
// contact, so changing a tag, the notes, the count or firstMet here also changes what those tests
// must expect.
Contact ana()
{
    Contact c;
    c.nick = QStringLiteral("Ana");
    c.realName = QStringLiteral("Ana \"Ñ\" Pérez");
    c.host = QStringLiteral("ana.users.parlanet");
    // Local time without an offset, so the stored text is just 2025-03-08T21:05:09.250; the 250 ms
    // show that the fraction is neither dropped nor rounded.
    c.lastSeen = QDateTime(QDate(2025, 3, 8), QTime(21, 5, 9, 250));
    c.firstMet = QDateTime(QDate(2025, 3, 7), QTime(10, 0, 0, 0));
    c.messageCount = 12;
    c.tags = {QStringLiteral("vet"), QStringLiteral("radio")};
    c.notes = QStringLiteral("  le gusta el jazz  ");
    c.isFavorite = true;
    c.isBlocked = true;
    c.group = QStringLiteral("Amigos");
    return c;
}

// Leaves everything but the nick and the favourite flag at its default: no text, no dates, no
// group, a count of 0 and an empty tag list.
Contact plain(const QString &nick, bool favorite = false)
{
    Contact c;
    c.nick = nick;
    c.isFavorite = favorite;
    return c;
}

} // namespace

// Runs the notifiers against real preference files in one temporary home. A test takes a fresh
// store from prefs(), puts raw text into it where it needs bad data, and only then builds the
// notifier, because the notifier reads the store as it is constructed.
class TestContactBook : public QObject
{
    Q_OBJECT

    TempHome m_home;
    // Raised for each fresh store, giving p1.json, p2.json and so on, so no test sees the data of
    // another.
    int m_n = 0;
    QString m_path;

    // With fresh set, m_path moves on to a new file; with false, a second store object opens the
    // last path again, which stands for a restart. Only the newest file can be reopened this way.
    std::unique_ptr<PreferenceStore> prefs(bool fresh = true)
    {
        if (fresh)
            m_path = m_home.configPath() + QStringLiteral("/p%1.json").arg(++m_n);
        auto p = std::make_unique<PreferenceStore>(m_path);
        p->load();
        return p;
    }

private Q_SLOTS:
    void storedFormKeepsKeyOrderAndEveryField()
    {
        const QByteArray json = ana().toJson();
        // The expected text runs to the closing brace, so this prefix check covers the whole
        // object, with its key order and no blanks between keys.
        QVERIFY(json.startsWith(
            "{\"nick\":\"Ana\",\"realName\":\"Ana \\\"Ñ\\\" Pérez\","
            "\"host\":\"ana.users.parlanet\",\"lastSeen\":\"2025-03-08T21:05:09.250\","
            "\"firstMet\":\"2025-03-07T10:00:00.000\",\"messageCount\":12,"
            "\"tags\":[\"vet\",\"radio\"],\"notes\":\"  le gusta el jazz  \","
            "\"isFavorite\":true,\"isBlocked\":true,\"group\":\"Amigos\"}"));
        // Unset fields are written as null, 0, false or [] and are not left out, so each contact
        // carries the same eleven keys.
        QCOMPARE(plain(QStringLiteral("x")).toJson(),
                 QByteArray("{\"nick\":\"x\",\"realName\":null,\"host\":null,\"lastSeen\":null,"
                            "\"firstMet\":null,\"messageCount\":0,\"tags\":[],\"notes\":null,"
                            "\"isFavorite\":false,\"isBlocked\":false,\"group\":null}"));
        // QJsonObject keeps its keys sorted, so the way back depends on key names and not on the
        // order checked above.
        const auto back = Contact::fromJson(QJsonDocument::fromJson(json).object());
        QVERIFY(back);
        QCOMPARE(*back, ana());
    }

    void readingIsStrict_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("valid");
        // nick is the one key a contact can't do without; anything else missing falls back to its
        // default.
        QTest::newRow("only nick") << QByteArray(R"({"nick":"bea"})") << true;
        // An explicit null counts as missing, even for the list and the number, and an unknown key
        // is passed over whatever its type.
        QTest::newRow("nulls and unknown keys")
            << QByteArray(R"({"nick":"bea","tags":null,"messageCount":null,"x":[1]})") << true;
        QTest::newRow("no nick") << QByteArray(R"({"group":"a"})") << false;
        QTest::newRow("nick a number") << QByteArray(R"({"nick":5})") << false;
        QTest::newRow("bad date") << QByteArray(R"({"nick":"b","firstMet":"ayer"})") << false;
        // A real calendar date is still refused when the time part is missing.
        QTest::newRow("date without time")
            << QByteArray(R"({"nick":"b","firstMet":"2025-03-07"})") << false;
        QTest::newRow("count as text") << QByteArray(R"({"nick":"b","messageCount":"3"})") << false;
        QTest::newRow("count fractional")
            << QByteArray(R"({"nick":"b","messageCount":1.5})") << false;
        // One wrong entry refuses the whole contact; the good tag "a" isn't kept on its own.
        QTest::newRow("tag not text") << QByteArray(R"({"nick":"b","tags":["a",2]})") << false;
        QTest::newRow("flag as text") << QByteArray(R"({"nick":"b","isFavorite":"true"})") << false;
        QTest::newRow("group as list") << QByteArray(R"({"nick":"b","group":["a"]})") << false;
    }
    void readingIsStrict()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, valid);
        QString why;
        // why starts empty, so the two checks below tie it to the result: a refusal must give a
        // reason and a success must leave none.
        const auto c = Contact::fromJson(QJsonDocument::fromJson(json).object(), &why);
        QCOMPARE(c.has_value(), valid);
        QCOMPARE(why.isEmpty(), valid);
    }

    void editsSurviveARestart()
    {
        auto p = prefs();
        {
            ContactBookNotifier book(*p);
            QSignalSpy spy(&book, &StateNotifier::changed);
            book.addContact(ana());
            // Nicks match without regard to case, and the first record wins: after the restart the
            // entry still equals ana() apart from its group, so this bare contact overwrote
            // nothing.
            book.addContact(plain(QStringLiteral("ANA"))); // same person
            book.addContact(plain(QStringLiteral("beto")));
            QCOMPARE(book.value().contacts.size(), 2);
            book.addGroup(QStringLiteral("Amigos"));
            book.addGroup(QStringLiteral("amigos")); // groups compare exactly
            book.addGroup(QStringLiteral("Amigos"));
            QCOMPARE(book.value().groups, (QStringList{"Amigos", "amigos"}));
            // The nick is found in any case, but the group name is taken as written and must stay
            // "amigos", not "Amigos".
            book.setGroup(QStringLiteral("BETO"), QStringLiteral("amigos"));
            book.toggleFavorite(QStringLiteral("beto"));
            book.addTag(QStringLiteral("beto"), QStringLiteral("vet"));
            // Tags compare exactly when added, so "vet" and "Vet" both stay, although the search
            // in visibleContacts ignores case.
            book.addTag(QStringLiteral("beto"), QStringLiteral("Vet"));
            // nullopt takes the contact out of its group; the group itself stays in the list.
            book.setGroup(QStringLiteral("ana"), std::nullopt);
            // An unknown nick must not create a contact, which the size of 2 after the restart
            // confirms.
            book.toggleFavorite(QStringLiteral("nadie"));
            // Nine calls above change something: two contacts, two groups, two setGroup calls, one
            // toggle and two tags. The bound of 8 leaves the exact number of signals open.
            QVERIFY(spy.count() >= 8);
        }
        // Must come before prefs(false): the new store reads the file before the assignment
        // destroys the old one. The inner block has already ended the first notifier, which refers
        // to the old store.
        QVERIFY(p->flush());
        p = prefs(false);
        ContactBookNotifier book(*p);
        QCOMPARE(book.value().groups, (QStringList{"Amigos", "amigos"}));
        QCOMPARE(book.value().contacts.size(), 2);
        QCOMPARE(book.value().contacts.at(0), ana().withGroup(std::nullopt));
        const Contact beto = book.value().contacts.at(1);
        QCOMPARE(beto.group, QStringLiteral("amigos"));
        QVERIFY(beto.isFavorite);
        QCOMPARE(beto.tags, (QStringList{"vet", "Vet"}));

        // Removing the contact leaves both groups in place, as they are kept apart from the
        // contacts.
        book.removeContact(QStringLiteral("aNA"));
        QCOMPARE(book.value().contacts.size(), 1);
        QCOMPARE(book.value().groups.size(), 2);
    }

    void aTagAlreadyThereWritesNothing()
    {
        auto p = prefs();
        ContactBookNotifier book(*p);
        book.addContact(ana());
        QVERIFY(p->flush());
        // Watches the store and not the notifier, so a count of 0 means nothing was handed over
        // for saving. It is set up after addContact so that write isn't counted.
        QSignalSpy writes(p.get(), &PreferenceStore::changed);
        book.addTag(QStringLiteral("ana"), QStringLiteral("vet"));
        QCOMPARE(writes.count(), 0);
        // The counterpart to the check above: a new tag does reach the store, with exactly one
        // change.
        book.addTag(QStringLiteral("ana"), QStringLiteral("jazz"));
        QCOMPARE(writes.count(), 1);
    }

    void aDamagedContactLosesOnlyItself()
    {
        auto p = prefs();
        // Six entries: a good one, a bad date, a bare number, no nick, a blank nick and another
        // good one. Only "ana" and "carla" remain, in their stored order.
        p->setString(QStringLiteral("contacts_list"),
                     QStringLiteral(R"([{"nick":"ana"},{"nick":"b","firstMet":"no es fecha"},)"
                                    R"(7,{"group":"x"},{"nick":"  "},{"nick":"carla"}])"));
        ContactBookNotifier book(*p);
        QCOMPARE(book.value().contacts.size(), 2);
        QCOMPARE(book.value().contacts.at(1).nick, QStringLiteral("carla"));
        QVERIFY(!book.value().isLoading);
    }

    void anUnreadableListIsKeptAside()
    {
        auto p = prefs();
        // The first entry is complete but the array never closes, so the text isn't JSON at all
        // and "ana" isn't rescued, unlike in a list where single entries are bad.
        const QString broken = QStringLiteral(R"([{"nick":"ana"},)");
        p->setString(QStringLiteral("contacts_list"), broken);
        p->setString(QStringLiteral("user_private_notes_v1"), QStringLiteral("{roto"));
        ContactBookNotifier book(*p);
        PrivateNotesNotifier notes(*p);
        QVERIFY(book.value().contacts.isEmpty());
        // Edits after the failed load save a new list and new notes, so the old text must have
        // been copied to the "_damaged" keys by then.
        book.addContact(plain(QStringLiteral("nuevo")));
        notes.setNote(QStringLiteral("nuevo"), QStringLiteral("hola"));
        QCOMPARE(p->getString(QStringLiteral("contacts_list_damaged")), broken);
        QCOMPARE(p->getString(QStringLiteral("user_private_notes_v1_damaged")),
                 QStringLiteral("{roto"));
        // A second damaged load does not replace what was first kept.
        p->setString(QStringLiteral("contacts_list"), QStringLiteral("otra cosa"));
        book.load();
        QCOMPARE(p->getString(QStringLiteral("contacts_list_damaged")), broken);
    }

    void notesKeepBlanksAndLowerCaseKeys()
    {
        auto p = prefs();
        // Reading is looser here than for contacts: keys are lower-cased on load, and the number 3
        // becomes the text "3" where a contact would be refused.
        p->setString(QStringLiteral("user_private_notes_v1"),
                     QStringLiteral(R"({"Ana":"vive en Sevilla","BETO":3})"));
        PrivateNotesNotifier notes(*p);
        QCOMPARE(notes.note(QStringLiteral("ana")), QStringLiteral("vive en Sevilla"));
        QCOMPARE(notes.note(QStringLiteral("beto")), QStringLiteral("3"));
        notes.setNote(QStringLiteral("Carla"), QStringLiteral("  con espacios  "));
        // A note of nothing but blanks removes the entry, while the blanks around real text, as in
        // Carla's note, are kept.
        notes.setNote(QStringLiteral("ANA"), QStringLiteral("   "));
        QVERIFY(!notes.value().contains(QStringLiteral("ana")));
        QVERIFY(p->flush());
        auto again = prefs(false);
        PrivateNotesNotifier reloaded(*again);
        QCOMPARE(reloaded.note(QStringLiteral("carla")), QStringLiteral("  con espacios  "));
        // Two notes were loaded, "carla" was added and "ana" removed, which leaves "beto" and
        // "carla".
        QCOMPARE(reloaded.value().size(), 2);
    }

    void visibleListFiltersAndSorts_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("group"); // "" for all
        QTest::addColumn<bool>("onlyFavorites");
        QTest::addColumn<QStringList>("nicks");
        // Favourites come first, then each part is sorted by nick without regard to case; by
        // character code "Carla" would come before "beto". Ana is blocked and is still listed.
        QTest::newRow("all, favourites first")
            << ""
            << "" << false << QStringList{"Ana", "zoe", "beto", "Carla"};
        QTest::newRow("favourites") << ""
                                    << "" << true << QStringList{"Ana", "zoe"};
        QTest::newRow("group exact") << ""
                                     << "Amigos" << false << QStringList{"Ana", "beto"};
        QTest::newRow("group other case") << ""
                                          << "amigos" << false << QStringList{};
        QTest::newRow("tag any case") << "RADIO"
                                      << "" << false << QStringList{"Ana"};
        QTest::newRow("note copy") << "jazz"
                                   << "" << false << QStringList{"Ana"};
        // Ana's host contains "ar" in "parlanet", yet she isn't found, so the host is not
        // searched.
        QTest::newRow("nick part") << "ar"
                                   << "" << false << QStringList{"Carla"};
        // Ana has the tag "vet", but the blank counts as part of the query and no searched text
        // contains " vet".
        QTest::newRow("leading blank not trimmed") << " vet"
                                                   << "" << false << QStringList{};
        QTest::newRow("blank inside note") << "el jazz"
                                           << "" << false << QStringList{"Ana"};
    }
    void visibleListFiltersAndSorts()
    {
        QFETCH(QString, query);
        QFETCH(QString, group);
        QFETCH(bool, onlyFavorites);
        QFETCH(QStringList, nicks);
        Contact beto = plain(QStringLiteral("beto")).withGroup(QStringLiteral("Amigos"));
        const QList<Contact> book{plain(QStringLiteral("Carla")),
                                  plain(QStringLiteral("zoe"), true), beto, ana()};
        QStringList got;
        // The empty text in the table becomes nullopt, which means no group filter rather than a
        // group with an empty name.
        for (const Contact &c : visibleContacts(
                 book, query, group.isEmpty() ? std::nullopt : std::optional<QString>(group),
                 onlyFavorites))
            got.append(c.nick);
        QCOMPARE(got, nicks);
    }

    void rowTexts()
    {
        QCOMPARE(AvatarTileValues::firstLetter(QString()), QStringLiteral("?"));
        QCOMPARE(AvatarTileValues::firstLetter(QStringLiteral("ñandú")), QStringLiteral("Ñ"));
        // The date is firstMet, day first; lastSeen is one day later, so mixing up the two would
        // show as 08/03/2025.
        QCOMPARE(contactCountLine(ana()), QStringLiteral("12 mensajes · desde 07/03/2025"));
        Contact counted = plain(QStringLiteral("x"));
        counted.messageCount = 3;
        QCOMPARE(contactCountLine(counted), QStringLiteral("3 mensajes · desde —"));
        // With neither messages nor a first meeting the line is empty, not "0 mensajes"; a count
        // alone, as above, gets a dash for the date.
        QVERIFY(contactCountLine(plain(QStringLiteral("x"))).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestContactBook)
#include "tst_contact_book.moc"
