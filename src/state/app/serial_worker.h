#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <functional>
#include <type_traits>
#include <utility>

// One background thread that runs the stores' file work in the order it was asked for, so a
// write queued before a read or a deletion of the same file always lands first. Jobs get
// their data by value (implicitly shared snapshots) and touch no store state; results come
// back on the owner's thread. A result callback is never called once the worker is gone.
class SerialWorker : public QObject
{
    Q_OBJECT
public:
    explicit SerialWorker(QObject *parent = nullptr);
    // Waits for the jobs already queued; their callbacks are dropped.
    ~SerialWorker() override;

    // Runs job() in the background, then done(result) on this object's thread.
    template<typename Job, typename Done> void run(Job job, Done done)
    {
        watch(future(std::move(job)), std::move(done));
    }

    // The job's future, for a coroutine to co_await (it resumes on the awaiting thread) or
    // for the owner to read once waitForIdle() returned.
    template<typename Job> auto future(Job job)
    {
        return QtConcurrent::run(&m_pool, std::move(job));
    }

    // Calls done(result) on this object's thread once the future has finished.
    template<typename Result, typename Done> void watch(const QFuture<Result> &future, Done done)
    {
        auto *watcher = new QFutureWatcher<Result>(this);
        connect(watcher, &QFutureWatcherBase::finished, this,
                [watcher, done = std::move(done)]() mutable {
                    watcher->deleteLater();
                    if constexpr (std::is_void_v<Result>)
                        done();
                    else
                        done(watcher->result());
                });
        watcher->setFuture(future);
    }

    // Blocks until every queued job has run (result callbacks come later, from the loop).
    void waitForIdle();

private:
    QThreadPool m_pool;
};
