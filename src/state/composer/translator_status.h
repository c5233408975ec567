#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class AutoTranslateChannels;
class AutoTranslation;
class MessageTranslator;

// What the translator commands work with; any may be missing (they then answer as an unknown
// command does).
struct TranslationTools
{
    MessageTranslator *translator = nullptr;
    AutoTranslateChannels *channels = nullptr;
    // The Spanish lines under the rows, emptied with the cache.
    AutoTranslation *display = nullptr;
};

// The "AutoTraductor" dialog of /tradstatus: its lines, top to bottom.
struct TranslatorStatus
{
    QStringList channels; // lower-cased, in the order shown
    std::optional<QString> currentTarget;
    int cachedMessages = 0;

    struct Line
    {
        enum class Kind { text, heading, small, gap };
        Kind kind = Kind::text;
        QString text; // for a gap, its height in logical pixels
    };
    QList<Line> lines() const;
};
