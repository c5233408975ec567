#pragma once

#include <QString>
#include <optional>

// Room names and invitation links of the calls started from a chat.
namespace VideoLinks {

// The 57 characters of generated keys: no l, o, I, O, 0 or 1.
inline constexpr char kKeyAlphabet[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";

// "parlanet-private-<seconds>-" and 8 characters the system generator draws from the key
// alphabet, so that nobody guesses the room from the time alone.
QString privateRoomName(qint64 seconds);
// "channel_" + the channel without any "#" (case kept) + "_" + seconds.
QString conferenceRoomName(const QString &channel, qint64 seconds);
// webChatBaseUrl + "/?guest=1#/video?room=" + the room, percent-encoded.
QString videoLink(const QString &webChatBaseUrl, const QString &room);
// The room a link names: "room=" after "video?room=" in the text, or the path of a link to
// the video host; percent-decoded as UTF-8 with "+" kept. None otherwise.
std::optional<QString> roomFromVideoLink(const QString &link, const QString &videoHost);

QString privateInvitation(const QString &link);
QString conferenceInvitation(const QString &link);

} // namespace VideoLinks
