// The preference file: typed values across a restart, damaged files kept aside, values of
// unknown types kept, and writes that only ever replace the file whole.
#include "state/app/atomic_file.h"
#include "state/app/preference_store.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <memory>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Tests the preference store and the atomic file writer by comparing what they report with the
// bytes on disk. Each test that touches files makes a TempHome first, so that the default path
// points into a throwaway folder before any store is built. The helpers read and write the file
// behind the store's back: a test plants a content, loads, sets values, flushes and reads the
// result. A store leaving an inner block writes what is pending, and a new one after it stands for
// the next start of the program. The last tests go below the store and check single writes, links,
// permissions and a writer killed halfway.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the folder first, since QFile does not. The file is closed when f goes out of scope, so
// the data can be read back as soon as this returns.
void writeAll(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// A missing, damaged or non-object file gives an empty object, so a test can poll with this before
// the file exists.
QJsonObject fileObject(const QString &path)
{
    return QJsonDocument::fromJson(readAll(path)).object();
}

// True for empty data too, so a companion file of zero length passes.
bool nothingButZeros(const QByteArray &data)
{
    return std::all_of(data.cbegin(), data.cend(), [](char c) { return c == '\0'; });
}

} // namespace

class TestPreferenceStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultPathIsInTheConfigFolder()
    {
        TempHome home;
        // The slash keeps a sibling folder whose name merely starts the same way from passing.
        QVERIFY(PreferenceStore::defaultPath().startsWith(home.configPath() + u'/'));
        QVERIFY(PreferenceStore::defaultPath().endsWith(QLatin1String("/preferences.json")));
    }

    // The kind picks the setter and the getter; the value travels as a QVariant so that one table
    // serves all types.
    void valuesSurviveARestart_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("bool") << "bool" << QVariant(false);
        QTest::newRow("int") << "int" << QVariant(-42);
        QTest::newRow("int max") << "int" << QVariant(std::numeric_limits<int>::max());
        // One eighth is exact in binary, so writing it as text and reading it back cannot round
        // it.
        QTest::newRow("double") << "double" << QVariant(0.125);
        QTest::newRow("text") << "text" << QVariant(QStringLiteral("ñandú 😀 \"x\"\n"));
        // An empty text is a value of its own: if it were dropped, the getter would give back the
        // default "x".
        QTest::newRow("empty text") << "text" << QVariant(QString());
        QTest::newRow("list") << "list"
                              << QVariant(QStringList{QStringLiteral("#a"), QStringLiteral("#b")});
        QTest::newRow("empty list") << "list" << QVariant(QStringList());
    }
    void valuesSurviveARestart()
    {
        QFETCH(QString, kind);
        QFETCH(QVariant, value);
        TempHome home;
        const QString key = QStringLiteral("clave");
        {
            PreferenceStore store;
            QVERIFY(!store.load()); // no file yet
            // Created after load(), so it counts only the signal of the one set below.
            QSignalSpy changed(&store, &PreferenceStore::changed);
            if (kind == u"bool")
                store.setBool(key, value.toBool());
            else if (kind == u"int")
                store.setInt(key, value.toInt());
            else if (kind == u"double")
                store.setDouble(key, value.toDouble());
            else if (kind == u"text")
                store.setString(key, value.toString());
            else
                store.setStringList(key, value.toStringList());
            QCOMPARE(changed.count(), 1);
            QCOMPARE(changed.at(0).at(0).toString(), key);
            // The destructor writes what is pending.
        }
        PreferenceStore store;
        QVERIFY(store.load());
        QVERIFY(store.contains(key));
        // The default differs from the stored value: with false stored and true as the default, a
        // lost value cannot look like a right one.
        if (kind == u"bool")
            QCOMPARE(store.getBool(key, true), value.toBool());
        else if (kind == u"int")
            QCOMPARE(store.getInt(key), value.toInt());
        else if (kind == u"double")
            QCOMPARE(store.getDouble(key), value.toDouble());
        else if (kind == u"text")
            QCOMPARE(store.getString(key, QStringLiteral("x")), value.toString());
        else
            QCOMPARE(store.getStringList(key, {QStringLiteral("x")}), value.toStringList());
    }

    void mistypedOrMissingValuesGiveTheDefault_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("missing") << QByteArray("{}");
        // The text "7" must not be turned into the number 7: getInt has to give its default, 5.
        QTest::newRow("text for everything") << QByteArray("{\"k\":\"7\"}");
        QTest::newRow("object") << QByteArray("{\"k\":{\"a\":1}}");
        QTest::newRow("null") << QByteArray("{\"k\":null}");
    }
    void mistypedOrMissingValuesGiveTheDefault()
    {
        QFETCH(QByteArray, json);
        TempHome home;
        writeAll(PreferenceStore::defaultPath(), json);
        PreferenceStore store;
        // A value of the wrong type is no damage to the file, so loading still succeeds; the
        // mismatch shows only in the getters.
        QVERIFY(store.load());
        const QString k = QStringLiteral("k");
        QCOMPARE(store.getBool(k, true), true);
        QCOMPARE(store.getInt(k, 5), 5);
        QCOMPARE(store.getDouble(k, 1.5), 1.5);
        QCOMPARE(store.getStringList(k, {QStringLiteral("d")}), QStringList{QStringLiteral("d")});
        // In the "7" row the value really is a text, so the text getter returns it and the default
        // is not expected.
        if (!json.contains("\"7\""))
            QCOMPARE(store.getString(k, QStringLiteral("d")), QStringLiteral("d"));
    }

    void numbersAreCheckedForTheirType()
    {
        TempHome home;
        writeAll(PreferenceStore::defaultPath(),
                 "{\"half\":2.5,\"big\":1e12,\"list\":[\"a\",3,\"b\"]}");
        PreferenceStore store;
        QVERIFY(store.load());
        // 2.5 has a fraction and is refused as an int, not rounded; the same value reads well as a
        // double.
        QCOMPARE(store.getInt(QStringLiteral("half"), -1), -1);
        QCOMPARE(store.getDouble(QStringLiteral("half")), 2.5);
        // 1e12 is a whole number but larger than 2147483647, the largest int, so the default comes
        // back instead of a cut value.
        QCOMPARE(store.getInt(QStringLiteral("big"), -1), -1);
        // A stray element does not cost the rest of the list.
        QCOMPARE(store.getStringList(QStringLiteral("list")),
                 (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    }

    void damagedFileIsReadAsEmptyAndKeptAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("garbage") << QByteArray("no es json");
        QTest::newRow("truncated") << QByteArray("{\"a\":true,\"nick\":\"An");
        // Valid JSON, but the top level has to be an object to hold keys.
        QTest::newRow("array") << QByteArray("[1,2,3]");
        // A file of zero bytes is not taken for an empty set of preferences; load() reports it as
        // it does garbage.
        QTest::newRow("empty") << QByteArray();
        // The length is given because the data starts with a zero byte, at which a plain C string
        // would end.
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe{", 4);
    }
    void damagedFileIsReadAsEmptyAndKeptAside()
    {
        QFETCH(QByteArray, content);
        TempHome home;
        const QString path = PreferenceStore::defaultPath();
        writeAll(path, content);
        {
            PreferenceStore store;
            QVERIFY(!store.load());
            QVERIFY(store.keys().isEmpty());
            // With nothing changed there is nothing to write, and that counts as success.
            QVERIFY(store.flush());
        }
        // Reading it, and closing without a change, leaves the file as it was.
        QCOMPARE(readAll(path), content);
        QVERIFY(!QFile::exists(path + QStringLiteral(".damaged")));
        {
            PreferenceStore store;
            store.load();
            // The first real change is what forces a write, and so the moment when the damaged
            // content has to be put aside.
            store.setString(QStringLiteral("nick"), QStringLiteral("Ana"));
            QVERIFY(store.flush());
        }
        QCOMPARE(readAll(path + QStringLiteral(".damaged")), content);
        QCOMPARE(fileObject(path), QJsonObject({{QStringLiteral("nick"), QStringLiteral("Ana")}}));
    }

    // With ".damaged" already taken, the next copy gets the suffix "-2"; both contents survive.
    void anEarlierDamagedCopyIsNotOverwritten()
    {
        TempHome home;
        const QString path = PreferenceStore::defaultPath();
        writeAll(path + QStringLiteral(".damaged"), "primera");
        writeAll(path, "segunda");
        PreferenceStore store;
        store.load();
        store.setBool(QStringLiteral("a"), true);
        QVERIFY(store.flush());
        QCOMPARE(readAll(path + QStringLiteral(".damaged")), QByteArray("primera"));
        QCOMPARE(readAll(path + QStringLiteral(".damaged-2")), QByteArray("segunda"));
    }

    void valuesOfOtherTypesAreWrittenBack()
    {
        TempHome home;
        const QString path = PreferenceStore::defaultPath();
        writeAll(path, "{\"futuro\":{\"x\":[1,{\"y\":null}]},\"n\":3}");
        PreferenceStore store;
        QVERIFY(store.load());
        // Changes a different key, because without a change the flush would not write the file and
        // the test would prove nothing.
        store.setInt(QStringLiteral("n"), 4);
        QVERIFY(store.flush());
        const QJsonObject o = fileObject(path);
        QCOMPARE(o.value(QStringLiteral("n")).toInt(), 4);
        // Compared as compact text, so the nested array, object and null all have to come back
        // unchanged.
        QCOMPARE(QJsonDocument(o.value(QStringLiteral("futuro")).toObject())
                     .toJson(QJsonDocument::Compact),
                 QByteArray("{\"x\":[1,{\"y\":null}]}"));
    }

    void unchangedValuesAreNotWritten()
    {
        TempHome home;
        PreferenceStore store;
        store.load();
        store.setString(QStringLiteral("a"), QStringLiteral("1"));
        QVERIFY(store.flush());
        // With the file gone, any write would show by bringing it back.
        QFile::remove(store.filePath());
        QSignalSpy changed(&store, &PreferenceStore::changed);
        store.setString(QStringLiteral("a"), QStringLiteral("1"));
        // Removing a key that is not there is no change: no signal and no write.
        store.remove(QStringLiteral("no existe"));
        QVERIFY(store.flush());
        QCOMPARE(changed.count(), 0);
        QVERIFY(!QFile::exists(store.filePath()));
        // Removing the last key is a change, and the file is written as an empty object rather
        // than left out.
        store.remove(QStringLiteral("a"));
        QCOMPARE(changed.count(), 1);
        QVERIFY(store.flush());
        QCOMPARE(fileObject(store.filePath()), QJsonObject());
    }

    void debouncedWriteHappensInTheBackground()
    {
        TempHome home;
        PreferenceStore store;
        store.load();
        // With no delay the write is due as soon as the event loop runs. The loop below sets all
        // 50 values before that, and the file must end with the last one, 49.
        store.setWriteDelayMs(0);
        for (int i = 0; i < 50; ++i)
            store.setInt(QStringLiteral("n"), i);
        // No flush: the timer and the background thread write it.
        QTRY_COMPARE(fileObject(store.filePath()).value(QStringLiteral("n")).toInt(-1), 49);
    }

    // Loading merges: a key set beforehand keeps its new value, and the file supplies only the
    // keys that were not set.
    void valuesSetBeforeLoadWin()
    {
        TempHome home;
        writeAll(PreferenceStore::defaultPath(), "{\"a\":\"viejo\",\"b\":\"archivo\"}");
        PreferenceStore store;
        store.setString(QStringLiteral("a"), QStringLiteral("nuevo"));
        QVERIFY(store.load());
        QCOMPARE(store.getString(QStringLiteral("a")), QStringLiteral("nuevo"));
        QCOMPARE(store.getString(QStringLiteral("b")), QStringLiteral("archivo"));
    }

    // An interrupted save leaves at most a stray temporary file beside the real one: it is
    // never read, and the next save still replaces the real file whole.
    void aLeftoverTemporaryFileNeverReplacesTheGoodOne()
    {
        TempHome home;
        const QString path = PreferenceStore::defaultPath();
        {
            PreferenceStore store;
            store.load();
            store.setString(QStringLiteral("nick"), QStringLiteral("Ana"));
            QVERIFY(store.flush());
        }
        const QString leftover = path + QStringLiteral(".Xa1b2C");
        // Cut off in the middle of another nick, so reading this file by mistake would show as a
        // failed load or a wrong name.
        const QByteArray halfWritten("{\"nick\":\"Mal");
        writeAll(leftover, halfWritten);
        {
            PreferenceStore store;
            QVERIFY(store.load());
            QCOMPARE(store.getString(QStringLiteral("nick")), QStringLiteral("Ana"));
            store.setBool(QStringLiteral("b"), true);
            QVERIFY(store.flush());
        }
        const QJsonObject o = fileObject(path);
        QCOMPARE(o.value(QStringLiteral("nick")).toString(), QStringLiteral("Ana"));
        QCOMPARE(o.value(QStringLiteral("b")).toBool(), true);
        // The stray file is neither read, reused nor removed by the store.
        QCOMPARE(readAll(leftover), halfWritten);
    }

    void stringLiteralIsWhatTheJsonWriterWrites_data()
    {
        QTest::addColumn<QByteArray>("utf8");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("plain") << QByteArray("hola, qué tal");
        QTest::newRow("quotes and backslashes") << QByteArray("dijo \"sí\" \\ no \\\\ \"\"");
        QByteArray controls;
        // The codes 1 to 31, each followed by an x, so an escape that is too long or too short
        // shifts the letter after it.
        for (char c = 1; c < 0x20; ++c)
            controls.append(c).append('x');
        QTest::newRow("control characters and delete") << controls + "\x7f";
        QTest::newRow("accents, emoji, separators")
            << QStringLiteral("ñandú 😀👍 \u2028\u2029 \uFEFF").toUtf8();
        // JSON kept inside a JSON text: its quotes and backslashes are escaped a second time.
        QTest::newRow("JSON text with escapes")
            << QByteArray("[{\"nick\":\"ana\",\"message\":\"a\\\"b\\\\c\\u0001\\n\"},{\"x\":null}]");
        // The bytes 0xff and 0xfe never occur in UTF-8, and 0xc3 at the end opens a character that
        // does not follow. The literal must hold the same replacements that QString::fromUtf8
        // makes.
        QTest::newRow("not UTF-8") << QByteArray("a\xff\xfe b \xc3");
        // The first three bytes of a four-byte emoji, as left by a text cut at a byte limit.
        QTest::newRow("a cut multi-byte character") << QByteArray("fin \xf0\x9f\x98");
    }
    void stringLiteralIsWhatTheJsonWriterWrites()
    {
        QFETCH(QByteArray, utf8);
        // Qt writes only arrays and objects as documents, so the text is wrapped in an array and
        // the brackets are cut off again: ["hola"] has 8 bytes, and the 6 from position 1 are
        // "hola" with its quotes.
        const QByteArray array =
            QJsonDocument(QJsonArray{QString::fromUtf8(utf8)}).toJson(QJsonDocument::Compact);
        QCOMPARE(PreferenceStore::stringLiteral(utf8), array.mid(1, array.size() - 2));
    }

    // Byte for byte what the JSON writer makes of the values, however they were set and
    // whichever members were kept encoded from the write before.
    void theFileIsWhatTheJsonWriterWrites()
    {
        TempHome home;
        const QString path = PreferenceStore::defaultPath();
        writeAll(path, "{\"futuro\":{\"x\":[1,null]},\"z\":\"del archivo\",\"ñ\":2}");
        PreferenceStore store;
        QVERIFY(store.load());
        // A model kept beside the store: each change below is made to both, and the file must
        // equal what Qt writes for the model.
        QJsonObject expected = fileObject(path);
        QSignalSpy changed(&store, &PreferenceStore::changed);
        // Every other text set is read back at once (decoded from its literal); the others are
        // written without ever being decoded.
        int texts = 0;
        const auto setText = [&](const QString &key, const QByteArray &utf8) {
            store.setEncodedString(key, PreferenceStore::stringLiteral(utf8));
            expected.insert(key, QString::fromUtf8(utf8));
            // The counter goes up after the test, so the first and third texts are not read back,
            // while the second and fourth are.
            if (texts++ % 2 == 1)
                QCOMPARE(store.getString(key), QString::fromUtf8(utf8));
        };
        // Flushes first, since the comparison is with the file. QJsonObject writes its keys in
        // sorted order, capitals before small letters, so "Lista" has to come before "futuro" in
        // the store's output too.
        const auto fileMatches = [&] {
            return store.flush() &&
                   readAll(path) == QJsonDocument(expected).toJson(QJsonDocument::Compact);
        };
        setText(QStringLiteral("historial"), "[{\"nick\":\"ana\",\"message\":\"\\\"hola\\\" \\\\ 😀\"}]");
        store.setInt(QStringLiteral("n"), 3);
        expected.insert(QStringLiteral("n"), 3);
        store.setStringList(QStringLiteral("Lista"), {QStringLiteral("#a"), QStringLiteral("ñ")});
        expected.insert(QStringLiteral("Lista"), QJsonArray{QStringLiteral("#a"), QStringLiteral("ñ")});
        QVERIFY(fileMatches());
        QCOMPARE(changed.count(), 3);

        // The same text again changes nothing; another one is written in its place.
        setText(QStringLiteral("historial"), "[{\"nick\":\"ana\",\"message\":\"\\\"hola\\\" \\\\ 😀\"}]");
        // Still the three from before: the literal is the same, so no signal is sent.
        QCOMPARE(changed.count(), 3);
        setText(QStringLiteral("historial"), "[{\"nick\":\"bea\",\"message\":\"línea\\nnueva\"}]");
        store.setBool(QStringLiteral("b"), true);
        expected.insert(QStringLiteral("b"), true);
        QVERIFY(fileMatches());

        // A plain set replaces the literal; a removed key leaves the file.
        store.setString(QStringLiteral("historial"), QStringLiteral("sin literal \"x\""));
        expected.insert(QStringLiteral("historial"), QStringLiteral("sin literal \"x\""));
        store.remove(QStringLiteral("n"));
        expected.remove(QStringLiteral("n"));
        QVERIFY(fileMatches());
        // The file already held this text under the key; setting it as a literal must be
        // recognised as equal to the loaded value.
        setText(QStringLiteral("z"), "del archivo");
        // Three from the first part, then the new history, the bool, the plain text and the
        // removal make seven; the unchanged text adds none.
        QCOMPARE(changed.count(), 7);
        QVERIFY(fileMatches());

        // And through the background write, after a restart.
        PreferenceStore again;
        QVERIFY(again.load());
        again.setWriteDelayMs(0);
        // Only this member changes after the restart; the others must come out of the loaded file
        // byte for byte the same.
        again.setEncodedString(QStringLiteral("historial"), PreferenceStore::stringLiteral("[]"));
        expected.insert(QStringLiteral("historial"), QStringLiteral("[]"));
        QTRY_COMPARE_WITH_TIMEOUT(readAll(path), QJsonDocument(expected).toJson(QJsonDocument::Compact), 20000);
        QCOMPARE(again.getString(QStringLiteral("historial")), QStringLiteral("[]"));
    }

    // Every write leaves the whole new text and nothing of the old one beside it (a removed
    // message must not survive in a companion file); the file keeps its permissions, a link
    // stays a link, and a half-written companion left by a crash never becomes the file.
    void writesReplaceTheFileWhole_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::newRow("new file") << "none";
        QTest::newRow("existing file") << "file";
        QTest::newRow("owner-only file") << "private";
        QTest::newRow("link to the file") << "link";
        QTest::newRow("companion left half-written") << "leftover";
    }

    void writesReplaceTheFileWhole()
    {
        QFETCH(QString, setup);
        TempHome home;
        const QString dir = home.path() + QStringLiteral("/datos");
        const QString path = dir + QStringLiteral("/archivo.json");
        // The companion lies in the same folder, named after the file with a dot in front and
        // ".spare" behind.
        const QString companion = dir + QStringLiteral("/.archivo.json.spare");
        const QString real = dir + QStringLiteral("/real.json");
        QVERIFY(QDir().mkpath(dir));
        // In the link case the old text goes into the target, and the path itself becomes the link
        // below.
        if (setup != QLatin1String("none"))
            writeAll(setup == QLatin1String("link") ? real : path, "[\"antiguo\"]");
        if (setup == QLatin1String("private"))
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        if (setup == QLatin1String("link"))
            QVERIFY(QFile::link(real, path));
        if (setup == QLatin1String("leftover"))
            writeAll(companion, "[\"a medio");
        // For a link these are the permissions of its target. In the "none" case there is no file
        // yet, so the value is not used.
        const QFileDevice::Permissions before = QFileInfo(path).permissions();

        // Each text is shorter than the one before, 19, 5 and 2 bytes, so a write that left the
        // old tail in place would be seen.
        for (const QByteArray &text :
             {QByteArray("[\"mensaje privado\"]"), QByteArray("[1,2]"), QByteArray("[]")}) {
            QCOMPARE(AtomicFile::write(path, text), QString());
            QCOMPARE(readAll(path), text);
            // The companion may be missing or hold only zeros; any other byte could be a remnant
            // of an older text.
            QVERIFY(!QFileInfo::exists(companion) || nothingButZeros(readAll(companion)));
            if (setup != QLatin1String("none"))
                QCOMPARE(QFileInfo(path).permissions(), before);
            // Replacing the path itself would turn the link into a plain file; the write has to go
            // through to the target.
            QCOMPARE(QFileInfo(path).isSymLink(), setup == QLatin1String("link"));
        }
        if (setup == QLatin1String("link"))
            QCOMPARE(readAll(real), QByteArray("[]"));

        // Removing takes the companion along with the file.
        QVERIFY(AtomicFile::remove(path));
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(!QFileInfo::exists(companion));
        // Removing a file that is already gone counts as success.
        QVERIFY(AtomicFile::remove(path));
    }

    // A writer killed at any moment (mid-write, mid-flush, between the swap and the zeros)
    // leaves the file whole, old or new, and the next write after it works.
    void aKilledWriterLeavesTheFileWhole()
    {
        TempHome home;
        const QString path = home.path() + QStringLiteral("/datos/archivo.json");
        const QString companion = home.path() + QStringLiteral("/datos/.archivo.json.spare");
        // Big enough that a kill often lands inside a write; of three sizes, so a shorter one
        // follows a longer one.
        const QList<QByteArray> texts{QByteArray(256 * 1024, 'a'), QByteArray(96 * 1024, 'b'),
                                      QByteArray(160 * 1024 + 7, 'c')};
        QCOMPARE(AtomicFile::write(path, texts[0]), QString());
        QSet<QByteArray> seen;
        // A fixed seed gives the same series of delays in each run, though the point a kill hits
        // still depends on the machine.
        QRandomGenerator random(30);
        for (int round = 0; round < 25; ++round) {
            // The child puts one byte into the pipe after each finished write, which lets the
            // parent wait for the first one.
            int done[2];
            QCOMPARE(::pipe(done), 0);
            const pid_t writer = ::fork();
            QVERIFY(writer >= 0);
            // The child never leaves this block: it loops until it is killed, so it cannot run on
            // into the rest of the test.
            if (writer == 0) {
                ::close(done[0]);
                // Starting at the round number varies the first text: round 0 begins with the a's,
                // round 1 with the b's, round 5 with the c's.
                for (int i = round;; ++i) {
                    AtomicFile::write(path, texts[i % texts.size()]);
                    (void)!::write(done[1], "w", 1);
                }
            }
            ::close(done[1]);
            // Killed some time after its first whole write.
            pollfd first{done[0], POLLIN, 0};
            // Waits up to a minute for the first byte, so that the random delay below starts when
            // the writer is already in its loop.
            const bool wrote = ::poll(&first, 1, 60000) == 1;
            ::usleep(random.bounded(200, 8000));
            ::kill(writer, SIGKILL);
            // Waiting for the child reaps it and makes sure nothing is writing any more when the
            // file is read.
            int status = 0;
            ::waitpid(writer, &status, 0);
            ::close(done[0]);
            // Checked only after the child is gone and the pipe is closed, so a failure leaves
            // neither behind.
            QVERIFY2(wrote, "the writer never finished a write");
            const QByteArray now = readAll(path);
            // The texts differ in letter and in length (262144, 98304 and 163847 bytes), so a
            // mixture or a cut text matches none of them.
            QVERIFY2(texts.contains(now), qPrintable(QStringLiteral("round %1: %2 bytes, not one "
                                                                    "whole text")
                                                         .arg(round)
                                                         .arg(now.size())));
            seen.insert(now);
        }
        // More than one text has to turn up over the rounds; if only one did, the kills would not
        // have met a file that was changing.
        QVERIFY(seen.size() > 1);
        QCOMPARE(AtomicFile::write(path, "[]"), QString());
        QCOMPARE(readAll(path), QByteArray("[]"));
        // The last kill may have left part of a text in the companion; one normal write has to
        // clear that as well.
        QVERIFY(nothingButZeros(readAll(companion)));
    }

    void aFailedWriteIsRetried()
    {
        TempHome home;
        // The config folder path is taken by a plain file: nothing can be written there.
        const QString folder = home.path() + QStringLiteral("/bloqueado");
        // With a plain file under the folder's name, the folder cannot be created and the write
        // has to fail.
        writeAll(folder, "x");
        PreferenceStore store(folder + QStringLiteral("/preferences.json"));
        store.load();
        store.setInt(QStringLiteral("n"), 1);
        QVERIFY(!store.flush());
        QFile::remove(folder);
        // No value is set in between: the failed flush must have kept the change pending, or there
        // would be nothing to write now.
        QVERIFY(store.flush());
        QCOMPARE(fileObject(store.filePath()).value(QStringLiteral("n")).toInt(), 1);
    }
};

// Timers and the debounced write need an event loop, but no window system.
QTEST_GUILESS_MAIN(TestPreferenceStore)
#include "tst_preference_store.moc"
