/*
 * Renders a widget into a PNG file, creating the target folder first, and reports any step that
 * fails as an empty path.
 */
#include "snapshot.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

QString saveSnapshot(QWidget *widget, const QString &name)
{
    QString dir = qEnvironmentVariable("TERTULIX_SNAPSHOT_DIR");
    if (dir.isEmpty())
        dir = QStringLiteral(TERTULIX_BINARY_DIR "/snapshots");
    if (!QDir().mkpath(dir))
        return {};
    const QString path = dir + u'/' + name + QStringLiteral(".png");
    return widget->grab().save(path, "PNG") ? path : QString();
}
