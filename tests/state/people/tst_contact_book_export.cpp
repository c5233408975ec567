// The contact book file: its form, a round trip into a fresh home, and bad files that must
// leave the book exactly as it was.
#include "state/app/preference_store.h"
#include "state/people/contact_book_export.h"
#include "state/people/contact_book_notifier.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <memory>

namespace {

// Fills every field with text that is easily spoilt on the way through a file: markup characters,
// an emoji outside the 16-bit range, a line break, and times whose last millisecond matters.
Contact full(const QString &nick)
{
    Contact c;
    c.nick = nick;
    c.realName = QStringLiteral("Nombre <b>&</b>");
    c.host = QStringLiteral("h.parlanet");
    c.lastSeen = QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5, 6));
    c.firstMet = QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 999));
    c.messageCount = 40;
    c.tags = {QStringLiteral("vet"), QStringLiteral("😀 emoji")};
    c.notes = QStringLiteral("línea 1\nlínea 2");
    c.isFavorite = true;
    c.isBlocked = true;
    c.group = QStringLiteral("Trabajo");
    return c;
}

// Truncates first, since one test writes shorter content to the same path again. The file is
// closed on return, so the import sees all the bytes. A failed check here leaves only this helper;
// the calling test runs on, though it is already marked as failed.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

} // namespace

// Each test pairs a notifier on its own new store with ContactBookExport, and judges an import by
// the returned message, by the book in memory and, for bad files, by the stored text as well.
class TestContactBookExport : public QObject
{
    Q_OBJECT

    TempHome m_home;
    int m_n = 0;

    // Always opens a new file, so two calls within one test act as two separate installations.
    std::unique_ptr<PreferenceStore> prefs()
    {
        ++m_n;
        const QString path = m_home.configPath() + QStringLiteral("/e%1.json").arg(m_n);
        auto p = std::make_unique<PreferenceStore>(path);
        p->load();
        return p;
    }

private Q_SLOTS:
    void emptyBookFile()
    {
        const QDateTime at(QDate(2025, 6, 1), QTime(12, 30, 0, 5));
        const QByteArray bytes = ContactBookExport::encode({}, at);
        // Pins the bytes: two blanks of indent, version and time first, empty lists written out,
        // and no line break at the end.
        QCOMPARE(bytes,
                 QByteArray("{\n  \"version\": 1,\n  \"exportedAt\": \"2025-06-01T12:30:00.005\",\n"
                            "  \"groups\": [],\n  \"contacts\": []\n}"));
        // The number is worked out from the same moment because it depends on the local time zone;
        // a fixed number would hold in one zone only.
        QCOMPARE(ContactBookExport::fileName(at),
                 QStringLiteral("parlanet_libreta_%1.json").arg(at.toMSecsSinceEpoch()));
    }

