/*
 * Keeps the display preferences as one record in memory and in step with the preference store. The
 * constructor reads the whole record, and each setter edits a copy, publishes it and then writes
 * its key. The store's changed signal leads back here: the record is read again and published only
 * if it differs, which lets outside writes in and stops a setter's own write from publishing
 * twice. This works only while a setter stores a value that read() turns back into the one held.
 */
#include "state/settings/display_settings_notifier.h"

#include "state/app/preference_store.h"

#include <cmath>

namespace {

QString key(const char *k)
{
    return QString::fromLatin1(k);
}

// Absent or unknown text reads as compact. This is the inverse of codeOf, so a new format has to
// be added to both, or it would be stored and then read back as something else.
MessageFormat formatOf(const QString &text)
{
    if (text == QLatin1String("bubble"))
        return MessageFormat::bubble;
    if (text == QLatin1String("plain"))
        return MessageFormat::plain;
    return MessageFormat::compact;
}

QString codeOf(MessageFormat f)
{
    switch (f) {
    case MessageFormat::bubble:
        return QStringLiteral("bubble");
    case MessageFormat::plain:
        return QStringLiteral("plain");
    // Leaves the switch to share the last return. With no default label, compilers can warn when a
    // new format is not handled.
    case MessageFormat::compact:
        break;
    }
    return QStringLiteral("compact");
}

// Zero, negative, infinite and not-a-number values in the store give the fallback, so a size read
// here is finite and above zero as long as the fallback is.
double size(const PreferenceStore &p, const char *k, double fallback)
{
    const double v = p.getDouble(key(k), fallback);
    return std::isfinite(v) && v > 0 ? v : fallback;
}

// The NaN test has to come first: comparisons with NaN are false, so std::clamp would hand it
// through.
double clamp(double v, double lo, double hi)
{
    // A value that is not a number keeps the lower bound rather than spreading.
    return std::isnan(v) ? lo : std::clamp(v, lo, hi);
}

} // namespace

QStringList DisplaySettingsNotifier::fontFamilies()
{
    return {QStringLiteral("Roboto"),          QStringLiteral("Arial"),
            QStringLiteral("Courier New"),     QStringLiteral("Times New Roman"),
            QStringLiteral("Verdana"),         QStringLiteral("Georgia"),
            QStringLiteral("Comic Sans MS")};
}

DisplaySettings DisplaySettingsNotifier::read(const PreferenceStore &p)
{
    // Starts from the struct's own defaults and passes them as fallbacks, so an absent key leaves
    // its field at the default.
    DisplaySettings d;
    d.channelFormat = formatOf(p.getString(key(kChannelFormat)));
    d.privateFormat = formatOf(p.getString(key(kPrivateFormat)));
    d.showTimestamp = p.getBool(key(kShowTimestamp), d.showTimestamp);
    d.showInlineChannelAvatar = p.getBool(key(kShowInlineChannelAvatar), d.showInlineChannelAvatar);
    d.channelFontSize = size(p, kChannelFontSize, d.channelFontSize);
    d.privateFontSize = size(p, kPrivateFontSize, d.privateFontSize);
    d.channelFontFamily = p.getString(key(kChannelFontFamily), d.channelFontFamily);
    d.privateFontFamily = p.getString(key(kPrivateFontFamily), d.privateFontFamily);
    d.emojiSize = size(p, kEmojiSize, d.emojiSize);
    d.avatarScale = size(p, kAvatarScale, d.avatarScale);
    // Any text other than "rounded" reads as "circle", the same rule setAvatarShape applies before
    // storing.
    d.avatarShape = p.getString(key(kAvatarShape)) == QLatin1String("rounded")
                        ? QStringLiteral("rounded")
                        : QStringLiteral("circle");
    d.threadsInChannels = p.getBool(key(kThreadsInChannels), d.threadsInChannels);
    d.reactionsEnabled = p.getBool(key(kReactions), d.reactionsEnabled);
    d.animatedAvatars = p.getBool(key(kAnimatedAvatars), d.animatedAvatars);
    d.doubleTapOpensPrivate = p.getBool(key(kDoubleTapOpensPrivate), d.doubleTapOpensPrivate);
    d.groupMessages = p.getBool(key(kGroupMessages), d.groupMessages);
    d.collapseJoinPart = p.getBool(key(kCollapseJoinPart), d.collapseJoinPart);
    d.compactDensity = p.getBool(key(kCompactDensity), d.compactDensity);
    d.showIdle = p.getBool(key(kShowIdle), d.showIdle);
    return d;
}

// The list has to name each key that read() uses. One left out would still be loaded at
// construction, but a later write to it from elsewhere would not by itself refresh the record.
bool DisplaySettingsNotifier::isDisplayKey(const QString &k)
{
    static const QStringList keys = [] {
        QStringList l;
        for (const char *k :
             {kChannelFormat, kPrivateFormat, kShowTimestamp, kShowInlineChannelAvatar,
              kChannelFontSize, kPrivateFontSize, kChannelFontFamily, kPrivateFontFamily,
              kEmojiSize, kAvatarScale, kAvatarShape, kThreadsInChannels, kReactions,
              kAnimatedAvatars, kDoubleTapOpensPrivate, kGroupMessages, kCollapseJoinPart,
              kCompactDensity, kShowIdle})
            l << key(k);
        return l;
    }();
    return keys.contains(k);
}

