// Links in message bodies: which words are links and where they lead.
#include "state/messages/message_links.h"

#include <QTest>

// The cases fix which words become links, which link gets a preview and which targets may be
// opened; the three questions are answered by separate functions.
class TestMessageLinks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findsLinks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("targets");
        // Converts the text from UTF-8, which the accented row needs, and spares the others the
        // repeated types.
        auto row = [](const char *name, const char *text, QStringList targets) {
            QTest::newRow(name) << QString::fromUtf8(text) << targets;
        };
        row("bare host", "mira ejemplo.com", {"https://ejemplo.com"});
        row("file name", "abre nota.txt", {});
        // The row above rejects nota.txt as a file name; with a scheme the ending no longer
        // matters.
        row("scheme makes any domain a link", "http://nota.txt", {"http://nota.txt"});
        row("in brackets with full stop", "(ejemplo.com).", {});
        // The full stop stays part of the word and spoils it, whereas the "?" in the next row is
        // kept in the target.
        row("full stop ends the sentence", "ve a ejemplo.com.", {});
        row("query kept", "ejemplo.com? sí", {"https://ejemplo.com?"});
        row("ipv4 address", "192.168.1.1", {});
        row("www and one letter", "www.a", {});
        row("capital scheme kept", "HTTPS://Ejemplo.ORG/x", {"HTTPS://Ejemplo.ORG/x"});
        row("name at host", "ana@correo.es", {"https://ana@correo.es"});
        row("two links", "a.com y https://b.net/p?q=1", {"https://a.com", "https://b.net/p?q=1"});
        row("no dot", "hola mundo", {});
    }

    void findsLinks()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, targets);
        QStringList found;
        for (const MessageLinks::Link &l : MessageLinks::findMessageLinks(text)) {
            QCOMPARE(text.mid(l.start, l.length), l.text);
            found.append(l.target);
        }
        QCOMPARE(found, targets);
    }

    void previewSkipsMedia_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("page") << QStringLiteral("mira ejemplo.com/a") << "https://ejemplo.com/a";
        // A picture does not end the search: the next link is taken.
        QTest::newRow("picture first")
            << QStringLiteral("https://x.es/a.png y https://y.es") << "https://y.es";
        QTest::newRow("call link") << QStringLiteral("https://x.es/#/video?room=sala") << QString();
        // This host is refused because it equals the conference host passed in below.
        QTest::newRow("conference host")
            << QStringLiteral("https://meet.parla.net/sala") << QString();
    }

    void previewSkipsMedia()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // No link comes back as an empty optional, which value_or() turns into the empty text of
        // the table.
        QCOMPARE(MessageLinks::previewLinkFor(text, QStringLiteral("meet.parla.net"))
                     .value_or(QString()),
                 expected);
    }

    void openableTargets_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("openable");
        QTest::newRow("https") << "https://ejemplo.com" << true;
        QTest::newRow("ftp") << "ftp://ejemplo.com/f" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        // The scheme is accepted, but a target without a host leads nowhere.
        QTest::newRow("no host") << "https://" << false;
    }

    void openableTargets()
    {
        QFETCH(QString, target);
        QFETCH(bool, openable);
        QCOMPARE(MessageLinks::isOpenableTarget(target), openable);
    }
};

QTEST_GUILESS_MAIN(TestMessageLinks)
#include "tst_message_links.moc"
