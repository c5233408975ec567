#pragma once

#include "state/login/login_channel_directory.h"
#include "state/settings/theme_notifier.h"

#include <QDialog>
#include <QList>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;

// "Conexión ZNC": the bouncer's user and password.
class ZncCredentialsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ZncCredentialsDialog(QWidget *parent = nullptr);
    // "<user>:<password>" once accepted.
    std::optional<QString> credentials() const { return m_credentials; }
    QLineEdit *userField() const { return m_user; }
    QLineEdit *passwordField() const { return m_password; }
    QPushButton *connectButton() const { return m_connect; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    void tryAccept();

    QLineEdit *m_user;
    QLineEdit *m_password;
    QPushButton *m_connect;
    QPushButton *m_cancel;
    std::optional<QString> m_credentials;
};

// "Canales disponibles": the suggestions, searchable; picking one names it in the field.
class ChannelPickerDialog : public QDialog
{
    Q_OBJECT
public:
    // entries: read again on every search change, so a list arriving meanwhile shows.
    ChannelPickerDialog(std::function<QList<ChannelDirectoryEntry>()> entries,
                        QWidget *parent = nullptr);

    QLineEdit *searchField() const { return m_search; }
    QListWidget *list() const { return m_list; }
    QLabel *countPill() const { return m_count; }
    QPushButton *retryButton() const { return m_retry; }
    // The picked channel, once one was picked.
    std::optional<QString> picked() const { return m_picked; }
    bool retryChosen() const { return m_retryChosen; }
    // The message shown instead of rows, if any.
    QString emptyText() const;
    void pick(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();

    std::function<QList<ChannelDirectoryEntry>()> m_entries;
    QList<ChannelDirectoryEntry> m_shown;
    QLineEdit *m_search;
    QLabel *m_count;
    QStackedWidget *m_body;
    QListWidget *m_list;
    QLabel *m_noMatch;
    QWidget *m_failed;
    QPushButton *m_retry;
    std::optional<QString> m_picked;
    bool m_retryChosen = false;
};

// "Créditos y Apoyos", from the login screen's "Créditos y agradecimientos" and the chat
// screen's main menu: the programming credit, the free use, thanks to the community.
class CreditsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CreditsDialog(QWidget *parent = nullptr);
};

// "Seleccionar Tema": every selectable theme; a row makes it current.
class ThemePickerDialog : public QDialog
{
    Q_OBJECT
public:
    ThemePickerDialog(const QList<ColorTheme> &themes, const QString &currentName,
                      std::function<void(const ColorTheme &)> choose, QWidget *parent = nullptr);
    int rowCount() const;
    void chooseRow(int row);

private:
    QList<ColorTheme> m_themes;
    std::function<void(const ColorTheme &)> m_choose;
    QListWidget *m_list;
};
