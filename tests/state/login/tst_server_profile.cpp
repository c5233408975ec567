// Server presets from the network configuration, the stored choice of server, and the
// first-run choice by the user's country (against a local web peer).
#include "models/server_profile.h"
#include "state/app/preference_store.h"
#include "state/login/server_profile_notifier.h"
#include "support/local_http_peer.h"

#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>
#include <qcoro/qcorotask.h>

namespace {

NetworkConfig testNetwork()
{
    NetworkConfig n;
    n.primaryServer = QStringLiteral("boreal.test");
    n.secondServer = QStringLiteral("lucero.test");
    n.thirdServer = QStringLiteral("zenit.test");
    n.zncServer = QStringLiteral("bouncer.test");
    n.mainHost = QStringLiteral("main.test");
    return n;
}

LocalHttpPeer::Response answer(int status, const QByteArray &body, int delayMs = 0)
{
    LocalHttpPeer::Response r;
    r.status = status;
    r.body = body;
    r.delayMs = delayMs;
    return r;
}

} // namespace

class TestServerProfile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString prefsPath() const { return m_dir.filePath(QStringLiteral("prefs.json")); }

private Q_SLOTS:
    void builtInPresetsFollowTheNetwork()
    {
        const QList<ServerProfile> all = ServerProfiles::builtIn(NetworkConfig());
        QStringList ids, names;
        for (const ServerProfile &p : all) {
            ids << p.id;
            names << p.name;
        }
        QCOMPARE(ids, (QStringList{"pn-zenit-6697", "pn-boreal-6697", "pn-lucero-6697",
                                   "pn-znc-2002", "pn-irc-6667"}));
        QCOMPARE(names, (QStringList{"Parlanet · Zenit (6697 SSL)", "Parlanet · Boreal (6697 SSL)",
                                     "Parlanet · Lucero (6697 SSL)", "Parlanet · ZNC (2002 SSL)",
                                     "Parlanet · IRC (6667)"}));
        QCOMPARE(all[1].isDefault, true);
        QCOMPARE(all[4].ssl, false);
        QCOMPARE(all[4].port, 6667);

        NetworkConfig local = testNetwork();
        local.tlsPort = 16697;
        local.plainPort = 16667;
        local.zncPort = 16000;
        local.zncTls = false;
        const QList<ServerProfile> mine = ServerProfiles::builtIn(local);
        QCOMPARE(mine[0].host, QStringLiteral("zenit.test"));
        QCOMPARE(mine[1].host, QStringLiteral("boreal.test"));
        QCOMPARE(mine[1].port, 16697);
        QCOMPARE(mine[2].host, QStringLiteral("lucero.test"));
        QCOMPARE(mine[3].host, QStringLiteral("bouncer.test"));
        QCOMPARE(mine[3].port, 16000);
        QCOMPARE(mine[3].ssl, false);
        QCOMPARE(mine[3].name, QStringLiteral("Parlanet · ZNC (16000)"));
        QCOMPARE(mine[4].host, QStringLiteral("main.test"));
        QCOMPARE(mine[4].port, 16667);

        const QList<ServerProfile> shown = ServerProfiles::visible(local);
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].id, QStringLiteral("pn-boreal-6697"));
        QCOMPARE(shown[1].id, QStringLiteral("pn-lucero-6697"));
    }

    void tlsAndBouncerPorts_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("tls");
        QTest::addColumn<bool>("bouncer");
        QTest::newRow("6697") << "irc.test" << 6697 << true << false;
        QTest::newRow("2002") << "irc.test" << 2002 << true << true;
        QTest::newRow("6667") << "irc.test" << 6667 << false << false;
        QTest::newRow("configured tls") << "irc.test" << 16697 << true << false;
        QTest::newRow("configured bouncer, plain") << "irc.test" << 16000 << false << true;
        QTest::newRow("znc host") << "ZNC.example" << 6697 << true << true;
        QTest::newRow("other") << "irc.test" << 7000 << false << false;
    }
    void tlsAndBouncerPorts()
    {
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(bool, tls);
        QFETCH(bool, bouncer);
        NetworkConfig n;
        n.tlsPort = 16697;
        n.zncPort = 16000;
        n.zncTls = false;
        QCOMPARE(ServerProfiles::usesTls(port, n), tls);
        QCOMPARE(ServerProfiles::isBouncer(host, port, n), bouncer);
    }

    void storedChoiceLoadsAndSaves_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("loaded"); // empty: none
        QTest::newRow("nothing stored") << QString() << QString();
        QTest::newRow("lucero") << "pn-lucero-6697"
                                << "pn-lucero-6697";
        QTest::newRow("not selectable") << "pn-znc-2002"
                                        << "pn-boreal-6697";
        QTest::newRow("unknown") << "gone"
                                 << "pn-boreal-6697";
    }
    void storedChoiceLoadsAndSaves()
    {
        QFETCH(QString, stored);
        QFETCH(QString, loaded);
        QFile::remove(prefsPath());
        {
            PreferenceStore prefs(prefsPath());
            prefs.load();
            if (!stored.isEmpty())
                prefs.setString(QString::fromLatin1(ServerProfileNotifier::kKey), stored);
            prefs.flush();
        }
        PreferenceStore prefs(prefsPath());
        prefs.load();
        ServerProfileNotifier notifier(prefs, ServerProfiles::visible(testNetwork()));
        QCOMPARE(notifier.value(), std::nullopt);
        notifier.load();
        if (loaded.isEmpty())
            QCOMPARE(notifier.value(), std::nullopt);
        else
            QCOMPARE(notifier.value()->id, loaded);

        const ServerProfile lucero = ServerProfiles::visible(testNetwork()).at(1);
        notifier.setServerProfile(lucero);
        QCOMPARE(notifier.value(), lucero);
        QCOMPARE(prefs.getString(QString::fromLatin1(ServerProfileNotifier::kKey)), lucero.id);
    }

    void countryChoosesTheServer_data()
    {
        QTest::addColumn<QString>("code"); // "-" for none
        QTest::addColumn<QString>("host");
        QTest::newRow("Spain") << "ES"
                               << "boreal.test";
        QTest::newRow("lower-case Spain") << "es"
                                          << "boreal.test";
        QTest::newRow("Mexico") << "MX"
                                << "lucero.test";
        QTest::newRow("Argentina lower-case") << "ar"
                                              << "lucero.test";
        QTest::newRow("Japan") << "JP"
                               << "boreal.test";
        QTest::newRow("none") << "-"
                              << "boreal.test";
    }
    void countryChoosesTheServer()
    {
        QFETCH(QString, code);
        QFETCH(QString, host);
        const NetworkConfig n = testNetwork();
        const std::optional<QString> c =
            code == QLatin1String("-") ? std::nullopt : std::optional<QString>(code);
        const ServerProfile chosen =
            ServerChoice::choose(ServerChoice::candidates(n), ServerChoice::regionOf(c), n);
        QCOMPARE(chosen.host, host);
    }

    void choiceFallsBackToTheFirstCandidate()
    {
        NetworkConfig n = testNetwork();
        QList<ServerProfile> only{ServerProfiles::visible(n).at(1)}; // Lucero alone
        QCOMPARE(ServerChoice::choose(only, ServerChoice::Region::Europe, n).host,
                 QStringLiteral("lucero.test"));
        QCOMPARE(ServerChoice::preselect(ServerChoice::candidates(n))->id,
                 QStringLiteral("pn-boreal-6697"));
        QCOMPARE(ServerChoice::logLine(QStringLiteral("MX"), ServerChoice::Region::America),
                 QStringLiteral("🌎 [GEOIP] MX → América, usando Lucero"));
        QCOMPARE(ServerChoice::logLine(std::nullopt, ServerChoice::Region::Rest),
                 QStringLiteral("🌎 [GEOIP] null → Resto del mundo, usando Boreal"));
    }

    void countryCodeFromTheGeoService_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<QString>("code"); // empty: none
        QTest::newRow("answer") << 200 << QByteArray("{\"country\":\"AR\",\"ip\":\"x\"}") << 0
                                << "AR";
        QTest::newRow("no country") << 200 << QByteArray("{\"ip\":\"x\"}") << 0 << "";
        QTest::newRow("null country") << 200 << QByteArray("{\"country\":null}") << 0 << "";
        QTest::newRow("too many requests") << 429 << QByteArray("{\"country\":\"ES\"}") << 0 << "";
        QTest::newRow("not json") << 200 << QByteArray("<html>") << 0 << "";
        QTest::newRow("too slow") << 200 << QByteArray("{\"country\":\"ES\"}") << 1500 << "";
    }
    void countryCodeFromTheGeoService()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, delayMs);
        QFETCH(QString, code);
        LocalHttpPeer peer;
        QVERIFY(peer.listen());
        peer.setResponse(QStringLiteral("/v1/ip/country.json"), answer(status, body, delayMs));
        QNetworkAccessManager network;
        const std::optional<QString> got = QCoro::waitFor(
            ServerChoice::fetchCountryCode(network, peer.baseUrl().toString() + u'/', 500));
        if (code.isEmpty())
            QCOMPARE(got, std::nullopt);
        else
            QCOMPARE(got, code);
        QCOMPARE(peer.requests().size(), 1);
        QCOMPARE(peer.requests().first().method, QByteArray("GET"));
    }

    void unreachableGeoServiceGivesNone()
    {
        QNetworkAccessManager network;
        // Port 1 on loopback: nothing listens there.
        const std::optional<QString> got = QCoro::waitFor(
            ServerChoice::fetchCountryCode(network, QStringLiteral("http://127.0.0.1:1"), 1000));
        QCOMPARE(got, std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestServerProfile)
#include "tst_server_profile.moc"
