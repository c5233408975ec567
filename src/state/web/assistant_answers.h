#pragma once

#include <QString>

// The voice assistant's fixed Spanish help answers about the network's services, its radio and
// video calls, chosen by the first rule whose keyword the lower-cased question contains (inside
// longer words too); a question no rule knows gets the general answer.
QString helpAnswerFor(const QString &question);

// The answer the voice assistant speaks for a question: logs the question, then
// helpAnswerFor(). Never fails.
QString voiceAssistantAnswer(const QString &question);
