#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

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
