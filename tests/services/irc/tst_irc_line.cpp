/*
 * Checks the text side of the IRC codec with plain strings and no connection: parsing lines,
 * escaping tag values, folding line breaks, normalizing channel names, splitting by UTF-8 size and
 * hiding secrets. Most checks are tables: a slot ending in _data fills the rows, and Qt Test runs
 * the slot of the same name once for each, fetching columns by name and type. Escaping is checked
 * by reading its result back with the unescaping function, and masking is checked against the
 * function that extracts the secret, so a change to one side of a pair has to suit the other. The
 * tests share no state and can run in any order.
 */
#include "services/irc/irc_line.h"

#include <QTest>

using namespace IrcCodec;

class TestIrcLine : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parsesTaggedPrivmsg()
    {
        // The doubled backslash is C++ notation: the line itself holds "a\sb", and \s is the tag
        // escape for a space, hence "a b" below.
        const auto l = IrcLine::parse(QStringLiteral(
            "@time=2024-05-01T10:00:00.000Z;msgid=a\\sb;flag :Ana!ana@host.example PRIVMSG #sala "
            ":hola  mundo"));
        QVERIFY(l);
        QCOMPARE(l->tag(u"time"), QStringLiteral("2024-05-01T10:00:00.000Z"));
        QCOMPARE(l->tag(u"msgid"), QStringLiteral("a b"));
        // A tag without "=" is present but has no value, so hasTag() and tag() answer differently
        // and code that looks for a flag must use hasTag().
        QVERIFY(l->hasTag(u"flag"));
        QCOMPARE(l->tag(u"flag"), std::nullopt);
        QCOMPARE(l->senderNick(), u"Ana");
        QCOMPARE(l->senderHost().value(), u"host.example");
        QCOMPARE(l->command(), u"PRIVMSG");
        // Split at every single space: the trailing arrives as words, spaces kept as empties.
        QCOMPARE(l->params(), (QStringList{"#sala", ":hola", "", "mundo"}));
        // The index names the parameter before the trailing text: after parameter 0, "#sala", the
        // words are put together again with both spaces and without the colon.
        QCOMPARE(l->trailingAfterParam(0), u"hola  mundo");
    }

    void duplicateTagLaterWins()
    {
        // Two rules in one line: the empty piece between ";;" creates no entry, and the second "a"
        // replaces the first, which leaves a single tag.
        const auto l = IrcLine::parse(QStringLiteral("@a=1;;a=2 :s NOTICE x :y"));
        QVERIFY(l);
        QCOMPARE(l->tag(u"a"), QStringLiteral("2"));
        QCOMPARE(l->tagMap().size(), 1);
    }

    void structure_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("params");
        QTest::addColumn<bool>("prefixed");
        // A line that ends inside its tags or after its prefix has no command, and parsing gives
        // no result at all rather than an empty line.
        QTest::newRow("tags without space") << "@a=b" << false << "" << 0 << false;
        QTest::newRow("prefix only") << ":server.example" << false << "" << 0 << false;
        QTest::newRow("prefix and numeric") << ":server 001" << true << "001" << 0 << true;
        QTest::newRow("unprefixed") << "AUTHENTICATE +" << true << "AUTHENTICATE" << 1 << false;
        // Three parameters, because the trailing text is counted by words: "me", ":-" and "motd".
        QTest::newRow("server as nick") << ":irc.test 372 me :- motd" << true << "372" << 3 << true;
    }
    void structure()
    {
        QFETCH(QString, line);
        QFETCH(bool, valid);
        const auto l = IrcLine::parse(line);
        QCOMPARE(l.has_value(), valid);
        // There is no parsed line behind an invalid row, so reading on would dereference an empty
        // optional.
        if (!valid)
            return;
        QFETCH(QString, command);
        QFETCH(int, params);
        QFETCH(bool, prefixed);
        QCOMPARE(l->command().toString(), command);
        QCOMPARE(l->paramCount(), params);
        QCOMPARE(l->hasPrefix(), prefixed);
        // A prefix without "!" is a server name, and the whole of it comes back as the nick.
        if (line.startsWith(QLatin1String(":irc.test")))
            QCOMPARE(l->senderNick(), u"irc.test");
    }

    void unescape_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("semicolon") << "a\\:b"
                                   << "a;b";
        QTest::newRow("space") << "a\\sb"
                               << "a b";
        QTest::newRow("backslash") << "a\\\\b"
                                   << "a\\b";
        // Escaped line breaks are dropped, not decoded, so a value that has been read cannot bring
        // a real line break into later text.
        QTest::newRow("cr lf dropped") << "a\\r\\nb"
                                       << "ab";
        // An unknown escape loses only its backslash; one at the very end, as in the next row, has
        // nothing to escape and disappears.
        QTest::newRow("other char") << "\\x"
                                    << "x";
        QTest::newRow("lone trailing backslash") << "ab\\"
                                                 << "ab";
        QTest::newRow("plain") << "emoji 👍"
                               << "emoji 👍";
    }
    void unescape()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(unescapeTagValue(in), out);
    }

    void escapeRoundTripsAndNeverBreaksTheLine_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("specials") << "a b;c\\d";
        QTest::newRow("multi-line edit") << "línea 1\r\nlínea 2\nfin";
        QTest::newRow("empty") << "";
    }
    void escapeRoundTripsAndNeverBreaksTheLine()
    {
        QFETCH(QString, value);
        const QString e = escapeTagValue(value);
        // Each of these characters would end something too early: a space the whole tag section, a
        // semicolon this tag, a line break the message.
        QVERIFY(!e.contains(u' '));
        QVERIFY(!e.contains(u';'));
        QVERIFY(!hasLineBreakOrNul(e));
        // The round trip is exact except for line breaks: the multi-line row comes back as "línea
        // 1línea 2fin".
        QString expected = value;
        expected.remove(u'\r').remove(u'\n'); // the reading side drops line breaks
        QCOMPARE(unescapeTagValue(e), expected);
    }

    void foldAndUnfold()
    {
        // "\r\n" counts as one break and becomes a single U+E000, a private-use character.
        // Unfolding gives "\n" for each mark, so the original "\r" does not return.
        const QString folded = foldLineBreaks(QStringLiteral("uno\r\ndos\ntres"));
        QCOMPARE(folded, QStringLiteral("uno") + QChar(0xE000) + QStringLiteral("dos") +
                             QChar(0xE000) + QStringLiteral("tres"));
        QCOMPARE(unfoldLineBreaks(folded), QStringLiteral("uno\ndos\ntres"));
    }

    void normalize_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("mixed case") << "#Foo"
                                    << "#foo";
        QTest::newRow("bare word") << "foo"
                                   << "#foo";
        // Outer spaces go and repeated leading hashes shrink to one, so different spellings typed
        // by a user meet in one channel name.
        QTest::newRow("spaces and doubled hash") << " ##foo "
                                                 << "#foo";
        QTest::newRow("leading colons") << ": :#Sala"
                                        << "#sala";
        // Only the colon is taken out; a hash further inside the name stays.
        QTest::newRow("colon hash inside") << "#a:#b"
                                           << "#a#b";
        // Empty input stays empty. Adding the hash here as for a bare word would turn nothing into
        // a channel called "#".
        QTest::newRow("empty") << ""
                               << "";
    }
    void normalize()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(normalizeChannel(in), out);
    }

    void joinTrailingWords()
    {
        QCOMPARE(joinTrailing({}), QString());
        // The empty word stands for the second of two spaces: joining the three words with single
        // spaces restores "hola  mundo", and the leading colon goes.
        QCOMPARE(joinTrailing({":hola", "", "mundo"}), QStringLiteral("hola  mundo"));
    }

    void splitUtf8Edges()
    {
        const QString ascii(600, u'x');
        // At one byte per letter the limit is filled exactly: 498 in the first piece and the
        // remaining 102 in the second.
        const QStringList two = splitUtf8(ascii, 498);
        QCOMPARE(two.size(), 2);
        QCOMPARE(two[0].size(), 498);
        QCOMPARE(two.join(QString()), ascii);

        const QString euros(200, QChar(0x20AC)); // three bytes each
        // 100 is not a multiple of three, so at most 33 signs, 99 bytes, fit in a piece. A cut
        // inside a sign would show up as a replacement character.
        const QStringList parts = splitUtf8(euros, 100);
        for (const QString &p : parts) {
            QVERIFY(utf8Length(p) <= 100);
            QVERIFY(!p.contains(QChar::ReplacementCharacter));
        }
        QCOMPARE(parts.join(QString()), euros);

        // A piece that starts with U+FEFF keeps it: inside a text it is a character, not a
        // byte order mark to drop.
        const QString joiner = QString(10, u'a') + QChar(0xFEFF) + QString(10, u'b');
        // U+FEFF takes three bytes, so the text has 23: ten "a", then the mark with seven "b",
        // then the last three "b".
        const QStringList cut = splitUtf8(joiner, 10);
        QCOMPARE(cut.size(), 3);
        QCOMPARE(cut[1], QString(QChar(0xFEFF)) + QString(7, u'b'));
        QCOMPARE(cut.join(QString()), joiner);

        // A limit of zero means no splitting: the text comes back whole as one piece.
        QCOMPARE(splitUtf8(ascii, 0), QStringList{ascii});
        // The emoji is two QChars in UTF-16 but four bytes in UTF-8, so size() cannot stand in for
        // this length.
        QCOMPARE(utf8Length(QStringLiteral("a€😀")), 1 + 3 + 4);
    }

    void maskSecrets_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("masked");
        QTest::newRow("pass") << "PASS tertulix/parlanet:s3cret"
                              << "PASS ***";
        QTest::newRow("quote pass") << "QUOTE PASS s3cret"
                                    << "QUOTE PASS ***";
        QTest::newRow("sasl payload") << "AUTHENTICATE QW5hAEFuYQBzM2NyZXQ="
                                      << "AUTHENTICATE ***";
        // The mechanism name is no secret and stays readable, unlike the payload sent with the
        // same command.
        QTest::newRow("sasl mechanism kept") << "AUTHENTICATE PLAIN"
                                             << "AUTHENTICATE PLAIN";
        QTest::newRow("join key") << "JOIN #privado clave" << "JOIN #privado ***";
        QTest::newRow("join without key") << "JOIN #abierto" << "JOIN #abierto";
        QTest::newRow("oper") << "OPER admin s3cret"
                              << "OPER admin ***";
        QTest::newRow("mkpasswd") << "MKPASSWD s3cret"
                                  << "MKPASSWD ***";
        QTest::newRow("raw mkpasswd with hash type") << "RAW MKPASSWD sha256 s3cret"
                                                     << "RAW MKPASSWD sha256 ***";
        // Only the third argument is a password. With host and port alone, as in the next row, the
        // line is left as it is.
        QTest::newRow("connect password") << "CONNECT hub.example 7000 l1nk"
                                          << "CONNECT hub.example 7000 ***";
        QTest::newRow("connect without password") << "CONNECT hub.example 7000"
                                                  << "CONNECT hub.example 7000";
        QTest::newRow("identify") << "PRIVMSG nick :identify s3cret"
                                  << "PRIVMSG nick :identify ***";
        // Everything after REGISTER is hidden, the address included, because the mask runs to the
        // end of the line.
        QTest::newRow("register") << "PRIVMSG NickServ :REGISTER s3cret a@b.c"
                                  << "PRIVMSG NickServ :REGISTER ***";
        // A channel being registered stays readable; what follows it may be a password.
        QTest::newRow("register channel") << "PRIVMSG ChanServ :REGISTER #sala"
                                          << "PRIVMSG ChanServ :REGISTER #sala";
        QTest::newRow("register channel description") << "CS REGISTER #sala Charla y radio"
                                                      << "CS REGISTER #sala ***";
        // The recipient decides, not the look of the word: for NickServ the first argument is the
        // password even if it starts with a hash, while for ChanServ it is the channel.
        QTest::newRow("register password like a channel")
            << "PRIVMSG NickServ :REGISTER #s3cret a@b.c"
            << "PRIVMSG NickServ :REGISTER ***";
        // Where the command takes a nick before the password, the nick stays readable.
        QTest::newRow("recover") << "PRIVMSG nick :RECOVER Ana s3cret"
                                 << "PRIVMSG nick :RECOVER Ana ***";
        QTest::newRow("alias") << "NS IDENTIFY s3cret"
                               << "NS IDENTIFY ***";
        QTest::newRow("chat line untouched") << "PRIVMSG #sala :hola"
                                             << "PRIVMSG #sala :hola";
        // "Id" is also Spanish for "go": to a channel it is chat, never a password.
        QTest::newRow("channel id untouched") << "PRIVMSG #sala :Id a casa"
                                              << "PRIVMSG #sala :Id a casa";
        QTest::newRow("statusmsg id untouched") << "PRIVMSG @#sala :id ya"
                                                << "PRIVMSG @#sala :id ya";
        QTest::newRow("msg channel untouched") << "MSG #sala identify yo"
                                               << "MSG #sala identify yo";
        // However it is spaced or cased, a password is still a password.
        QTest::newRow("spaces") << "PRIVMSG NickServ :   identify    s3cret"
                                << "PRIVMSG NickServ :   identify    ***";
        QTest::newRow("tabs") << "PRIVMSG NickServ :\tIdEnTiFy\ts3cret"
                              << "PRIVMSG NickServ :\tIdEnTiFy\t***";
        QTest::newRow("spaced command") << "privmsg   NickServ   :id s3cret"
                                        << "privmsg   NickServ   :id ***";
        QTest::newRow("ghost") << "PRIVMSG NickServ :GHOST Ana s3cret"
                               << "PRIVMSG NickServ :GHOST Ana ***";
        QTest::newRow("set password") << "PRIVMSG NickServ :set   password  n3w"
                                      << "PRIVMSG NickServ :set   password  ***";
        QTest::newRow("chanserv identify") << "PRIVMSG ChanServ :IDENTIFY #sala s3cret"
                                           << "PRIVMSG ChanServ :IDENTIFY #sala ***";
        QTest::newRow("chanserv alias") << "CS identify #sala s3cret"
                                        << "CS identify #sala ***";
        QTest::newRow("hostserv") << "PRIVMSG HostServ :identify s3cret"
                                  << "PRIVMSG HostServ :identify ***";
        QTest::newRow("hostserv alias") << "HS login s3cret"
                                        << "HS login ***";
        // Tabs and repeated spaces separate words too, and they are kept exactly as typed in the
        // masked line.
        QTest::newRow("oper spaced") << "oper\tadmin   s3cret"
                                     << "oper\tadmin   ***";
        QTest::newRow("pass lower") << " pass s3cret" << " pass ***";
        QTest::newRow("raw pass") << "RAW PASS s3cret" << "RAW PASS ***";
        QTest::newRow("sasl mechanism spaced") << "AUTHENTICATE  PLAIN"
                                               << "AUTHENTICATE  PLAIN";
        // Every command word that leads to a password, bare, after "/msg" or in another case.
        QTest::newRow("bare identify") << "identify s3cret" << "identify ***";
        // LOGIN and SETPASS hide from their first argument on, nick included, unlike GHOST or
        // RECOVER.
        QTest::newRow("login") << "PRIVMSG NickServ :LOGIN Ana s3cret"
                               << "PRIVMSG NickServ :LOGIN ***";
        QTest::newRow("setpass") << "PRIVMSG NickServ :SETPASS Ana c0de n3w"
                                 << "PRIVMSG NickServ :SETPASS ***";
        QTest::newRow("release") << "MSG NickServ release Ana s3cret"
                                 << "MSG NickServ release Ana ***";
        QTest::newRow("group") << "NICKSERV group Ana s3cret" << "NICKSERV group Ana ***";
        QTest::newRow("drop") << "NOTICE NickServ :drop Ana s3cret"
                              << "NOTICE NickServ :drop Ana ***";
        QTest::newRow("regain") << "SQUERY NickServ regain Ana s3cret"
                                << "SQUERY NickServ regain Ana ***";
        QTest::newRow("set pass") << "CHANSERV SET PASS n3w" << "CHANSERV SET PASS ***";
        QTest::newRow("saset password") << "NS SASET Ana PASSWORD n3w"
                                        << "NS SASET Ana PASSWORD ***";
        // Case-blind as the rules are: "ſ" reads as "s", the Kelvin sign as "k".
        QTest::newRow("folded pass") << "PAſſ s3cret" << "PAſſ ***";
        // The sentence holds "id", "pass" and "join" inside longer words and "oper" as a word in
        // mid-sentence; none of them stands where a command would.
        QTest::newRow("words inside words untouched")
            << "PRIVMSG bea :Madrid passa, bypass oper, rejoin ya"
            << "PRIVMSG bea :Madrid passa, bypass oper, rejoin ya";
        // Leading message tags must neither hide the command from the rules nor be lost from the
        // output.
        QTest::newRow("tagged identify") << "@label=1 PRIVMSG NickServ :IDENTIFY s3cret"
                                         << "@label=1 PRIVMSG NickServ :IDENTIFY ***";
    }
    void maskSecrets()
    {
        QFETCH(QString, line);
        QFETCH(QString, masked);
        // The qualification is needed: inside the class the plain name finds this slot, which
        // takes no arguments, before the function of the namespace.
        QCOMPARE(IrcCodec::maskSecrets(line), masked);
        // What was hidden, whole, is what a reply that repeats it must hide too.
        const QString secret = IrcCodec::secretOf(line);
        // Both functions have to agree on whether a line holds a secret: an empty secret goes with
        // an unchanged line, and the other way round.
        QCOMPARE(secret.isEmpty(), masked == line);
        // The secret is the tail of the line. For "OPER admin s3cret" it is "s3cret", and the text
        // before it plus "***" gives the masked line. The last occurrence is taken because the
        // same text may also appear earlier.
        if (!secret.isEmpty())
            QCOMPARE(masked, line.left(line.lastIndexOf(secret)) + QStringLiteral("***"));
    }
};

QTEST_GUILESS_MAIN(TestIrcLine)
#include "tst_irc_line.moc"
