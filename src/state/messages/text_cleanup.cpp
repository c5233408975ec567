/*
 * Turns an HTML fragment into plain text, with tags removed before entities are decoded so that a
 * "<" born from "&lt;" isn't taken for a tag.
 */
#include "state/messages/text_cleanup.h"

#include <QRegularExpression>

namespace TextCleanup {

QString stripHtml(const QString &text)
{
    // A "<" with no ">" after it doesn't match and stays.
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    QString out = text;
    out.remove(tags);
    // &amp; first: an escaped entity such as "&amp;lt;" ends as "<".
    out.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    out.replace(QLatin1String("&amp;"), QLatin1String("&"));
    out.replace(QLatin1String("&lt;"), QLatin1String("<"));
    out.replace(QLatin1String("&gt;"), QLatin1String(">"));
    out.replace(QLatin1String("&quot;"), QLatin1String("\""));
    out.replace(QLatin1String("&#39;"), QLatin1String("'"));
    return out.trimmed();
}

} // namespace TextCleanup
