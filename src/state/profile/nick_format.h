#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

class NotificationSettingsNotifier;

// What the "Formato IRC" controls do to the own nick's settings. Colour and aura also publish
// the own style; bold and letter colouring stay local.
namespace NickFormat {

using Publish = std::function<void()>;

// The opaque colour of a mix: alpha 255, then red, green, blue.
quint32 mixedColour(int red, int green, int blue);

// The colour a stored nick colour stands for: a palette entry (0-39) or an opaque custom colour;
// none for automatic and for anything else.
std::optional<quint32> nickColourValue(std::optional<int> stored);
// Where the R/G/B mixer starts: the stored colour, else the palette's first entry.
quint32 mixStart(std::optional<int> stored);
// The preview's name: the own nick, or "TuNick" before there is one.
QString previewNick(const QString &ownNick);

// None makes the colour automatic (the key is removed); 0-39 is a palette index.
void setNickColor(NotificationSettingsNotifier &s, std::optional<qint64> colour,
                  const Publish &publish);
void setAura(NotificationSettingsNotifier &s, const QString &aura, const Publish &publish);
void setBold(NotificationSettingsNotifier &s, bool on);
void setLetterColors(NotificationSettingsNotifier &s, bool on);

} // namespace NickFormat
