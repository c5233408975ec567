#pragma once

#include <QString>
#include <optional>

// The room a call link names: the "room=" value of a web-chat link ("...#/video?room=<name>"),
// or the path of a link to the video host ("https://<videoHost>/<name>/"), percent-decoded as
// UTF-8 (a "+" stays a plus sign); none for any other link or an empty name.
std::optional<QString> roomFromVideoLink(const QString &link, const QString &videoHost);
