#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class CredentialStore;
class PreferenceStore;

// What the login form restores from the last successful login.
struct SavedLogin
{
    QString nick;    // trimmed; empty when none was saved
    QString channel; // trimmed, with "#" in front; empty when none
    std::optional<bool> rememberIdentify;
    // From the secure store, and only for the saved nick when remembering.
    QString password;
    std::optional<bool> reconnectOnOpen;
    // The last connection ended by the user's own logout.
    bool userDisconnected = false;
    // Why the stored password could not be read, for the user; empty when it could.
    QString credentialError;
};

// The login keys of the preference store. The NickServ password never lives there: it goes to
// the secure credential store under kIdentifyPasswordKey.
namespace LoginPreferences {

inline constexpr const char *kLastNick = "login_last_nick";
inline constexpr const char *kLastChannel = "login_last_channel";
inline constexpr const char *kRememberIdentify = "login_remember_identify";
inline constexpr const char *kIdentifyNick = "login_identify_nick";
inline constexpr const char *kIdentifyPasswordKey = "login_identify_password";
inline constexpr const char *kAutoReconnectEnabled = "login_auto_reconnect_enabled";
inline constexpr const char *kAutoReconnect = "login_auto_reconnect";
inline constexpr const char *kAgeOver14 = "login_age_over14";
inline constexpr const char *kRulesAccepted = "login_rules_accepted";

// Reads the saved login. A password an older version left in the preference store is moved
// to the secure store and removed from the preferences only once the secure store has it.
// Never throws. credentials may be null (no secure store on this system).
QCoro::Task<SavedLogin> load(PreferenceStore &preferences, CredentialStore *credentials);

// After a successful connect: the last nick and channel, the remember flag and, when
// remembering with a password, the nick and the password (secure store only); not
// remembering removes both. A guest nick never gets a stored password. Returns a text for the
// user when the password could not be kept securely, else empty. Never throws.
QCoro::Task<QString> save(PreferenceStore &preferences, CredentialStore *credentials, QString nick,
                          QString channel, bool rememberIdentify, std::optional<QString> password);

// Removes the kept nick and password (preferences and secure store). Never throws.
QCoro::Task<> forgetPassword(PreferenceStore &preferences, CredentialStore *credentials);

// The user's text when there is no secure store at all.
QString noSecureStoreText();

} // namespace LoginPreferences
