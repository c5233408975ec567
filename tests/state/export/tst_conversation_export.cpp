// Conversation export: file names, the text and HTML files byte for byte, and the encrypted
// file refused with a wrong key or any changed byte, read back by the reader tool.
#include "state/export/conversation_export.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

using ConversationExport::Format;

namespace {

// A fixed moment keeps names and headers constant. Month, day, hour, minute and second are all
// single digits, so the expected "2025-03-02_09-05-07" also pins the zero padding.
const QDateTime kMoment(QDate(2025, 3, 2), QTime(9, 5, 7));

// The date is the same for all messages made here, since the exports print only the time of day
// beside a message.
ChatMessage at(const QString &nick, const QString &chat, const QString &text, int h, int m, int s)
{
    return ChatMessage(nick, chat, text,
                       Timestamp::fromDateTime(QDateTime(QDate(2025, 3, 2), QTime(h, m, s))));
}

// The first text holds bare markup characters plus a ready-made "&amp;", which must be escaped
// again rather than recognised. The second message has markup in the nick, a line break inside the
// text, a two-byte letter and a four-byte emoji.
QList<ChatMessage> sample(const QString &chat)
{
    return {at(QStringLiteral("ana"), chat, QStringLiteral("a < b & \"c\" &amp;"), 8, 0, 1),
            at(QStringLiteral("<b>beto</b>"), chat, QStringLiteral("dos\nlíneas ñ 😀"), 23, 59, 59)};
}

} // namespace

class TestConversationExport : public QObject
{
    Q_OBJECT

    TempHome m_home;

private Q_SLOTS:
    void fileNames_data()
    {
        QTest::addColumn<QString>("conversation");
        // The format crosses the data table as an int and is cast back to the enum in fileNames().
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("name");
        QTest::newRow("channel") << "#madrid" << int(Format::text)
                                 << "irc_madrid_2025-03-02_09-05-07.txt";
        QTest::newRow("hashes inside")
            << "#a#b" << int(Format::html) << "irc_ab_2025-03-02_09-05-07.html";
        QTest::newRow("private") << "Ana" << int(Format::encrypted)
                                 << "irc_Ana_2025-03-02_09-05-07.enc";
        // The slashes turn into underscores while the dots stay, so "../../etc/x" becomes the
        // single name part ".._.._etc_x" and cannot climb out of the target folder.
        QTest::newRow("slashes stay inside the folder")
            << "#../../etc/x" << int(Format::text) << "irc_.._.._etc_x_2025-03-02_09-05-07.txt";
        // Hashes are dropped from the name. When nothing is left after that, a fixed word takes
        // its place, so the name part is not empty.
        QTest::newRow("only hashes")
            << "##" << int(Format::text) << "irc_conversacion_2025-03-02_09-05-07.txt";
    }
    void fileNames()
    {
        QFETCH(QString, conversation);
        QFETCH(int, format);
        QFETCH(QString, name);
        QCOMPARE(ConversationExport::fileName(conversation, kMoment, Format(format)), name);
    }

    void onlyTheConversationsMessages()
    {
        // The messages carry "#Sala" and are asked for as "#sala", with a line from another chat
        // between them. A result of 2 shows both that case is ignored and that the stranger is
        // left out.
        QList<ChatMessage> all = sample(QStringLiteral("#Sala"));
        all.insert(1,
                   at(QStringLiteral("x"), QStringLiteral("#otra"), QStringLiteral("no"), 1, 1, 1));
        QCOMPARE(ConversationExport::messagesOf(all, QStringLiteral("#sala")).size(), 2);
    }

    void textAndHtmlMatchTheFixture()
    {
        // The chat name itself contains markup, so the title and the heading of the page are
        // checked for escaping as well as the messages.
        const QList<ChatMessage> msgs = sample(QStringLiteral("#a<b>"));
        // Plain text is written unescaped. A line break inside a message is kept, so one message
        // can take two lines of the file and only the first has a time.
        QCOMPARE(
            ConversationExport::textContent(msgs, QStringLiteral("#a<b>"), kMoment),
            QByteArray("IRC Chat Export - #a<b>\n"
                       "Exported: 2025-03-02 09:05:07\n" +
                       QByteArray(80, '=') +
                       "\n\n"
                       "[08:00:01] <ana> a < b & \"c\" &amp;\n"
                       "[23:59:59] <<b>beto</b>> dos\nl\xc3\xadneas \xc3\xb1 \xf0\x9f\x98\x80\n"));
        // Each "&" of the input is escaped exactly once: "&" gives "&amp;" and "&amp;" gives
        // "&amp;amp;". The break inside the second message stays a plain newline, not a tag.
        QCOMPARE(ConversationExport::htmlContent(msgs, QStringLiteral("#a<b>"), kMoment),
                 QByteArray("<!DOCTYPE html><html><head><meta charset=\"UTF-8\"><title>IRC Chat "
                            "Export - #a&lt;b&gt;</title></head><body>\n"
                            "<h1>IRC Chat Export - #a&lt;b&gt;</h1>\n"
                            "<p>Exported: 2025-03-02 09:05:07</p><hr>\n"
                            "<p><strong>[08:00:01]</strong> &lt;ana&gt; a &lt; b &amp; "
                            "&quot;c&quot; &amp;amp;</p>\n"
                            "<p><strong>[23:59:59]</strong> &lt;&lt;b&gt;beto&lt;/b&gt;&gt; dos\n"
                            "l\xc3\xadneas \xc3\xb1 \xf0\x9f\x98\x80</p>\n"
                            "</body></html>\n"));
    }

