#pragma once

#include "base/clock.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

// A newer release of the app, as the release host's API describes it.
struct ReleaseInfo
{
    QString currentVersion;
    QString latestVersion; // the tag without its "v"s
    QString downloadUrl;   // the chosen file, else the release page
    QString releaseNotes;  // "Sin notas de la versión" when the release has none
    QString releasePageUrl;
    QDateTime publishedAt;
    bool hasDownloadAsset = false;
};

struct UpdateCheckerTimings
{
    int timeoutMs = 10000;
    qint64 throttleMs = 86'400'000; // between checks that are not forced
};

// The latest release of the app's repository (GET <apiBase>/repos/<owner>/tertulix/releases/
// latest): newer than the running version or not. Nothing is asked without an owner (or with
// one that is not a plain account name), and a check that is not forced asks at most once a
// day. Every failure finds nothing.
class UpdateChecker
{
public:
    UpdateChecker(QNetworkAccessManager &network, QString apiBase, QString owner,
                  QString currentVersion, UpdateCheckerTimings timings = {},
                  Clock clock = systemClock());

    QCoro::Task<std::optional<ReleaseInfo>> fetchLatestRelease(bool force);

    // Dotted numbers compared as numbers, padded to three, a fourth ignored; a piece that is
    // not a plain number makes the answer false.
    static bool isNewerVersion(const QString &current, const QString &latest);
    // The release in an API answer when it is newer than `current`; none otherwise, and for a
    // body that lacks what is required. Only files for this platform are chosen: a name ending
    // in ".tar.gz" or holding "linux".
    static std::optional<ReleaseInfo> parseRelease(const QByteArray &body, const QString &current);
    static bool isPlainOwner(const QString &owner);

    const QString &currentVersion() const { return m_current; }

private:
    QNetworkAccessManager &m_network;
    QString m_base;
    QString m_owner;
    QString m_current;
    UpdateCheckerTimings m_timings;
    Clock m_clock;
    std::optional<Timestamp> m_lastCheck;
};
