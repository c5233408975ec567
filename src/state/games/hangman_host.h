#pragma once

#include "state/games/game_host.h"

#include <QStringList>
#include <optional>

// Hangman for the whole channel: the host keeps the word and judges every guess; 300 s without
// a valid guess close the game.
class HangmanHost : public GameHost
{
    Q_OBJECT

public:
    HangmanHost(GameService &service, const QString &channel, const QString &id, QString word);

    QString kind() const override { return QStringLiteral("hang"); }
    QJsonObject snapshot() const override;
    void handleAction(const QString &nick, const QJsonObject &action) override;
    void stop(const QString &nick) override;
    void begin() override;

    static constexpr int kLives = 6;
    static constexpr qsizetype kMaxGuess = 30;
    // Lower case, trimmed, accented vowels folded, spaces removed; empty when it is no guess.
    static QString normalizedGuess(const QString &text);

private:
    void armInactivityTimer();
    void cancelTimers() override { m_inactivity.stop(); }
    bool solved() const;

    QString m_word;
    int m_lives = kLives;
    QStringList m_hits;
    QStringList m_misses;
    QString m_last;
    std::optional<QString> m_result;
    std::optional<QString> m_winner;
    QTimer m_inactivity;
};
