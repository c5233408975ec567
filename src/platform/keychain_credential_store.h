#pragma once

#include "base/platform_sources.h"

#include <QString>

// Secrets in the system's keychain through qtkeychain (on Linux the Secret Service: GNOME
// Keyring, KWallet, KeePassXC, ...), loaded as a module by the first secret asked for. The insecure fallback to a plain settings file stays off:
// where no keychain answers, the caller gets a Spanish text and nothing is written.
class KeychainCredentialStore : public CredentialStore
{
    Q_OBJECT
public:
    explicit KeychainCredentialStore(QString service = QStringLiteral("Tertulix"),
                                     QObject *parent = nullptr);

    QCoro::Task<CredentialRead> readSecret(QString key) override;
    QCoro::Task<QString> writeSecret(QString key, QString secret) override;
    QCoro::Task<QString> deleteSecret(QString key) override;

    QString service() const { return m_service; }

private:
    QString m_service;
};
