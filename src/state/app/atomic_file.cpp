#include "state/app/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <atomic>
#include <optional>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace AtomicFile {

namespace {

#ifdef Q_OS_LINUX

// Where the file system cannot swap two names at once: every write goes through QSaveFile.
std::atomic<bool> g_swapUnsupported{false};

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

class Fd
{
public:
    explicit Fd(int fd)
        : m_fd(fd)
    {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

bool writeAll(int fd, const QByteArray &data)
{
    const char *p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

// Writing a new file and renaming it over the old one makes the file system find a free
// inode and free the old one on every save, which on a busy file system is most of what a
// small save costs. Here the file keeps a hidden empty companion beside it: the new bytes go
// into the companion, are flushed to disk, and the two names are swapped in one step
// (renameat2's exchange), so the file is always whole, old or new, as with a rename. The
// companion, now holding the old bytes, is emptied at once. The same two inodes serve every
// save. Returns nothing where this way does not apply (a link, an odd file, a file system
// without the exchange): the caller then goes QSaveFile's way.
std::optional<QString> writeThroughSpare(const QString &path, const QByteArray &data)
{
    if (g_swapUnsupported.load(std::memory_order_relaxed))
        return std::nullopt;
    const QFileInfo info(path);
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    const QByteArray spare =
        QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                          QStringLiteral(".spare"));
    const QByteArray folder = QFile::encodeName(info.absolutePath());

    // Two processes on one profile: their swaps in this folder take turns.
    const Fd dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0)
        return std::nullopt;
    while (::flock(dir.get(), LOCK_EX) != 0) {
        if (errno != EINTR)
            return std::nullopt;
    }

    struct stat now;
    const bool exists = ::lstat(target.constData(), &now) == 0;
    if (!exists && errno != ENOENT)
        return std::nullopt;
    if (exists && (!S_ISREG(now.st_mode) || now.st_nlink != 1))
        return std::nullopt;
    const mode_t mode = exists ? (now.st_mode & 07777) : 0666;
    const Fd fd(::open(spare.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, mode));
    if (fd.get() < 0)
        return std::nullopt;
    struct stat held;
    if (::fstat(fd.get(), &held) != 0 || !S_ISREG(held.st_mode) || held.st_nlink != 1)
        return std::nullopt;
    // The companion takes the file's place: it takes its permissions too.
    if (exists && (held.st_mode & 07777) != mode && ::fchmod(fd.get(), mode) != 0)
        return std::nullopt;
    if (::ftruncate(fd.get(), 0) != 0)
        return std::nullopt;
    if (!writeAll(fd.get(), data) || ::fdatasync(fd.get()) != 0) {
        const int error = errno;
        (void)::ftruncate(fd.get(), 0);
        return errorText(error);
    }
    if (!exists) {
        // The first save: the companion becomes the file; the next save makes a new one.
        if (::rename(spare.constData(), target.constData()) != 0) {
            const int error = errno;
            (void)::ftruncate(fd.get(), 0);
            return errorText(error);
        }
        return QString();
    }
    if (::renameat2(AT_FDCWD, spare.constData(), AT_FDCWD, target.constData(),
                    RENAME_EXCHANGE) != 0) {
        const int error = errno;
        (void)::ftruncate(fd.get(), 0);
        if (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP) {
            g_swapUnsupported.store(true, std::memory_order_relaxed);
            ::unlink(spare.constData());
            return std::nullopt;
        }
        return errorText(error);
    }
    // The old bytes leave the disk as they would have with the old file: a deleted message
    // lives on in no companion.
    const Fd old(::open(spare.constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
    if (old.get() >= 0)
        (void)::ftruncate(old.get(), 0);
    return QString();
}

#endif

} // namespace

QString write(const QString &path, const QByteArray &data)
{
    const QFileInfo info(path);
    // A look at the folder is cheaper than asking to make it: mkdir takes the parent's lock
    // even when the folder is there, and the stores write the same files again and again.
    if (!QFileInfo(info.absolutePath()).isDir() && !QDir().mkpath(info.absolutePath()))
        return QStringLiteral("no se pudo crear la carpeta %1").arg(info.absolutePath());
#ifdef Q_OS_LINUX
    if (const std::optional<QString> done = writeThroughSpare(path, data))
        return *done;
#endif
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

bool remove(const QString &path)
{
    const QFileInfo info(path);
    QFile::remove(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                  QStringLiteral(".spare"));
    return QFile::remove(path) || !QFileInfo::exists(path);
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
