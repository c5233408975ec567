#pragma once

#include "models/ban_entry.h"

#include <QDialog>
#include <QPointer>
#include <functional>
#include <optional>

class IRCService;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

// A channel dialog: the server's refusals of what it sent show over it for 3 s; its own
// confirmations for 2 s.
class ChannelDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kRefusalMs = 3000;
    static constexpr int kConfirmMs = 2000;
    ChannelDialog(IRCService &service, const QString &channel, QWidget *parent);
    QString channel() const { return m_channel; }
    void showShort(const QString &text, int ms = kConfirmMs);

protected:
    IRCService &m_service;
    QString m_channel;
};

// "Cambiar Topic", prefilled with the channel's topic. "Cambiar" sends a trimmed, non-empty
// text and closes; the confirmation shows over `noticeAnchor`.
class TopicDialog : public ChannelDialog
{
    Q_OBJECT
public:
    TopicDialog(IRCService &service, const QString &channel, QWidget *parent);
    QPlainTextEdit *field() const { return m_field; }
    QPushButton *changeButton() const { return m_change; }
    QString confirmation() const { return m_confirmation; }

private:
    QPlainTextEdit *m_field;
    QPushButton *m_change;
    QString m_confirmation;
};

// "Modos del Canal": a typed mode text, focused on open; "Aplicar" sends it and closes.
class ChannelModeTextDialog : public ChannelDialog
{
    Q_OBJECT
public:
    ChannelModeTextDialog(IRCService &service, const QString &channel, QWidget *parent);
    QLineEdit *field() const { return m_field; }
    QPushButton *applyButton() const { return m_apply; }
    QString confirmation() const { return m_confirmation; }

private:
    QLineEdit *m_field;
    QPushButton *m_apply;
    QString m_confirmation;
};

// Asks one value in a focused field; Enter acts as "Aceptar". Completes with the text (key)
// or the number (limit) only when it is valid; otherwise it stays open with a hint.
class ChannelKeyDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ChannelKeyDialog(QWidget *parent);
    QLineEdit *field() const { return m_field; }
    QPushButton *acceptButton() const { return m_accept; }
    std::optional<QString> result() const { return m_result; }

private:
    QLineEdit *m_field;
    QPushButton *m_accept;
    QLabel *m_hint;
    std::optional<QString> m_result;
};

class ChannelLimitDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ChannelLimitDialog(QWidget *parent);
    QLineEdit *field() const { return m_field; }
    QPushButton *acceptButton() const { return m_accept; }
    std::optional<int> result() const { return m_result; }

private:
    QLineEdit *m_field;
    QPushButton *m_accept;
    std::optional<int> m_result;
};

// "Modos del canal": asks the server for the modes on opening; each switch shows the
// channel's state as the server last told it and is never flipped by hand.
class ChannelModeSwitchesDialog : public ChannelDialog
{
    Q_OBJECT
public:
    // How the key and limit are asked (tests answer without a window); the defaults open
    // ChannelKeyDialog and ChannelLimitDialog.
    using KeyAsker = std::function<std::optional<QString>(QWidget *)>;
    using LimitAsker = std::function<std::optional<int>(QWidget *)>;

    ChannelModeSwitchesDialog(IRCService &service, const QString &channel, QWidget *parent);
    void setAskers(KeyAsker key, LimitAsker limit);
    QCheckBox *switchFor(QChar letter) const;
    QString summary() const;
    QPushButton *refreshButton() const { return m_refresh; }
    void refresh();

private:
    void onToggle(QChar letter, bool on);
    QLabel *m_summary;
    QPushButton *m_refresh;
    QList<std::pair<QChar, QCheckBox *>> m_switches;
    KeyAsker m_askKey;
    LimitAsker m_askLimit;
};

// "Clave de <canal>": the stored key and "Copiar".
class RoomKeyDialog : public QDialog
{
    Q_OBJECT
public:
    RoomKeyDialog(const QString &channel, const std::optional<QString> &key, QWidget *parent);
    QPushButton *copyButton() const { return m_copy; }

private:
    QPushButton *m_copy = nullptr;
};

