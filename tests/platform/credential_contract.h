#pragma once

// What every CredentialStore promises, checked against any implementation, and an in-memory
// store for tests of the code that uses one.
#include "base/platform_sources.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QTest>
#include <qcoro/qcorotask.h>

class MemoryCredentialStore : public CredentialStore
{
public:
    // While unavailable every call answers with the error and nothing is kept.
    QString unavailableError;
    QHash<QString, QString> secrets;

    QCoro::Task<CredentialRead> readSecret(QString key) override
    {
        CredentialRead result;
        if (!unavailableError.isEmpty())
            result.error = unavailableError;
        else if (secrets.contains(key))
            result.secret = secrets.value(key);
        co_return result;
    }
    QCoro::Task<QString> writeSecret(QString key, QString secret) override
    {
        if (!unavailableError.isEmpty())
            co_return QString(unavailableError); // a copy: QCoro moves from an lvalue
        secrets.insert(key, secret);
        co_return QString();
    }
    QCoro::Task<QString> deleteSecret(QString key) override
    {
        if (!unavailableError.isEmpty())
            co_return QString(unavailableError); // a copy: QCoro moves from an lvalue
        secrets.remove(key);
        co_return QString();
    }
};

namespace CredentialContract {

inline CredentialRead read(CredentialStore &store, const QString &key)
{
    return QCoro::waitFor(store.readSecret(key));
}

inline QString write(CredentialStore &store, const QString &key, const QString &secret)
{
    return QCoro::waitFor(store.writeSecret(key, secret));
}

inline QString remove(CredentialStore &store, const QString &key)
{
    return QCoro::waitFor(store.deleteSecret(key));
}

// Write, read back, overwrite, keep keys apart, delete, delete again.
inline void checkAvailable(CredentialStore &store, const QString &prefix)
{
    const QString a = prefix + QStringLiteral("/nickserv/Ana");
    const QString b = prefix + QStringLiteral("/znc/Ana");

    CredentialRead missing = read(store, a);
    QVERIFY2(missing.ok(), qPrintable(missing.error));
    QCOMPARE(missing.secret, std::nullopt);

    QCOMPARE(write(store, a, QStringLiteral("primera")), QString());
    QCOMPARE(read(store, a).secret, std::optional<QString>(QStringLiteral("primera")));
    const QString unicode = QStringLiteral("contraseña ñ 🔑 \"'");
    QCOMPARE(write(store, a, unicode), QString());
    QCOMPARE(write(store, b, QStringLiteral("otra")), QString());
    QCOMPARE(read(store, a).secret, std::optional<QString>(unicode));
    QCOMPARE(read(store, b).secret, std::optional<QString>(QStringLiteral("otra")));

    QCOMPARE(remove(store, a), QString());
    const CredentialRead gone = read(store, a);
    QVERIFY(gone.ok());
    QCOMPARE(gone.secret, std::nullopt);
    QCOMPARE(read(store, b).secret, std::optional<QString>(QStringLiteral("otra")));
    QCOMPARE(remove(store, a), QString()); // nothing there: still done
    QCOMPARE(remove(store, b), QString());
}

// Every call answers with a text for the user; nothing is kept.
inline void checkUnavailable(CredentialStore &store, const QString &key, const QString &secret)
{
    const QString writeError = write(store, key, secret);
    QVERIFY(!writeError.isEmpty());
    QVERIFY2(!writeError.contains(secret), qPrintable(writeError));
    const CredentialRead after = read(store, key);
    QVERIFY(!after.ok());
    QCOMPARE(after.secret, std::nullopt);
    QVERIFY(!remove(store, key).isEmpty());
}

// No file under the folder holds the text.
inline bool appearsInFiles(const QString &folder, const QString &text)
{
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text.toUtf8()))
            return true;
    }
    return false;
}

} // namespace CredentialContract