    void exportThenImportInAFreshHomeRestoresTheBook()
    {
        auto source = prefs();
        ContactBookNotifier book(*source);
        book.addGroup(QStringLiteral("Trabajo"));
        book.addGroup(QStringLiteral("Familia"));
        book.addContact(full(QStringLiteral("Ana")));
        // Only a nick, so the round trip also covers fields that are unset, next to a contact that
        // has them all.
        Contact bare;
        bare.nick = QStringLiteral("beto");
        book.addContact(bare);

        const QString folder = m_home.path() + QStringLiteral("/Documentos");
        const auto written = ContactBookExport::exportBook(book.value(), folder);
        QVERIFY2(written.error.isEmpty(), qPrintable(written.error));
        QVERIFY(QFileInfo(written.path).fileName().startsWith(QStringLiteral("parlanet_libreta_")));
        // Only the owner may read or write the file, which carries private notes. Qt reports the
        // owner's rights and those of the current user separately, so both pairs are expected.
        QCOMPARE(QFile::permissions(written.path),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                     QFileDevice::WriteUser);
        QFile f(written.path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QJsonObject top = QJsonDocument::fromJson(f.readAll()).object();
        QCOMPARE(top.value(QStringLiteral("version")).toInt(), 1);
        // The export time must be readable by the parser that ContactJson offers for dates.
        QVERIFY(ContactJson::parseDate(top.value(QStringLiteral("exportedAt")).toString()));

        auto fresh = prefs();
        ContactBookNotifier restored(*fresh);
        const auto r = ContactBookExport::importBook(restored, written.path);
        QVERIFY(r.applied);
        QCOMPARE(r.message, QStringLiteral("Importados 2 contactos"));
        // Lists compare in order, so this also shows that contacts and groups come back in the
        // sequence they had.
        QCOMPARE(restored.value().contacts, book.value().contacts);
        QCOMPARE(restored.value().groups, book.value().groups);

        // The same file again: all counted, nothing added.
        const auto again = ContactBookExport::importBook(restored, written.path);
        QCOMPARE(again.message, QStringLiteral("Importados 2 contactos"));
        QCOMPARE(restored.value().contacts.size(), 2);
    }

    void importMergesWithoutDuplicates()
    {
        auto p = prefs();
        ContactBookNotifier book(*p);
        Contact known;
        known.nick = QStringLiteral("ana");
        book.addContact(known);
        const QString path = m_home.path() + QStringLiteral("/merge.json");
        // "A" stands twice and is added once. "ANA" is the known "ana": it counts towards the 2 in
        // the message, but the record in the book wins, so isFavorite stays false.
        writeFile(path, R"({"groups":["A","A","B"],"contacts":[{"nick":"ANA","isFavorite":true},)"
                        R"({"nick":"dani"}]})");
        QCOMPARE(ContactBookExport::importBook(book, path).message,
                 QStringLiteral("Importados 2 contactos"));
        QCOMPARE(book.value().groups, (QStringList{"A", "B"}));
        QCOMPARE(book.value().contacts.size(), 2);
        QVERIFY(!book.value().contacts.at(0).isFavorite);

        // Both lists may be missing: an empty object is a valid file with 0 contacts.
        writeFile(path, "{}");
        QCOMPARE(ContactBookExport::importBook(book, path).message,
                 QStringLiteral("Importados 0 contactos"));
        // A file without any bytes is neither a success nor an error; the result has no message at
        // all.
        writeFile(path, "");
        QVERIFY(ContactBookExport::importBook(book, path).message.isEmpty());
    }

    void aBadFileChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        const QByteArray good = R"({"nick":"nuevo"})";
        // The byte 0xFF can't occur in UTF-8, so this is refused for its encoding.
        QTest::newRow("not UTF-8")
            << QByteArray("{\"contacts\":[{\"nick\":\"a\xff\"}]}") << "UTF-8";
        // An empty reason is contained in any text, so this row checks the common prefix and not
        // the parser's wording.
        QTest::newRow("not JSON") << QByteArray("{\"contacts\": [") << "";
        QTest::newRow("top level a list") << QByteArray("[]") << "objeto";
        // Contacts are numbered from 1 in the message. The group "G" and the first contact are
        // good and must still not be added: a file is taken whole or not at all.
        QTest::newRow("second contact without nick")
            << QByteArray("{\"groups\":[\"G\"],\"contacts\":[" + good + ",{\"group\":\"G\"}]}")
            << "contacto 2: falta \"nick\"";
        QTest::newRow("nick with a space")
            << QByteArray(R"({"contacts":[{"nick":"a b"}]})") << "nick no válido";
        // In the raw string \r\n is a JSON escape, so the parser turns it into a real line break
        // inside the nick.
        QTest::newRow("nick with CR LF")
            << QByteArray(R"({"contacts":[{"nick":"a\r\nQUIT"}]})") << "nick no válido";
        QTest::newRow("nick a channel")
            << QByteArray("{\"contacts\":[{\"nick\":\"#sala\"}]}") << "nick no válido";
        QTest::newRow("bad date") << QByteArray("{\"contacts\":[" + good +
                                                R"(,{"nick":"x","lastSeen":"31/12/2025"}]})")
                                  << "fecha no válida";
        QTest::newRow("groups not a list") << QByteArray(R"({"groups":"A"})") << "\"groups\"";
        QTest::newRow("group a number") << QByteArray(R"({"groups":["A",1]})") << "grupo";
        QTest::newRow("contact a string") << QByteArray(R"({"contacts":["ana"]})") << "objeto";
        // Adds entries until the size has just passed the limit, then closes the list properly, so
        // the text is well-formed JSON and its size is the reason for refusal.
        QByteArray big = "{\"contacts\":[";
        while (big.size() <= ContactBookExport::kMaxImportBytes)
            big += good + ",";
        big += good + "]}";
        QTest::newRow("over 5 MiB") << big << "5 MiB";
    }
    void aBadFileChangesNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        auto p = prefs();
        ContactBookNotifier book(*p);
        Contact kept;
        kept.nick = QStringLiteral("ana");
        book.addContact(kept);
        book.addGroup(QStringLiteral("Viejo"));
        QVERIFY(p->flush());
        // Taken after the edits are done, so the comparison at the end would reveal any rewrite of
        // the list, even one that leaves the number of contacts alone.
        const QString storedBefore = p->getString(QStringLiteral("contacts_list"));

        const QString path = m_home.path() + QStringLiteral("/bad.json");
        writeFile(path, bytes);
        const auto r = ContactBookExport::importBook(book, path);
        QVERIFY(!r.applied);
        QVERIFY2(r.message.startsWith(QStringLiteral("JSON inválido: ")), qPrintable(r.message));
        QVERIFY2(r.message.contains(reason), qPrintable(r.message));
        // The message must not give away where the file lies.
        QVERIFY(!r.message.contains(path));
        QCOMPARE(book.value().contacts.size(), 1);
        QCOMPARE(book.value().groups, QStringList{"Viejo"});
        QCOMPARE(p->getString(QStringLiteral("contacts_list")), storedBefore);
    }
};

QTEST_GUILESS_MAIN(TestContactBookExport)
#include "tst_contact_book_export.moc"