// "Banear usuario o máscara": one token, Enter acts as "Banear".
class AddBanDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AddBanDialog(QWidget *parent);
    QLineEdit *field() const { return m_field; }
    QPushButton *banButton() const { return m_ban; }
    std::optional<QString> result() const { return m_result; }

private:
    QLineEdit *m_field;
    QPushButton *m_ban;
    QLabel *m_hint;
    std::optional<QString> m_result;
};

// "Lista de baneados": reloaded on opening; a search over the masks; add and lift bans.
class BanListDialog : public ChannelDialog
{
    Q_OBJECT
public:
    using MaskAsker = std::function<std::optional<QString>(QWidget *)>;
    BanListDialog(IRCService &service, const QString &channel, QWidget *parent);
    void setMaskAsker(MaskAsker asker) { m_askMask = std::move(asker); }
    QString countText() const;
    QLineEdit *search() const { return m_search; }
    QPushButton *clearSearchButton() const { return m_clearSearch; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *refreshButton() const { return m_refresh; }
    // The rows shown: (mask, detail line, its "Desbanear" button).
    struct Row
    {
        QString mask;
        QString detail;
        QPushButton *remove;
    };
    QList<Row> rows() const { return m_rows; }
    bool showsEmptyText() const;
    void refresh();

private:
    void addBan();
    QLabel *m_count;
    QLineEdit *m_search;
    QPushButton *m_clearSearch;
    QPushButton *m_refresh;
    QPushButton *m_add;
    QWidget *m_list;
    QVBoxLayout *m_listLayout;
    QLabel *m_empty;
    QList<Row> m_rows;
    MaskAsker m_askMask;
};

// "Configuración del Canal": the entries our rights allow; the chosen entry's value
// ("topic", "modes", "clear", "gift") is the result.
class ChannelSettingsSheet : public QDialog
{
    Q_OBJECT
public:
    ChannelSettingsSheet(const QString &channel, bool canModerate, bool canEditTopic,
                         QWidget *parent);
    QString chosen() const { return m_chosen; }
    QStringList entries() const { return m_entries; }
    QPushButton *entryButton(const QString &value) const;

private:
    void addEntry(QVBoxLayout *layout, const QString &value, const QString &icon,
                  const QString &title, const QString &subtitle);
    QString m_chosen;
    QStringList m_entries;
    QList<std::pair<QString, QPushButton *>> m_buttons;
};

struct ChannelInsights;

// "Insights de <canal>": totals and the five busiest nicks.
class ChannelInsightsDialog : public QDialog
{
    Q_OBJECT
public:
    ChannelInsightsDialog(const QString &channel, const ChannelInsights &insights,
                          QWidget *parent);
    QStringList lines() const { return m_lines; }

private:
    QStringList m_lines;
};

// "Expulsar usuario": one optional reason; "Expulsar" sends the KICK and closes. The section
// of the options sheet and the moderator menu word it differently.
class KickDialog : public ChannelDialog
{
    Q_OBJECT
public:
    KickDialog(IRCService &service, const QString &channel, const QString &nick, bool fromMenu,
               QWidget *parent);
    QLineEdit *field() const { return m_field; }
    QPushButton *kickButton() const { return m_kick; }
    QString confirmation() const { return m_confirmation; }

private:
    QLineEdit *m_field;
    QPushButton *m_kick;
    QString m_confirmation;
};

// "Banear usuario": the ban goes on the bare nick; the reason reaches only the notice.
class BanReasonDialog : public ChannelDialog
{
    Q_OBJECT
public:
    BanReasonDialog(IRCService &service, const QString &channel, const QString &nick,
                    QWidget *parent);
    QLineEdit *field() const { return m_field; }
    QPushButton *banButton() const { return m_ban; }

private:
    QLineEdit *m_field;
    QPushButton *m_ban;
};

// "ChanServ SET/ACCESS/FLAGS/TOPIC": the parameters for one ChanServ command on the channel.
class ChanServDialog : public ChannelDialog
{
    Q_OBJECT
public:
    ChanServDialog(IRCService &service, const QString &channel, const QString &command,
                   const QString &title, const QString &help, const QString &example,
                   QWidget *parent);
    QLineEdit *field() const { return m_field; }
    QPushButton *sendButton() const { return m_send; }

private:
    QLineEdit *m_field;
    QPushButton *m_send;
};
