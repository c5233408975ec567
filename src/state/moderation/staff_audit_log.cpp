/*
 * Rewrites the whole stored string list on each call: it is read, gets the new compact JSON entry
 * in front, is cut and written back.
 */
#include "state/moderation/staff_audit_log.h"

#include "state/app/preference_store.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace StaffAuditLog {

void record(PreferenceStore &preferences, const QString &action, const QString &target,
            const std::optional<QString> &detail, const Clock &clock)
{
    QJsonObject entry{
        {QStringLiteral("ts"),
         clock().toLocalDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))},
        {QStringLiteral("action"), action},
        {QStringLiteral("target"), target},
    };
    // Without a detail the key is left out, not written as null.
    if (detail)
        entry.insert(QStringLiteral("detail"), *detail);
    const QString key = QLatin1String(kKey);
    QStringList list = preferences.getStringList(key);
    list.prepend(QString::fromUtf8(QJsonDocument(entry).toJson(QJsonDocument::Compact)));
    // With 200 entries stored, the prepend makes 201 and the cut drops the last, oldest one.
    if (list.size() > kMaxEntries)
        list.resize(kMaxEntries);
    preferences.setStringList(key, list);
}

} // namespace StaffAuditLog
