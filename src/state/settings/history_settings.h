#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

class AppState;

// Erases every private conversation: the ones held in memory, their lines in the stored copy
// (even while keeping history is off) and their files of every server of the network (even
// before a nick is known). The result is empty when all of it worked, else the reason.
QCoro::Task<QString> clearAllPrivateHistory(AppState &app);

// The stored copy of the message list without its private lines; the text unchanged when it
// cannot be read.
QString storedHistoryWithoutPrivates(const QString &stored);
