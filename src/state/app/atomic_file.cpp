#include "state/app/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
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

// pwrite from the start: the bytes land in blocks (and cached pages) the file already has.
bool writeAllAt(int fd, const char *p, qsizetype left)
{
    off_t at = 0;
    while (left > 0) {
        const ssize_t n = ::pwrite(fd, p, size_t(left), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
        at += n;
    }
    return true;
}

// Zeros over the first `size` bytes, for the old text the companion holds after a swap.
bool zeroFill(int fd, qsizetype size)
{
    static const QByteArray zeros(64 * 1024, '\0');
    off_t at = 0;
    while (size > 0) {
        const qsizetype chunk = std::min(size, zeros.size());
        const ssize_t n = ::pwrite(fd, zeros.constData(), size_t(chunk), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        size -= n;
        at += n;
    }
    return true;
}

// Writing a new file and renaming it over the old one makes the file system find a free
// inode and free the old one on every save, which on a busy file system is most of what a
// small save costs. Here the file keeps a hidden companion beside it: the new bytes go over
// the companion's own, are flushed to disk, and the two names are swapped in one step
// (renameat2's exchange), so the file is always whole, old or new, as with a rename. The
// companion, now holding the old bytes, has them overwritten with zeros at once. The same two
// inodes and, while the text keeps its size, the same blocks and cached pages serve every
// save: nothing is freed and allocated again per save (emptying the companion and filling it
// anew cost more than the write itself). Returns nothing where this way does not apply (a
// link, an odd file, a file system without the exchange): the caller then goes QSaveFile's way.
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
    // What the companion holds (zeros, or what a crash left half-written) is overwritten; only a
    // longer tail is cut.
    const bool written = writeAllAt(fd.get(), data.constData(), data.size()) &&
                         (held.st_size <= data.size() || ::ftruncate(fd.get(), data.size()) == 0);
    if (!written || ::fdatasync(fd.get()) != 0) {
        const int error = errno;
        // A full disk gets its room back.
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
    // lives on in no companion. Zeros need no flush of their own: the next save overwrites
    // them, and until then the kernel writes them back.
    const Fd old(::open(spare.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    if (old.get() >= 0 && !zeroFill(old.get(), qsizetype(now.st_size)))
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
