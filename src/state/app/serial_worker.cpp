#include "state/app/serial_worker.h"

SerialWorker::SerialWorker(QObject *parent)
    : QObject(parent)
{
    // One thread: jobs run strictly one after another, in the order queued.
    m_pool.setMaxThreadCount(1);
    m_pool.setObjectName(QStringLiteral("SerialWorker"));
}

SerialWorker::~SerialWorker()
{
    m_pool.waitForDone();
}

void SerialWorker::waitForIdle()
{
    m_pool.waitForDone();
}
