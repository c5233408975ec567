#pragma once

#include <QDialog>
#include <QFrame>
#include <functional>
#include <optional>

class AppState;
class QLineEdit;
class QPushButton;
class QToolButton;

// Asks the radio's DJ for a song: builds the bot's ".pedir <texto>" line and sends it to the
// channel chosen when the dialog opened.
class SongRequestDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr auto kCommand = ".pedir ";
    static constexpr auto kDefaultChannel = "#VexariaRadio";

    // Where the line goes: `channel` when given, else the open conversation, else
    // "#VexariaRadio". Fixed while the dialog is open.
    static QString targetFor(const std::optional<QString> &channel,
                             const std::optional<QString> &openConversation);

    SongRequestDialog(AppState &app, QString target, QWidget *parent = nullptr);

    QString target() const { return m_target; }
    QLineEdit *field() const { return m_field; }
    QPushButton *sendButton() const { return m_send; }
    QPushButton *cancelButton() const { return m_cancel; }
    QToolButton *closeButton() const { return m_close; }

    // The send button and Enter in the field: a blank entry sends nothing and keeps the dialog.
    void submit();

Q_SIGNALS:
    // The line went to the IRC service (sent, or queued while offline).
    void requestSent(const QString &target);

private:
    AppState &m_app;
    QString m_target;
    QLineEdit *m_field = nullptr;
    QPushButton *m_send = nullptr;
    QPushButton *m_cancel = nullptr;
    QToolButton *m_close = nullptr;
};

// The promotion card of the radio's profile section; its button is the owner's action.
class SongRequestPromoCard : public QFrame
{
    Q_OBJECT
public:
    explicit SongRequestPromoCard(std::function<void()> onRequest, QWidget *parent = nullptr);
    QPushButton *requestButton() const { return m_button; }

private:
    QPushButton *m_button = nullptr;
};

// Opens the dialog modally over `parent` for `target`; `onSent` runs once the request went out
// (the caller shows the confirmation).
SongRequestDialog *openSongRequestDialog(AppState &app, QWidget *parent, const QString &target,
                                         std::function<void()> onSent);
