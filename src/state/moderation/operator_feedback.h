#pragma once

#include <QString>

// A short notice an operator tool shows: its text, how long, and its look.
struct OperatorNotice
{
    enum class Look { plain, success, error, operatorOrange };
    QString text;
    int durationMs = 0;
    Look look = Look::plain;
    bool operator==(const OperatorNotice &) const = default;
};

// What pressing a dialog's action came to: whether the dialog closes, and its notice (empty
// text: none).
struct OperatorOutcome
{
    bool closeDialog = false;
    OperatorNotice notice;
    bool operator==(const OperatorOutcome &) const = default;
};

namespace OperatorTexts {
inline QString noPermission()
{
    return QStringLiteral("No tienes permiso para usar herramientas de IRCop");
}
inline constexpr int kNoPermissionMs = 3000;
// A line the service neither wrote nor queued (offline, or a field that is not one word).
inline OperatorNotice notSent(const QString &command)
{
    return {QStringLiteral("⚠️ No se pudo enviar el comando: ") + command, 3000,
            OperatorNotice::Look::error};
}
} // namespace OperatorTexts
