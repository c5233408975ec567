#pragma once

#include <QFrame>
#include <QPointer>
#include <QTimer>

class GameService;
struct GameRecord;
class QLabel;
class QPushButton;
class QStackedWidget;
class FittingScrollArea;
class QToolButton;
class DiceFacesView;
class GallowsView;

// The open channel's game, as a card above the messages: trivia, hangman or a dice throw.
class GamePanel : public QFrame
{
    Q_OBJECT

public:
    explicit GamePanel(GameService &games, QWidget *parent = nullptr);

    void setChannel(const QString &channel);
    QString facesText() const;
    QString sumText() const;
    bool diceSpinning() const;
    // Throws that started their spin so far.
    int diceSpins() const { return m_spins; }
    bool collapsed() const { return m_collapsed; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void build();
    void fitToWindow();
    void elideOption(QPushButton *b);
    void buildTrivia(QWidget *page);
    void buildHangman(QWidget *page);
    void showTrivia(const GameRecord &record);
    void showHangman(const GameRecord &record);
    void showDice(const GameRecord &record);
    static QString throwLine(const GameRecord &toss);

    GameService &m_games;
    QString m_channel;
    bool m_collapsed = false;
    QLabel *m_title = nullptr;
    QLabel *m_host = nullptr;
    QPushButton *m_stop = nullptr;
    QToolButton *m_collapse = nullptr;
    QToolButton *m_close = nullptr;
    QStackedWidget *m_body = nullptr;
    FittingScrollArea *m_scroll = nullptr;
    QPointer<QWidget> m_watchedWindow; // its height sets how much the card keeps
    QLabel *m_throwLine = nullptr;
    // trivia
    QLabel *m_question = nullptr;
    QLabel *m_countdown = nullptr;
    QList<QPushButton *> m_options;
    QLabel *m_triviaStatus = nullptr;
    QLabel *m_scores = nullptr;
    // hangman
    GallowsView *m_gallows = nullptr;
    QLabel *m_word = nullptr;
    QLabel *m_hangStatus = nullptr;
    QList<QToolButton *> m_letters;
    // dice
    DiceFacesView *m_faces = nullptr;
    QString m_shownThrow;
    int m_spins = 0;
    QLabel *m_sum = nullptr;
    QTimer m_expiry;
    QTimer m_tick;
};

// The faces of a throw, one character per value (clamped to 1..6).
QString diceFaces(const QList<int> &values);
