#pragma once

#include "state/economy/season_stats.h"
#include "state/settings/theme_notifier.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QStackedWidget;
class QVBoxLayout;

// "Temporada y logros": the season's level and points, the gifts sent and received, the
// network's ranking and the achievements. Everything is read when it opens and shown at once;
// until then a progress indicator.
class SeasonScreen : public QDialog
{
    Q_OBJECT
public:
    SeasonScreen(SeasonStats &season, const ColorTheme &theme, QWidget *parent = nullptr);

    bool loading() const { return m_loading; }
    // The shown texts, for the reader of a screen and for tests.
    QString levelText() const;
    QString remainingText() const;
    double progressShown() const;
    QStringList rankingLines() const;
    QStringList achievementLines() const;

Q_SIGNALS:
    void loaded();

private:
    QCoro::Task<> load();
    void present(int points, int sent, int received, const QStringList &unlocked,
              const QList<LeaderboardEntry> &ranking);

    SeasonStats &m_season;
    ColorTheme m_theme;
    bool m_loading = true;
    QStackedWidget *m_stack;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_column = nullptr;
    QLabel *m_level = nullptr;
    QLabel *m_remaining = nullptr;
    QProgressBar *m_progress = nullptr;
    QStringList m_rankingLines;
    QStringList m_achievementLines;
};
