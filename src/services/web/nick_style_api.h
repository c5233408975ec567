#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

// One nick's published style: aura, colour, avatar hash, gender, presence, letter colours.
struct NickStyle
{
    QString aura = QStringLiteral("none");
    std::optional<qint64> color;
    std::optional<QString> avatarHash;
    std::optional<QString> gender;
    std::optional<QString> presence;
    std::optional<QList<qint64>> letters; // at most 32; an empty list is none

    // A field of the wrong JSON type reads as absent; the rest of the record holds.
    static NickStyle fromJson(const QJsonValue &value);
    NickStyle withLetters(const QList<qint64> &letters) const;
    bool operator==(const NickStyle &other) const = default;
};

// The style endpoint of the web API ("/api/nick_style.php") under the network's web API base
// (`apiBase`). Failures give empty answers.
namespace NickStyleApi {

constexpr int kTimeoutMs = 8000;
constexpr int kMaxNicks = 100;

// The GET's query: the nicks joined by "," as one form-encoded component, then a cache breaker.
QByteArray fetchQuery(const QStringList &nicks, qint64 nowMs);
QCoro::Task<QHash<QString, NickStyle>> fetchStyles(QNetworkAccessManager &network, QString apiBase,
                                                   QStringList nicks);
// Parses an answer body: member keys as sent; a non-object member is the no-style value.
std::optional<QHash<QString, NickStyle>> parseAnswer(const QByteArray &body);

struct OwnStyle
{
    QString aura = QStringLiteral("none");
    std::optional<qint64> color;
    std::optional<QString> gender; // code "M", "F", "O"
    std::optional<QString> presence;
};
QJsonObject styleBody(const QString &nick, const OwnStyle &style,
                      const std::optional<QString> &avatarHash,
                      std::optional<qint64> presenceAt);
QCoro::Task<void> publishStyle(QNetworkAccessManager &network, QString apiBase, QString nick,
                               OwnStyle style, std::optional<QString> avatarHash,
                               std::optional<qint64> presenceAt);
QCoro::Task<void> publishPresence(QNetworkAccessManager &network, QString apiBase, QString nick,
                                  QString presence, qint64 presenceAt);
QCoro::Task<bool> saveLetters(QNetworkAccessManager &network, QString apiBase, QString nick,
                              std::optional<QList<qint64>> letters);

// "♂"/"M" → "M", "♀"/"F" → "F", "⚧"/"O" → "O" (any case), else none.
std::optional<QString> genderCode(const QString &gender);

} // namespace NickStyleApi
