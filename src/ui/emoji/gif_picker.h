#pragma once

#include "services/web/gif_search.h"
#include "state/settings/theme_notifier.h"

#include <QAbstractButton>
#include <QList>
#include <QTimer>
#include <QWidget>
#include <functional>

class AnimatedGifPlayer;
class GuardedFetcher;
class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class SpinnerWidget;

// One found picture in the grid: its preview plays, cropped to fill the cell with corners
// rounded at 6 px; a small spinner on the fill colour until the first frame, a broken-picture
// sign there once it cannot be loaded. It stays clickable either way.
class GifCell : public QAbstractButton
{
    Q_OBJECT
public:
    GifCell(const GifResult &result, int index, GuardedFetcher *fetcher, QWidget *parent);
    const GifResult &result() const { return m_result; }
    AnimatedGifPlayer &player() const { return *m_player; }
    void setFill(const QColor &fill, const QColor &mark);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void syncSpinner();

    GifResult m_result;
    AnimatedGifPlayer *m_player;
    SpinnerWidget *m_spinner;
    QColor m_fill;
    QColor m_mark;
};

// The GIF panel over the composer, 280 px high: the search field ("Buscar GIFs...", "Borrar"
// while it has text) and below it a spinner while searching, "Escribe para buscar GIFs" while
// the field is blank, the grid of found pictures (3 columns, cells 1.2 times as wide as high),
// or "Sin resultados". A search starts 400 ms after the last change of the field; an answer
// for a text other than the field's current one is dropped. It never sends: a click on a
// picture hands its original address to `selected`.
class GifPicker : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 280;
    static constexpr int kDebounceMs = 400;
    static constexpr int kColumns = 3;
    static constexpr int kGap = 4;
    static constexpr int kSideMargin = 8;

    // `search` runs the queries; pictures come through the fetcher.
    GifPicker(std::function<QCoro::Task<QList<GifResult>>(QString)> search, GuardedFetcher *fetcher,
              QWidget *parent = nullptr);
    ~GifPicker() override;

    void setTheme(const ColorTheme &theme);

    bool isLoading() const { return m_loading; }
    bool hintShown() const { return m_showHint; }
    const QList<GifResult> &results() const { return m_results; }
    bool searchPending() const { return m_debounce.isActive(); }

    QLineEdit *searchField() const { return m_search; }
    QToolButton *clearButton() const { return m_clear; }
    QList<GifCell *> cells() const { return m_cells; }
    // The visible body: spinner, hint, grid or "Sin resultados".
    QWidget *spinner() const;
    QLabel *hint() const { return m_hint; }
    QWidget *grid() const { return m_gridPage; }
    QLabel *noResults() const { return m_noResults; }

Q_SIGNALS:
    void selected(const QString &originalUrl);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void onTextChanged(const QString &text);
    void runSearch(const QString &text);
    void clear();
    void showBody();
    void rebuildGrid();

    std::function<QCoro::Task<QList<GifResult>>(QString)> m_searchFn;
    GuardedFetcher *m_fetcher;
    ColorTheme m_theme;
    bool m_loading = false;
    bool m_showHint = true;
    QList<GifResult> m_results;
    QTimer m_debounce;

    QLineEdit *m_search;
    QToolButton *m_clear;
    QStackedWidget *m_body;
    QWidget *m_spinnerPage;
    SpinnerWidget *m_spinner;
    QLabel *m_hint;
    QScrollArea *m_gridScroll;
    QWidget *m_gridPage;
    QLabel *m_noResults;
    QList<GifCell *> m_cells;
};
