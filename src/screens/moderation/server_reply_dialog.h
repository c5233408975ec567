#pragma once

#include "screens/chat/chat_colours.h"
#include "services/irc/server_info_result.h"

#include <QDialog>

class QListWidget;

// The results of a server-information or operator command: its title and one row per reply
// line (error, success or information icon), or "No se recibieron resultados"; "Cerrar".
class ServerReplyDialog : public QDialog
{
    Q_OBJECT
public:
    ServerReplyDialog(const QString &title, const QList<ServerInfoResult::Row> &rows,
                      const ChatColours &colours, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    // The rows' texts as shown; empty when nothing came.
    QStringList rowTexts() const;
    bool showsNoResults() const { return m_rows.isEmpty(); }

private:
    QString m_title;
    QList<ServerInfoResult::Row> m_rows;
    QListWidget *m_list = nullptr;
};
