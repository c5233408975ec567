#pragma once

#include <QStringView>
#include <array>

// Starting values that screens and app-wide services read before any setting is loaded.

// The app's version, from the build, and the label the login and chat screens show.
inline constexpr QStringView kAppVersion = u"" TERTULIX_VERSION;
inline constexpr QStringView kAppVersionLabel = u"v" TERTULIX_VERSION;
// The build number of this version, as error reports carry it ("8.1.4+1").
inline constexpr QStringView kAppBuildNumber = u"" TERTULIX_BUILD_NUMBER;

// Login screen.
inline constexpr QStringView kLoginDefaultPort = u"6697";

// System notifications and launcher badge.
inline constexpr QStringView kSystemNotifierChannel = u"macos_notifications";
inline constexpr int kInitialBadgeCount = 0;

// Role badges, in this order: owner, admin, operator, half-operator, voice, ordinary member,
// robot. The admin shield carries the emoji variation selector (U+FE0F).
inline constexpr std::array<QStringView, 7> kRoleBadgeTexts{
    u"👑", u"\U0001F6E1\uFE0F", u"⚡", u"🎵", u"⭐", u"👤", u"🤖"};

// Voice assistant: the model asked for and the path of its OpenAI-compatible API under the
// service's host. The access key is a user setting, never built in.
inline constexpr QStringView kVoiceAssistantModel = u"openai/gpt-oss-120b";
inline constexpr QStringView kVoiceAssistantApiPath = u"/openai/v1";

// Error report form: the initial severity and reproducibility choices.
inline constexpr QStringView kReportFormInitialSeverity = u"medio";
inline constexpr QStringView kReportFormInitialReproducible = u"a_veces";
