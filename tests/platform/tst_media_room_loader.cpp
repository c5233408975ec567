// The calls module loaded on the first call, as the app does: nothing of the web engine is in
// the process before it; the module then uses the network it is handed and the process's log.
// A missing module is a failed call, not a crash.
#include "base/log.h"
#include "models/network_config.h"
#include "platform/media_room_loader.h"
#include "support/local_http_peer.h"
#include "support/local_websocket_peer.h"
#include "support/log_sink.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <memory>
#include <optional>

namespace {

bool webEngineMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains("libQt6WebEngineCore");
}

std::optional<bool> finish(QCoro::Task<bool> task, int timeoutMs)
{
    auto result = std::make_shared<std::optional<bool>>();
    task.then([result](bool value) { *result = value; });
    QTest::qWaitFor([&] { return result->has_value(); }, timeoutMs);
    return *result;
}

} // namespace

class TestMediaRoomLoader : public QObject
{
    Q_OBJECT

    QStringList m_log;

private Q_SLOTS:
    void initTestCase()
    {
        Log::setEnabled(true);
        Log::setSink([this](const QString &line) { m_log.append(line); });
    }
    void cleanupTestCase()
    {
        Log::setSink({});
    }

    // Paths that are not there, or not absolute, are never loaded; the call fails and the
    // next one does not look again.
    void missingModule()
    {
        NetworkConfig closed;
        closed.pointWebEndpointsAt(QStringLiteral("http://127.0.0.1:9"));
        MediaRoomLoader media(closed, {QStringLiteral("/nonexistent/libtertulix-media.so"),
                                       QStringLiteral("libtertulix-media.so")});
        QCOMPARE(finish(media.connect(QStringLiteral("sala"), QStringLiteral("Ana"), true), 5000),
                 std::optional<bool>(false));
        QCOMPARE(finish(media.setMicrophone(true), 5000), std::optional<bool>(false));
        QVERIFY(!media.service());
        QVERIFY(!media.hasRoom());
        QVERIFY(media.participants().isEmpty());
        media.disconnect();
        QVERIFY(!webEngineMapped());
    }

    // The first connect loads the module; its page reaches the socket named in the network the
    // loader was given, with the token from its token endpoint, and logs through the process's
    // log.
    void firstCallLoadsTheModule()
    {
        QVERIFY(!webEngineMapped());
        LocalHttpPeer http;
        QVERIFY(http.listen());
        http.setResponse("POST", QStringLiteral("/token"),
                         LocalHttpPeer::Response::of(
                             QJsonDocument(QJsonObject{{QStringLiteral("token"),
                                                        QStringLiteral("tok-loader")}})
                                 .toJson(QJsonDocument::Compact)));
        LocalWebSocketPeer socket{LocalWebSocketPeer::Mode::refuse};
        QVERIFY(socket.listen());
        NetworkConfig config;
        config.pointWebEndpointsAt(QStringLiteral("http://127.0.0.1:9"));
        config.mediaServiceBase = http.baseUrl().toString();
        config.mediaWebSocketUrl = socket.url();
        config.mediaKeyPrefix = QStringLiteral("Pq7xKm2Rt9Vw4Ns");

        MediaRoomLoader media(config, {QStringLiteral("/nonexistent/libtertulix-media.so"),
                                       QStringLiteral(TERTULIX_MEDIA_MODULE)});
        QVERIFY(!webEngineMapped());
        m_log.clear();
        const auto ok = finish(media.connect(QStringLiteral("channel_Madrid_1700000000"),
                                             QStringLiteral("Ana"), true),
                               120000);
        QVERIFY2(ok.has_value(), "the connect never ended");
        QCOMPARE(*ok, false);
        QVERIFY(media.service());
        QVERIFY(webEngineMapped());
        QCOMPARE(http.requests().size(), 1);
        QVERIFY(socket.upgrades() >= 1);
        QCOMPARE(socket.requests().first().query.queryItemValue(QStringLiteral("access_token")),
                 QStringLiteral("tok-loader"));
        QVERIFY(!media.hasRoom());
        const auto logged = [&](const QString &what) {
            return std::any_of(m_log.cbegin(), m_log.cend(),
                               [&](const QString &l) { return l.contains(what); });
        };
        QVERIFY(logged(QStringLiteral("Módulo de llamadas cargado")));
        // Written by the module's own code.
        QVERIFY(logged(QStringLiteral("❌ [LiveKit] Connection error")));
    }
};

QTEST_MAIN(TestMediaRoomLoader)
#include "tst_media_room_loader.moc"
