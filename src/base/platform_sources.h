#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>
#include <qcoro/qcorotask.h>

// What the IRC service needs of the platform, so that the service layer never includes the
// platform layer: the platform implements these and the app hands them over.

// The app came back (resume after sleep) or the system asks it to quit.
class LifecycleSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void resumed();
    void exitRequested();
};

// The kinds of network now available ("wifi", "ethernet", "mobile", "none", ...), reported on
// every change.
class ConnectivitySource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Starts watching; false with a reason when there is nothing to watch.
    virtual bool start(QString *error) = 0;

Q_SIGNALS:
    void kindsChanged(const QStringList &kinds);
};

// The system's notification service and the launcher badge. A call that fails throws AppError;
// the app's SystemNotifier swallows every failure.
class NotificationChannel : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QCoro::Task<> initialize() = 0;
    virtual QCoro::Task<> showNotification(std::optional<QString> title,
                                           std::optional<QString> body,
                                           std::optional<QString> subtitle) = 0;
    virtual QCoro::Task<> updateBadge(int count) = 0;
};

// What a secret read gives: the secret (none when nothing is stored under the key), or a text
// for the user when the secure store could not answer.
struct CredentialRead
{
    std::optional<QString> secret;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// Passwords and access keys, kept only by the system's secure store. Where it is unavailable the
// calls return a Spanish text for the user and nothing is kept anywhere else.
class CredentialStore : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QCoro::Task<CredentialRead> readSecret(QString key) = 0;
    // Empty text when done; otherwise why not, for the user.
    virtual QCoro::Task<QString> writeSecret(QString key, QString secret) = 0;
    // Removing a key that holds nothing is done, not an error.
    virtual QCoro::Task<QString> deleteSecret(QString key) = 0;
};

// The handle of a running background keep-alive service. Some platforms run it in the
// foreground with a persistent notification; others have neither.
class BackgroundServiceHandle : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool hasForegroundMode() const = 0;
    virtual QCoro::Task<> setForeground(bool on) = 0;
    // The persistent notification; only for handles with a foreground mode.
    virtual void setNotification(const QString &title, const QString &text) = 0;
    virtual void stopService() = 0;

Q_SIGNALS:
    // An event from the app's side: a method name and, when one was sent, its argument map.
    void eventReceived(const QString &method, const std::optional<QVariantMap> &payload);
};
