/*
 * Carries the last login between the form and two stores: nick, channel and flags go to the
 * preferences, the password to the secure credential store. load() gives a password back only when
 * the remember flag is on and the nick kept with the password equals the last nick. save() writes
 * that pair, and forgetPassword() takes it away again. All three are coroutines that suspend while
 * the secure store works, and they turn the errors it returns into a text for the user or a log
 * line.
 */
#include "state/login/login_preferences.h"

#include "base/log.h"
#include "base/platform_sources.h"
#include "state/app/preference_store.h"
#include "state/login/nick_rules.h"

#include <QPointer>

namespace LoginPreferences {

namespace {

QString key(const char *k)
{
    return QString::fromLatin1(k);
}

} // namespace

QString noSecureStoreText()
{
    return QStringLiteral("No hay un almacén seguro de contraseñas en este sistema: la contraseña "
                          "no se ha guardado.");
}

QCoro::Task<SavedLogin> load(PreferenceStore &preferences, CredentialStore *credentialStore)
{
    SavedLogin saved;
    // A QPointer turns null if the store is destroyed while this coroutine is suspended, so the
    // null checks below cover both a system without a store and one that went away.
    QPointer<CredentialStore> credentials = credentialStore;

    const QString lastNick = preferences.getString(key(kLastNick)).trimmed();
    const QString lastChannel = preferences.getString(key(kLastChannel)).trimmed();
    if (!lastNick.isEmpty()) {
        saved.nick = lastNick;
        if (NickRules::isGuestNick(lastNick))
            TLOG(QStringLiteral("🔍 [LOGIN] Nick de invitado reutilizado: %1").arg(lastNick));
        else
            TLOG(QStringLiteral("🔍 [LOGIN] Nick restaurado: %1").arg(lastNick));
    }
    // The "#" is added only when missing: "music" and "#music" both come back as "#music".
    if (!lastChannel.isEmpty())
        saved.channel = lastChannel.startsWith(u'#') ? lastChannel : u'#' + lastChannel;
    // An absent key leaves the optional empty, so the form can tell "never chosen" from a stored
    // false.
    if (preferences.contains(key(kRememberIdentify)))
        saved.rememberIdentify = preferences.getBool(key(kRememberIdentify));

    // A password in the clear from an older version: into the secure store, then out of the
    // preferences. Until the secure store has it, it stays where it was.
    const QString legacy = preferences.getString(key(kIdentifyPasswordKey));
    std::optional<QString> password;
    if (!legacy.isEmpty()) {
        // The old password is usable for this login even if the move below fails, and once it is
        // set the secure store is not read again.
        password = legacy;
        if (credentials) {
            const QString error =
                co_await credentials->writeSecret(key(kIdentifyPasswordKey), legacy);
            if (error.isEmpty()) {
                preferences.remove(key(kIdentifyPasswordKey));
                TLOG(QStringLiteral("🔐 [LOGIN] Contraseña movida al almacén seguro"));
            } else {
                TLOG(
                    QStringLiteral("🔐 [LOGIN] No se pudo mover la contraseña al almacén seguro: %1")
                        .arg(error));
            }
        }
    }

    // The password is offered only when it was kept for this very nick. With a last nick "Luna"
    // and a kept nick "Sol" nothing is read and saved.password stays empty.
    if (saved.rememberIdentify.value_or(false) && !lastNick.isEmpty()) {
        const QString identifyNick = preferences.getString(key(kIdentifyNick)).trimmed();
        if (identifyNick == lastNick) {
            if (!password) {
                if (!credentials) {
                    saved.credentialError = noSecureStoreText();
                } else {
                    const CredentialRead read =
                        co_await credentials->readSecret(key(kIdentifyPasswordKey));
                    if (!read.ok())
                        saved.credentialError = read.error;
                    else
                        password = read.secret;
                }
            }
            // An empty secret counts as none, with no error for the user.
            if (password && !password->isEmpty())
                saved.password = *password;
        }
    }

    if (preferences.contains(key(kAutoReconnectEnabled)))
        saved.reconnectOnOpen = preferences.getBool(key(kAutoReconnectEnabled));
    // Only a stored false means the user logged out. A missing key, as on a first start, does not;
    // logout() writes false and a completed login writes true.
    saved.userDisconnected =
        preferences.contains(key(kAutoReconnect)) && !preferences.getBool(key(kAutoReconnect));

    const bool age = preferences.getBool(key(kAgeOver14));
    const bool rules = preferences.getBool(key(kRulesAccepted));
    if (age || rules)
        TLOG(QStringLiteral("🔍 [LOGIN] Confirmación normas/edad restaurada del navegador (age: "
                            "%1, rules: %2)")
                 .arg(age ? QStringLiteral("true") : QStringLiteral("false"),
                      rules ? QStringLiteral("true") : QStringLiteral("false")));
    co_return saved;
}

QCoro::Task<QString> save(PreferenceStore &preferences, CredentialStore *credentialStore,
                          QString nick, QString channel, bool rememberIdentify,
                          std::optional<QString> password)
{
    QPointer<CredentialStore> credentials = credentialStore;
    const QString cleanNick = nick.trimmed();
    const QString cleanChannel = channel.trimmed();
    // The nick is overwritten even when it is empty, whereas an empty channel leaves the stored
    // one in place.
    preferences.setString(key(kLastNick), cleanNick);
    if (!cleanChannel.isEmpty())
        preferences.setString(key(kLastChannel), cleanChannel);
    preferences.setBool(key(kRememberIdentify), rememberIdentify);

    QString userError;
    const QString secret = password.value_or(QString());
    // Remembering without a password falls through both branches: what was kept earlier is neither
    // replaced nor removed. A caller that wants it gone calls forgetPassword() itself.
    if (rememberIdentify && !secret.isEmpty()) {
        if (NickRules::isGuestNick(cleanNick)) {
            // A guest nick is anybody's next time: its password is not kept.
            TLOG(QStringLiteral("🔐 [LOGIN] Nick de invitado: la contraseña no se guarda"));
            co_return QString();
        }
        if (!credentials)
            co_return noSecureStoreText();
        const QString error = co_await credentials->writeSecret(key(kIdentifyPasswordKey), secret);
        if (error.isEmpty()) {
            // The nick is recorded only after the secret has been written. If the write fails, the
            // old kept nick remains, and load() does not pair the new nick with a password that
            // was not stored for it.
            preferences.setString(key(kIdentifyNick), cleanNick);
        } else {
            TLOG(QStringLiteral("🔍 [LOGIN] Error guardando preferencias: %1").arg(error));
            userError = error;
        }
    } else if (!rememberIdentify) {
        auto forgetting = forgetPassword(preferences, credentials);
        co_await std::move(forgetting);
    }
    co_return userError;
}

QCoro::Task<> forgetPassword(PreferenceStore &preferences, CredentialStore *credentialStore)
{
    QPointer<CredentialStore> credentials = credentialStore;
    // The preferences go first and without suspending, so load() stops offering the password even
    // if the deletion in the secure store then fails; that failure is only logged.
    preferences.remove(key(kIdentifyNick));
    preferences.remove(key(kIdentifyPasswordKey));
    if (credentials) {
        const QString error = co_await credentials->deleteSecret(key(kIdentifyPasswordKey));
        if (!error.isEmpty())
            TLOG(QStringLiteral("🔍 [LOGIN] Error guardando preferencias: %1").arg(error));
    }
}

} // namespace LoginPreferences
