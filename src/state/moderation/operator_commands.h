#pragma once

#include "state/moderation/operator_feedback.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class IRCService;

// The colours of the operator tools, as their rows and action buttons show them.
enum class OperatorColour { red, orange, purple, blue, teal, green, amber, primary };

// One text field of an operator command's dialog.
struct OperatorField
{
    enum class Kind { text, channel, port };
    QString label;
    QString hint;
    bool required = false;
    bool obscured = false; // a password: drawn as dots, never shown back
    int lines = 1;         // up to 3 for the free-text messages
    QString initial;
    Kind kind = Kind::text;
};

// One operator command with parameters: its dialog and what pressing its button sends.
struct OperatorCommandSpec
{
    QString command; // the word sent, upper case
    QString title;
    QList<OperatorField> fields;
    OperatorColour colour = OperatorColour::blue;
    // Sent as a private message to the network's operator service instead of a raw line.
    bool relayed = false;
    // The results dialog's title for the commands whose answer is collected; empty: a notice.
    QString resultsTitle;
    // A warning over the fields (DIE, RESTART), and the title's own colour then.
    QString warning;
    // The action button's label; the command word when empty.
    QString actionLabel;
};

// The 24 dialogs, in the operator menu's order.
const QList<OperatorCommandSpec> &operatorCommandSpecs();
// The row of that command word (any case), or null.
const OperatorCommandSpec *operatorCommandSpec(const QString &command);

// What pressing a dialog's button came to.
struct OperatorCommandRun
{
    OperatorOutcome outcome; // closeDialog and the notice (none for a results command)
    QString resultsTitle;    // set when the dialog gives way to its results dialog
    bool operator==(const OperatorCommandRun &) const = default;
};

// Runs the command with the fields' texts (in the spec's order; missing ones count as empty).
// Every value is trimmed; an empty optional field is absent. A missing required field, or a
// port that is not a whole number from 1 to 65535, does nothing and keeps the dialog open
// without a word; a line the service neither wrote nor queued keeps it open with "⚠️ No se
// pudo enviar el comando: <COMANDO>".
OperatorCommandRun runOperatorCommand(IRCService &irc, const OperatorCommandSpec &spec,
                                      const QStringList &values);

// A trimmed optional field: absent when empty.
inline std::optional<QString> presentText(const QString &value)
{
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

// The port text of CONNECT as a number, or 0 when it is not one (digits only, 1 to 65535).
int operatorPort(const QString &text);

// ---- The operator menu ----

struct OperatorMenuEntry
{
    enum class Action { staffPanel, webPanel, dialog, information };
    QString title; // the command word, or the entry's name
    QString subtitle;
    OperatorColour colour = OperatorColour::blue;
    Action action = Action::dialog;
    QString command; // for dialog and information
    bool closesMenu = false;
};

struct OperatorMenuSection
{
    QString title;
    QString icon; // a short emoji
    QList<OperatorMenuEntry> entries;
};

// The seven sections; the web panel's subtitle is its host.
QList<OperatorMenuSection> operatorMenuSections(const QString &webPanelHost);
// https://<host>/unrealircd-webpanel/login/?timeout=1&redirect=... (the users page).
QString operatorWebPanelUrl(const QString &host);

// An information command of the menu (REHASH, TIME, LUSERS, ADMIN, VERSION, MOTD, MAP, LINKS):
// sent at once; its results dialog's title, or for VERSION its notice.
struct InformationRun
{
    QString resultsTitle;
    OperatorNotice notice;
};
InformationRun runInformationCommand(IRCService &irc, const QString &command);
