#pragma once

#include "log.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>

using ListenerHandle = quint64;

// An ordered list of callbacks. Each may be tied to a QObject: once that object is destroyed
// its callback is never called again, so no listener outlives its screen.
//
// Unguarded lists let a throwing callback end the notification (the exception reaches the
// caller); guarded lists catch per callback and, when given an error text, log it with
// "<error>" replaced by the exception's message.
template<typename... Args> class ListenerList
{
public:
    // Callbacks take the values by reference: a notification copies nothing per listener.
    using Callback = std::function<void(const Args &...)>;

    ListenerList() = default;
    explicit ListenerList(bool guarded, QString errorLog = {})
        : m_guarded(guarded)
        , m_errorLog(std::move(errorLog))
    {}

    ListenerHandle add(QObject *context, Callback cb)
    {
        prune();
        const ListenerHandle h = ++m_nextHandle;
        m_entries.append(Entry{h, QPointer<QObject>(context), context != nullptr, std::move(cb)});
        return h;
    }
    ListenerHandle add(Callback cb) { return add(nullptr, std::move(cb)); }

    bool remove(ListenerHandle h)
    {
        for (qsizetype i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].handle == h) {
                m_entries.removeAt(i);
                return true;
            }
        }
        return false;
    }

    // Removes every callback tied to the context.
    void removeAll(QObject *context)
    {
        m_entries.removeIf(
            [context](const Entry &e) { return e.hasContext && e.context == context; });
    }

    void clear() { m_entries.clear(); }

    qsizetype size() const
    {
        qsizetype n = 0;
        for (const Entry &e : m_entries)
            n += alive(e) ? 1 : 0;
        return n;
    }
    bool isEmpty() const { return size() == 0; }
    bool guarded() const { return m_guarded; }

    void notify(const Args &...args) const
    {
        // A copy, so a callback may add or remove listeners while we walk.
        const QList<Entry> copy = m_entries;
        for (const Entry &e : copy) {
            if (!alive(e))
                continue;
            if (!m_guarded) {
                e.callback(args...);
                continue;
            }
            try {
                e.callback(args...);
            } catch (const std::exception &ex) {
                logError(QString::fromUtf8(ex.what()));
            } catch (...) {
                logError(QStringLiteral("error desconocido"));
            }
        }
    }

private:
    struct Entry
    {
        ListenerHandle handle;
        QPointer<QObject> context;
        bool hasContext;
        Callback callback;
    };

    static bool alive(const Entry &e) { return !e.hasContext || !e.context.isNull(); }

    void prune()
    {
        m_entries.removeIf([](const Entry &e) { return !alive(e); });
    }

    void logError(const QString &error) const
    {
        if (!m_errorLog.isEmpty())
            TLOG(QString(m_errorLog).replace(QLatin1String("<error>"), error));
    }

    QList<Entry> m_entries;
    ListenerHandle m_nextHandle = 0;
    bool m_guarded = false;
    QString m_errorLog;
};
