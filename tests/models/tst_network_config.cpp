// The network settings know each of their keys, and every web endpoint points at loopback in
// the file the tests run with and in the one the local network writes (scripts/run --local).
#include "models/network_config.h"

#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

namespace {

// Broken JSON and JSON whose root is not an object both end as an empty object, so callers have
// one failure to test for: isEmpty().
QJsonObject readObject(const QByteArray &json)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    return error.error == QJsonParseError::NoError ? doc.object() : QJsonObject();
}

// The JSON the local network's start script writes, its shell variables given sample values.
QByteArray localNetworkJson()
{
    // The macro must be a string literal, as it is pasted to the path at compile time. A script
    // that cannot be opened gives an empty array, which fails later in the test itself.
    QFile script(QStringLiteral(TERTULIX_SOURCE_DIR "/tests/network/start.sh"));
    if (!script.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(script.readAll());
    // The dot has to match newlines because the JSON spans several lines, and the lazy group stops
    // at the first line that starts with EOF. The redirect in the script must keep exactly this
    // spelling, or nothing matches and the result is empty.
    static const QRegularExpression heredoc(
        QStringLiteral("cat >\"\\$DIR/network\\.json\" <<EOF\\n(.*?)\\nEOF"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = heredoc.match(text);
    if (!m.hasMatch())
        return {};
    QString json = m.captured(1);
    // Port variables go first and become a number: an unquoted $ZNC_PORT turns into 1, which is
    // valid JSON, and a port inside a URL stays numeric. Were the general pattern below run first,
    // both would become x and fail to parse.
    static const QRegularExpression number(QStringLiteral("\\$[A-Z_]*PORT\\b"));
    json.replace(number, QStringLiteral("1"));
    // Matches the plain $NAME form; a variable written with braces would stay in the text as it
    // is.
    static const QRegularExpression variable(QStringLiteral("\\$[A-Za-z_]+"));
    json.replace(variable, QStringLiteral("x"));
    return json.toUtf8();
}

bool isLoopback(const QString &address)
{
    const QUrl url(address);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.host() == QLatin1String("localhost"))
        return true;
    // QHostAddress parses numeric addresses and resolves no names, which is why localhost is
    // handled above. Any other name gives a null address and counts as not loopback.
    const QHostAddress host(url.host());
    return !host.isNull() && host.isLoopback();
}

} // namespace

class TestNetworkConfig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keys()
    {
        // A new setting is added here and, if it is a web endpoint, to both loopback files.
        QCOMPARE(NetworkConfig::keys(),
                 (QStringList{"primaryServer", "secondServer",  "mainHost",     "thirdServer",
                              "zncServer",     "trustedCaFile", "nickServNick", "chanServNick",
                              "hostServNick",  "vhostServiceNick", "ircopNick", "servicesHost",
                              "defaultChannel", "networkDomain", "robotHost",   "webApiBase",
                              "nickRegistrationBase", "channelRegistrationPageUrl", "werewolfRulesUrl", "oembedEndpoint",
                              "geoIpBase",     "webChatBaseUrl", "avatarHostBase", "avatarHubBase",
                              "roleIconImageBase", "translationApiBase", "emojiAnimatedImageBase",
                              "emojiStillImageBase", "updateApiBase", "updateRepoOwner",
                              "supportTicketsUrl", "remoteSupportUrl", "operWebPanelHost",
                              "conferenceHost", "mediaHostingHost", "mediaUploadApiBase",
                              "mediaUploadCloudName", "mediaUploadPreset", "mediaServiceBase",
                              "mediaWebSocketUrl", "mediaKeyPrefix",
                              "radioStreamingBase", "radioMediaServerBase", "radioLogoUrl",
                              "privateDjStationKey", "privateDjStationName",
                              "privateDjStationDescription", "privateDjShowsTooltip",
                              "radioBotNick", "radioSongBotNick", "tlsPort", "plainPort",
                              "zncPort", "zncTls",
                              "festiveAdminNicks"}));
        // List comparison includes the order, so moving a key fails here just as adding or
        // dropping one does.
        QCOMPARE(NetworkConfig::webEndpointKeys(),
                 (QStringList{"webApiBase", "nickRegistrationBase", "channelRegistrationPageUrl",
                              "werewolfRulesUrl", "oembedEndpoint", "geoIpBase", "webChatBaseUrl",
                              "avatarHostBase", "avatarHubBase", "roleIconImageBase",
                              "translationApiBase", "emojiAnimatedImageBase",
                              "emojiStillImageBase", "updateApiBase", "supportTicketsUrl",
                              "remoteSupportUrl", "mediaUploadApiBase", "mediaServiceBase",
                              "mediaWebSocketUrl", "radioStreamingBase", "radioMediaServerBase",
                              "radioLogoUrl"}));
        // Object keys are unique, so a setting missing from toJson() or written without being
        // listed changes the count.
        QCOMPARE(NetworkConfig().toJson().keys().size(), NetworkConfig::keys().size());
    }

    void roundTrip()
    {
        NetworkConfig changed;
        changed.primaryServer = QStringLiteral("127.0.0.1");
        changed.zncPort = 16000;
        changed.zncTls = false;
        changed.festiveAdminNicks = {QStringLiteral("ana")};
        changed.pointWebEndpointsAt(QStringLiteral("http://127.0.0.1:9"));
        NetworkConfig read;
        // Applied to a fresh object, so the changed values can come from the JSON alone.
        read.apply(changed.toJson());
        QCOMPARE(read.toJson(), changed.toJson());
        for (const QString &key : NetworkConfig::webEndpointKeys()) {
            QCOMPARE(read.toJson().value(key).toString(),
                     key == QLatin1String("mediaWebSocketUrl")
                         ? QStringLiteral("ws://127.0.0.1:9")
                         : QStringLiteral("http://127.0.0.1:9"));
        }
    }

    void webEndpointsAtLoopback_data()
    {
        QTest::addColumn<QByteArray>("json");
        // An unset variable gives an empty file name, the open fails and the row carries an empty
        // array, which the test rejects.
        QFile tests(qEnvironmentVariable("TERTULIX_NETWORK_CONFIG"));
        QTest::newRow("the tests' file")
            << (tests.open(QIODevice::ReadOnly) ? tests.readAll() : QByteArray());
        QTest::newRow("the local network's file") << localNetworkJson();
    }

    void webEndpointsAtLoopback()
    {
        QFETCH(QByteArray, json);
        const QJsonObject obj = readObject(json);
        QVERIFY2(!obj.isEmpty(), json.constData());
        for (const QString &key : NetworkConfig::webEndpointKeys()) {
            // Checked apart from the address because a missing key reads as an empty string and
            // would otherwise be reported as a wrong address.
            QVERIFY2(obj.contains(key), qPrintable(key + QStringLiteral(" left out")));
            QVERIFY2(isLoopback(obj.value(key).toString()),
                     qPrintable(key + QStringLiteral(": ") + obj.value(key).toString()));
        }
        // And as the app reads it.
        NetworkConfig config;
        // A correct file is not enough if a value is lost or changed on the way in, so the same
        // check runs on what apply() and toJson() give back.
        config.apply(obj);
        const QJsonObject applied = config.toJson();
        for (const QString &key : NetworkConfig::webEndpointKeys())
            QVERIFY(isLoopback(applied.value(key).toString()));
    }
};

QTEST_APPLESS_MAIN(TestNetworkConfig)
#include "tst_network_config.moc"