// The base class is built before m_preferences is set, so read() is static and gets the parameter,
// not the member.
DisplaySettingsNotifier::DisplaySettingsNotifier(PreferenceStore &preferences, QObject *parent)
    : ValueNotifier(read(preferences), parent)
    , m_preferences(preferences)
{
    // A key written elsewhere (an import, an older screen) still reaches the one record; our
    // own writes read back as what is already held.
    connect(&preferences, &PreferenceStore::changed, this, [this](const QString &k) {
        if (!isDisplayKey(k))
            return;
        // The whole record is read again, whichever key changed, so one comparison covers all the
        // fields.
        DisplaySettings next = read(m_preferences);
        if (!(next == value()))
            set(std::move(next));
    });
}

// The edit works on a copy, so listeners see a complete record and not one in the middle of a
// change. Setters call this before they write to the store; the signal from that write then finds
// an equal record.
template<typename F> void DisplaySettingsNotifier::change(F &&edit)
{
    DisplaySettings d = value();
    edit(d);
    set(std::move(d));
}

// Makes a setter for one yes/no field: name is the method, field the member of the record, k the
// key constant. A field paired with the wrong key would be undone by the next read.
#define BOOL_SETTER(name, field, k)                                                              \
    void DisplaySettingsNotifier::name(bool on)                                                  \
    {                                                                                            \
        change([on](DisplaySettings &d) { d.field = on; });                                      \
        m_preferences.setBool(key(k), on);                                                       \
    }

BOOL_SETTER(setShowTimestamp, showTimestamp, kShowTimestamp)
BOOL_SETTER(setShowInlineChannelAvatar, showInlineChannelAvatar, kShowInlineChannelAvatar)
BOOL_SETTER(setThreadsInChannels, threadsInChannels, kThreadsInChannels)
BOOL_SETTER(setReactionsEnabled, reactionsEnabled, kReactions)
BOOL_SETTER(setAnimatedAvatars, animatedAvatars, kAnimatedAvatars)
BOOL_SETTER(setDoubleTapOpensPrivate, doubleTapOpensPrivate, kDoubleTapOpensPrivate)
BOOL_SETTER(setCompactDensity, compactDensity, kCompactDensity)
BOOL_SETTER(setShowIdle, showIdle, kShowIdle)
#undef BOOL_SETTER

void DisplaySettingsNotifier::setChannelFormat(MessageFormat format)
{
    change([format](DisplaySettings &d) { d.channelFormat = format; });
    // The format is stored as its text code, so the numeric order of the enum can change without
    // touching stored values.
    m_preferences.setString(key(kChannelFormat), codeOf(format));
}

void DisplaySettingsNotifier::setPrivateFormat(MessageFormat format)
{
    change([format](DisplaySettings &d) { d.privateFormat = format; });
    m_preferences.setString(key(kPrivateFormat), codeOf(format));
}

void DisplaySettingsNotifier::setChannelFontSize(double px)
{
    // Limited once, and the same number goes to the record and the store: 35 becomes 30 in both,
    // so reading it back finds no difference.
    const double v = clamp(px, 10, 30);
    change([v](DisplaySettings &d) { d.channelFontSize = v; });
    m_preferences.setDouble(key(kChannelFontSize), v);
}

void DisplaySettingsNotifier::setPrivateFontSize(double px)
{
    const double v = clamp(px, 10, 30);
    change([v](DisplaySettings &d) { d.privateFontSize = v; });
    m_preferences.setDouble(key(kPrivateFontSize), v);
}

void DisplaySettingsNotifier::setEmojiSize(double px)
{
    // Emoji have a range of their own, 16 to 80, so 12 is stored as 16.
    const double v = clamp(px, 16, 80);
    change([v](DisplaySettings &d) { d.emojiSize = v; });
    m_preferences.setDouble(key(kEmojiSize), v);
}

void DisplaySettingsNotifier::setAvatarScale(double scale)
{
    // A factor, not a pixel size: 2 becomes 1.6, and a value that is not a number becomes 0.6.
    const double v = clamp(scale, 0.6, 1.6);
    change([v](DisplaySettings &d) { d.avatarScale = v; });
    m_preferences.setDouble(key(kAvatarScale), v);
}

void DisplaySettingsNotifier::setChannelFontFamily(const QString &family)
{
    // Capturing by reference works because change() runs the lambda before it returns.
    change([&family](DisplaySettings &d) { d.channelFontFamily = family; });
    m_preferences.setString(key(kChannelFontFamily), family);
}

void DisplaySettingsNotifier::setPrivateFontFamily(const QString &family)
{
    change([&family](DisplaySettings &d) { d.privateFontFamily = family; });
    m_preferences.setString(key(kPrivateFontFamily), family);
}

void DisplaySettingsNotifier::setAvatarShape(const QString &shape)
{
    // Brought to one of the two known names before it is held, so the record matches what read()
    // makes of the stored text.
    const QString v = shape == QLatin1String("rounded") ? QStringLiteral("rounded")
                                                        : QStringLiteral("circle");
    change([&v](DisplaySettings &d) { d.avatarShape = v; });
    m_preferences.setString(key(kAvatarShape), v);
}