    void encryptedFileIsAuthenticated()
    {
        const QByteArray plain = QByteArray(32, 'x');
        const QString key = QStringLiteral("clave-larga-ñ");
        const QByteArray enc = ConversationExport::encrypt(plain, key);
        QVERIFY(enc.startsWith("TXENC\x01"));
        // The 32 in the middle is the length of the plain text, so encryption adds 53 bytes here
        // and pads nothing: 85 bytes in all.
        QCOMPARE(enc.size(), 9 + 16 + 12 + 32 + 16);
        QCOMPARE(ConversationExport::decrypt(enc, key), std::optional<QByteArray>(plain));
        QVERIFY(ConversationExport::encrypt(plain, key) != enc); // fresh salt and nonce
        // The two keys differ in their last letter alone, ñ against n, so a key reduced to plain
        // ASCII letters would wrongly open the file.
        QVERIFY(!ConversationExport::decrypt(enc, QStringLiteral("clave-larga-n")));
        // One bit is flipped in every part of the length summed above: 0, 5 and 6 lie in the first
        // 9 bytes, 10 in the next 16, 30 in the next 12, 40 and 60 in the 32 of content, and the
        // last index, 84, in the closing 16.
        for (int i : {0, 5, 6, 10, 30, 40, 60, int(enc.size()) - 1}) {
            QByteArray changed = enc;
            changed[i] = char(changed.at(i) ^ 0x01);
            QVERIFY2(!ConversationExport::decrypt(changed, key), qPrintable(QString::number(i)));
        }
        // Cut to 40 bytes the file keeps 3 bytes of content and none of the closing 16, and must
        // be refused instead of giving a shorter text.
        QVERIFY(!ConversationExport::decrypt(enc.left(40), key));
    }

    void exportsAreOwnerOnlyAndTheReaderReadsThem()
    {
        const QString folder = m_home.path() + QStringLiteral("/Documentos");
        const QList<ChatMessage> msgs = sample(QStringLiteral("#madrid"));
        const auto r = ConversationExport::exportConversation(
            msgs, QStringLiteral("#madrid"), Format::encrypted, folder,
            QStringLiteral("secreto123"), kMoment);
        QCOMPARE(r.fileName, QStringLiteral("irc_madrid_2025-03-02_09-05-07.enc"));
        const QString path = QDir(folder).filePath(r.fileName);
        QVERIFY(!(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther)));
        // A password this short is refused, which the caller sees as an empty file name. The call
        // uses the same chat and moment as the first export, and the reader run below shows that
        // the first file still opens with its own key.
        QVERIFY(ConversationExport::exportConversation(msgs, QStringLiteral("#madrid"),
                                                       Format::encrypted, folder,
                                                       QStringLiteral("corta"), kMoment)
                    .fileName.isEmpty());

        QProcess reader;
        reader.start(QStringLiteral(TERTULIX_DECRYPT_PATH), {path});
        QVERIFY(reader.waitForStarted());
        reader.write("secreto123\n");
        // The password goes in as one line on standard input. Closing the channel gives the reader
        // an end of input, so it cannot sit waiting for more.
        reader.closeWriteChannel();
        QVERIFY(reader.waitForFinished());
        QCOMPARE(reader.exitCode(), 0);
        // What comes out is byte for byte the text export, so the encrypted format wraps the plain
        // text form and not the HTML one.
        QCOMPARE(reader.readAllStandardOutput(),
                 ConversationExport::textContent(msgs, QStringLiteral("#madrid"), kMoment));

        reader.start(QStringLiteral(TERTULIX_DECRYPT_PATH), {path});
        QVERIFY(reader.waitForStarted());
        reader.write("otra-clave\n");
        reader.closeWriteChannel();
        QVERIFY(reader.waitForFinished());
        // With a wrong key the failure shows in the exit code, and standard output stays empty, so
        // no partly decrypted text can be taken for a result.
        QCOMPARE(reader.exitCode(), 1);
        QVERIFY(reader.readAllStandardOutput().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestConversationExport)
#include "tst_conversation_export.moc"
