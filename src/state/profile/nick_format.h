#pragma once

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

// None makes the colour automatic (the key is removed); 0-39 is a palette index.
void setNickColor(NotificationSettingsNotifier &s, std::optional<qint64> colour,
                  const Publish &publish);
void setAura(NotificationSettingsNotifier &s, const QString &aura, const Publish &publish);
void setBold(NotificationSettingsNotifier &s, bool on);
void setLetterColors(NotificationSettingsNotifier &s, bool on);

} // namespace NickFormat
