#pragma once

#include "models/chat_message.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// What the settings home lists and a few texts its pages show, decided without widgets.

struct SettingsHomeRow
{
    QString key; // the page it opens
    QString icon;
    QString title;
    QString subtitle;
    bool isSwitch = false;  // no page: the row holds a switch
    bool gapBefore = false; // a larger gap separates it from the row above
};

// Every section in its fixed order.
QList<SettingsHomeRow> settingsHomeRows();

// Messages the user sent under the nick now in use (exact case), system lines left out; 0
// without a nick.
int sentMessagesCount(const QList<ChatMessage> &messages, const std::optional<QString> &ownNick);

// "Tamaño actual: 1.50 MB" for 1572864 bytes; a missing size counts as 0.
QString cacheSizeText(std::optional<qint64> bytes);

// The highlight field's text as a list: split at commas, trimmed, empty pieces dropped.
QStringList highlightsFromField(const QString &text);
QString highlightsFieldText(const QStringList &highlights);

// Chat text scale labels by index 0..3.
QString textScaleLabel(int index);
