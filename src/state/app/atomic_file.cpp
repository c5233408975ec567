#include "state/app/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace AtomicFile {

QString write(const QString &path, const QByteArray &data)
{
    const QFileInfo info(path);
    // A look at the folder is cheaper than asking to make it: mkdir takes the parent's lock
    // even when the folder is there, and the stores write the same files again and again.
    if (!QFileInfo(info.absolutePath()).isDir() && !QDir().mkpath(info.absolutePath()))
        return QStringLiteral("no se pudo crear la carpeta %1").arg(info.absolutePath());
    QSaveFile file(path);
    // Never fall back to writing the target in place.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(data) != data.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

ReadResult read(const QString &path)
{
    ReadResult result;
    QFile file(path);
    if (!file.exists())
        return result;
    result.exists = true;
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    result.data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        result.error = file.errorString();
    return result;
}

QString moveAside(const QString &path, const QString &folder)
{
    if (!QDir().mkpath(folder))
        return {};
    const QString base =
        QDir(folder).filePath(QFileInfo(path).fileName() + QStringLiteral(".damaged"));
    QString target = base;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = base + QLatin1Char('-') + QString::number(n);
    return QFile::rename(path, target) ? target : QString();
}

} // namespace AtomicFile
