#pragma once

#include "state/messages/emoji_picker.h"
#include "state/settings/theme_notifier.h"

#include <QList>
#include <QListView>
#include <QWidget>
#include <functional>

class PreferenceStore;
class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedWidget;
class QToolButton;

// A wrapping grid of emoji tiles (40 × 40, 4 px apart) for one list of short names; a tile
// shows the emoji's glyph at 24 px, or its short name when it has none. Activating a tile
// emits picked with its short name. It is as tall as its rows at its width.
class EmojiGrid : public QListView
{
    Q_OBJECT
public:
    explicit EmojiGrid(QWidget *parent = nullptr);
    void setNames(const QStringList &names);
    QStringList names() const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    static constexpr int kTile = 40;
    static constexpr int kGap = 4;

Q_SIGNALS:
    void picked(const QString &shortName);

protected:
    void resizeEvent(QResizeEvent *event) override;
};

// The emoji panel over the composer: the search field ("Buscar emoji...", "Borrar" while it
// has text), the skin-tone chooser ("Tono de piel"), "Cerrar"; the tabs ("✨ Auras" and one per
// category, none chosen at first so all categories show) and the body: the categories, the
// search results, or the auras page the opener gives. The tone is read from and written to
// "emoji_skin_tone". It never sends: a pick is handed to `picked`.
class EmojiPickerPanel : public QWidget
{
    Q_OBJECT
public:
    explicit EmojiPickerPanel(PreferenceStore &preferences, QWidget *parent = nullptr);

    // The auras page, made the first time "✨ Auras" is chosen; its back action returns here
    // through showCategories().
    void setAuraPageFactory(std::function<QWidget *(QWidget *parent)> make);
    void setTheme(const ColorTheme &theme);

    void selectCategory(const QString &title);
    void showAuras();
    void showCategories();
    void setSkinTone(int tone);
    int skinTone() const { return m_tone; }
    QString selectedCategory() const { return m_selected; }
    bool aurasShown() const { return m_auras; }
    QString query() const;

    QLineEdit *searchField() const { return m_search; }
    QToolButton *clearButton() const { return m_clear; }
    QToolButton *toneButton() const { return m_toneButton; }
    QToolButton *closeButton() const { return m_close; }
    QList<QToolButton *> tabs() const { return m_tabs; }
    QToolButton *tab(const QString &title) const;
    // The grid of a category, and that of the search results.
    EmojiGrid *grid(const QString &title) const;
    EmojiGrid *results() const { return m_results; }
    QLabel *resultsHeading() const { return m_resultsHeading; }
    QWidget *noResults() const { return m_noResults; }
    QWidget *auraPage() const { return m_auraPage; }

Q_SIGNALS:
    // The short name, the tone applied.
    void picked(const QString &shortName);
    void closeRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    void styleTabs();
    void loadSkinTone();

    PreferenceStore &m_preferences;
    EmojiPicker::Categories m_categories;
    ColorTheme m_theme;
    int m_tone = 0;
    QString m_selected;
    bool m_auras = false;
    std::function<QWidget *(QWidget *)> m_makeAuras;

    QLineEdit *m_search;
    QToolButton *m_clear;
    QToolButton *m_toneButton;
    QToolButton *m_close;
    QWidget *m_tabRow;
    QScrollArea *m_tabScroll;
    QList<QToolButton *> m_tabs;
    QToolButton *m_aurasTab;
    QStackedWidget *m_body;
    QScrollArea *m_sections;
    QList<QPair<QLabel *, EmojiGrid *>> m_sectionWidgets;
    QWidget *m_resultsPage;
    QLabel *m_resultsHeading;
    EmojiGrid *m_results;
    QWidget *m_noResults;
    QWidget *m_auraPage = nullptr;
};
