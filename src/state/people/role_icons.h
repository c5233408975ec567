#pragma once

#include "state/app/state_notifier.h"
#include "state/messages/role_badges.h"

#include <QList>
#include <QMap>
#include <QString>
#include <optional>

class PreferenceStore;

// The role icons members carry (owner, admin, operator, half-operator, voice, member, robot):
// emoji or an http(s) image address. Held in memory only; every start uses the defaults.
namespace RoleIcons {

enum class Role { owner, op, halfOp, voice, member, robot };

// The set with that role's icon replaced; the admin icon always goes back to its default.
RoleBadges copyWith(const RoleBadges &set, Role role, const QString &icon);
bool isImageAddress(const QString &icon);

struct Choice
{
    QString name;
    QString code;
};
// The twelve image choices of the editor, in order.
const QList<Choice> &joyPixelsChoices();
// <base>/joypixels/assets/9.0/png/unicode/64/<code>.png; a typed code is lower-cased, its
// "u+" removed and blanks turned into "-". None for an empty code or one with other than hex
// digits and "-" (it goes into an address).
std::optional<QString> joyPixelsAddress(const QString &base, const QString &typedCode);

} // namespace RoleIcons

using RoleIconNotifier = ValueNotifier<RoleBadges>;

// Icons the user gives single nicks, by lower-cased nick, under "user_custom_icons" (one JSON
// object of texts). A value is an emoji or "asset:<path>" of the app's own images. A bad entry
// is skipped and logged; a stored text that is not a JSON object is kept aside under
// "user_custom_icons_damaged" before anything can replace it.
class CustomIconNotifier : public StateNotifier
{
    Q_OBJECT
public:
    static constexpr const char *kKey = "user_custom_icons";

    explicit CustomIconNotifier(PreferenceStore &preferences, QObject *parent = nullptr);

    const QMap<QString, QString> &value() const { return m_icons; }
    std::optional<QString> iconFor(const QString &nick) const;
    void setIcon(const QString &nick, const QString &icon);
    void removeIcon(const QString &nick);

    // The resource path of an "asset:" value ("asset:assets/x.png" -> ":/assets/x.png"); none
    // for anything that is not a plain relative path inside the app's resources.
    static std::optional<QString> assetPath(const QString &icon);

private:
    void load();
    void publish(QMap<QString, QString> next);

    PreferenceStore &m_preferences;
    QMap<QString, QString> m_icons;
};
