#pragma once

#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

class IRCService;
class QNetworkAccessManager;

// The hub's list of avatar versions: hashes whose version moved since the last poll are
// reported to the service, which tells the views of that nick to reload.
namespace AvatarHubCheck {

// The (hash, version) pairs of an answer in order; none for a malformed one.
std::optional<QList<QPair<QString, int>>> parseVersions(const QByteArray &body);
// Stores each version; returns the hashes whose known version changed.
QStringList applyVersions(QHash<QString, int> &known, const QList<QPair<QString, int>> &versions);
QCoro::Task<void> check(IRCService &irc, QNetworkAccessManager &network);

} // namespace AvatarHubCheck
