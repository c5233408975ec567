/*
 * Draws the emoji panel and its tile grids, and turns a tap on a tile into a short name with the
 * skin tone applied. Names start in the untoned category list, get their tone in refresh(), land
 * in a grid's model and leave through the grid's picked signal, which the panel passes on. The
 * query, the chosen category, the auras flag and the tone decide what shows: the methods that
 * change them then call refresh(), which works out the page, the names and the tab styles. Each
 * grid stands at its full height and the scroll area around it scrolls.
 */
#include "ui/emoji/emoji_picker_panel.h"

#include "ui/emoji/picker_parts.h"

#include "state/app/preference_store.h"
#include "state/messages/emoji_tables.h"
#include "ui/theme.h"
#include "ui/window_fitted_height.h"

#include <QAction>
#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kPanelHeight = 300;
constexpr int kLeastHeight = 150;
constexpr int kWindowReserved = 330;
const QString kHand = QStringLiteral("✋");

// The picture that stands for a short name: its emoji, else none (the name is shown).
QString glyphOf(const QString &name)
{
    return EmojiTables::lookupEmoji(name).value_or(QString());
}

// Names with a picture of their own (the network's animated ones, ":llorando:").
bool hasOwnPicture(const QString &name)
{
    if (name.compare(QLatin1String(":llorando:"), Qt::CaseInsensitive) == 0)
        return true;
    // A table value made of code points is an ordinary emoji; another kind of value marks a
    // picture. A name with no value gets neither frame nor dot.
    const std::optional<QString> value = EmojiTables::valueFor(name);
    return value && !EmojiTables::isCodePointValue(*value);
}

// The flat list behind one grid. The display text of a row is the short name, not the glyph: the
// delegate looks the glyph up from it and the grid emits it as the pick, so changing that role
// would change what picked carries.
class NamesModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;
    QStringList names;

    void setNames(const QStringList &list)
    {
        beginResetModel();
        names = list;
        endResetModel();
    }

    int rowCount(const QModelIndex &parent) const override
    {
        // A valid parent is itself a row, and rows have no children; without this test each tile
        // would seem to hold the whole list.
        return parent.isValid() ? 0 : int(names.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= names.size())
            return {};
        const QString &name = names.at(index.row());
        switch (role) {
        case Qt::DisplayRole:
            return name;
        case Qt::ToolTipRole:
        case Qt::AccessibleTextRole:
            return name;
        default:
            return {};
        }
    }
};

// Paints one tile in layers: the hover wash, the frame and dot of a name with its own picture,
// then the glyph or the name. The colours are plain fields and setting them repaints nothing, so
// setTheme() updates the viewport after writing them.
class TileDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QColor accent = QColor(0xFF, 0x40, 0x81);
    QColor text = Qt::white;

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return {EmojiGrid::kTile, EmojiGrid::kTile};
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const QString name = index.data(Qt::DisplayRole).toString();
        const QRect r = option.rect;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus)) {
            QColor hover = text;
            hover.setAlphaF(0.12);
            p->setPen(Qt::NoPen);
            p->setBrush(hover);
            p->drawRoundedRect(QRectF(r).adjusted(1, 1, -1, -1), 8, 8);
        }
        if (hasOwnPicture(name)) {
            QColor edge = accent;
            edge.setAlphaF(0.3);
            p->setPen(QPen(edge, 1));
            p->setBrush(Qt::NoBrush);
            p->drawRoundedRect(QRectF(r).adjusted(2, 2, -2, -2), 6, 6);
            p->setPen(Qt::NoPen);
            p->setBrush(accent);
            p->drawEllipse(QRectF(r.right() - 10, r.top() + 2, 8, 8));
        }
        const QString glyph = glyphOf(name);
        QFont f = p->font();
        if (!glyph.isEmpty()) {
            // The colour face first: the text faces hold black-and-white drawings of many
            // faces, and the tile must show the emoji as the message will.
            f.setFamilies({QStringLiteral("Noto Color Emoji"), f.family()});
            f.setPixelSize(24);
            p->setFont(f);
            p->setPen(text);
            p->drawText(r, Qt::AlignCenter, glyph);
        } else {
            f.setPixelSize(12);
            p->setFont(f);
            p->setPen(text);
            // In a tile 40 px wide the name has 38 px and is cut with an ellipsis beyond that; the
            // pick still carries it whole.
            const QString shown = QFontMetrics(f).elidedText(name, Qt::ElideRight, r.width() - 2);
            p->drawText(r, Qt::AlignCenter, shown);
        }
        p->restore();
    }
};

} // namespace

using PickerParts::glyphIcon;
using PickerParts::headerButton;

// ---- EmojiGrid ----

EmojiGrid::EmojiGrid(QWidget *parent)
    : QListView(parent)
{
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setSpacing(kGap / 2);
    // The cell is 40 + 4 = 44 px on each side. heightForWidth() divides by the same sum, so the
    // two must change together, or rows get cut off or leave a gap.
    setGridSize(QSize(kTile + kGap, kTile + kGap));
    // The grid takes the height of its rows, so it needs no bars; one would also take away width
    // that the column count relies on.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    QSizePolicy sp(QSizePolicy::Expanding, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    // setNames(), names() and the panel's setTheme() cast the model and the delegate to these
    // types without a check, so neither may be swapped for another type.
    setModel(new NamesModel(this));
    setItemDelegate(new TileDelegate(this));
    connect(this, &QListView::activated, this,
            [this](const QModelIndex &i) { Q_EMIT picked(i.data(Qt::DisplayRole).toString()); });
    // Where the style activates on a single click, activated reports the same click, and emitting
    // here too would report the pick twice.
    connect(this, &QListView::clicked, this, [this](const QModelIndex &i) {
        // A click activates on platforms where one click does not.
        if (!style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, this))
            Q_EMIT picked(i.data(Qt::DisplayRole).toString());
    });
}

void EmojiGrid::setNames(const QStringList &names)
{
    auto *m = static_cast<NamesModel *>(model());
    // An equal list skips the model reset, so the current tile is kept; refresh() often hands over
    // the names a grid already has.
    if (m->names == names)
        return;
    m->setNames(names);
    updateGeometry();
}

QStringList EmojiGrid::names() const
{
    return static_cast<NamesModel *>(model())->names;
}

// Works from the name count alone, without asking the view for its tiles. At width 354, (354 - 2)
// / 44 gives 8 columns; 17 names then need (17 + 7) / 8 = 3 rows, and 3 * 44 + 4 = 136 px.
int EmojiGrid::heightForWidth(int width) const
{
    const int n = int(names().size());
    if (n == 0)
        return 0;
    // At least one column, so a very narrow grid does not divide by zero on the next line.
    const int columns = std::max(1, (width - 2) / (kTile + kGap));
    const int rows = (n + columns - 1) / columns;
    return rows * (kTile + kGap) + 4;
}

QSize EmojiGrid::sizeHint() const
{
    const int w = 8 * (kTile + kGap);
    return {w, heightForWidth(w)};
}

void EmojiGrid::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    const int h = heightForWidth(width());
    // The layout is asked again only while the height is wrong; once it matches, the resize that
    // follows starts no further round.
    if (h != height())
        updateGeometry();
}

// ---- EmojiPickerPanel ----

EmojiPickerPanel::EmojiPickerPanel(PreferenceStore &preferences, QWidget *parent)
    : QWidget(parent)
    , m_preferences(preferences)
    , m_categories(EmojiPicker::buildCategories())
{
    setObjectName(QStringLiteral("emojiPicker"));
    setAccessibleName(QStringLiteral("Emoticonos"));
    // A short window keeps the composer under it whole; the emoji scroll.
    new WindowFittedHeight(this, kPanelHeight, kLeastHeight, kWindowReserved);
    setAttribute(Qt::WA_StyledBackground, false);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Header: search, tone, close.
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("emojiPickerHeader"));
    auto *h = new QHBoxLayout(header);
    h->setContentsMargins(12, 8, 12, 8);
    h->setSpacing(6);
    m_search = new QLineEdit(header);
    m_search->setPlaceholderText(QStringLiteral("Buscar emoji..."));
    m_search->setAccessibleName(QStringLiteral("Buscar emoji"));
    QFont sf = m_search->font();
    sf.setPointSize(14);
    m_search->setFont(sf);
    // The search runs as one types; the lens leads into the field.
    QAction *lens = m_search->addAction(glyphIcon(QStringLiteral("🔍"), 16),
                                        QLineEdit::LeadingPosition);
    lens->setText(QStringLiteral("Buscar emoji"));
    connect(lens, &QAction::triggered, m_search, [this] { m_search->setFocus(); });
    m_clear = headerButton(QStringLiteral("✕"), QStringLiteral("Borrar"), header);
    m_clear->hide();
    m_toneButton = headerButton(kHand, QStringLiteral("Tono de piel"), header);
    m_toneButton->setPopupMode(QToolButton::InstantPopup);
    m_toneButton->setStyleSheet(
        QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    QFont tf = m_toneButton->font();
    tf.setPixelSize(20);
    m_toneButton->setFont(tf);
    auto *toneMenu = new QMenu(m_toneButton);
    QFont mf = toneMenu->font();
    mf.setPixelSize(22);
    toneMenu->setFont(mf);
    // The hands alone read aloud as nothing a Spanish user would choose by.
    static const QStringList toneNames{
        QStringLiteral("Sin tono"),          QStringLiteral("Tono claro"),
        QStringLiteral("Tono claro medio"),  QStringLiteral("Tono medio"),
        QStringLiteral("Tono oscuro medio"), QStringLiteral("Tono oscuro")};
    // The loop index is at once the position in toneNames, the modifier's argument and the value
    // that gets stored, so the order of the names must follow the tones, with 0 for none.
    for (int tone = 0; tone <= 5; ++tone) {
        QAction *a = toneMenu->addAction(kHand + EmojiPicker::toneModifier(tone) +
                                         QStringLiteral("  ") + toneNames.at(tone));
        a->setData(tone);
        connect(a, &QAction::triggered, this, [this, tone] { setSkinTone(tone); });
    }
    m_toneButton->setMenu(toneMenu);
    m_close = headerButton(QStringLiteral("✕"), QStringLiteral("Cerrar"), header);
    h->addWidget(m_search, 1);
    h->addWidget(m_clear);
    h->addWidget(m_toneButton);
    h->addWidget(m_close);
    outer->addWidget(header);

    // Tabs.
    m_tabScroll = new QScrollArea(this);
    m_tabScroll->setFrameShape(QFrame::NoFrame);
    m_tabScroll->setFixedHeight(40);
    m_tabScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tabScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_tabScroll->setWidgetResizable(true);
    m_tabRow = new QWidget(m_tabScroll);
    auto *tabs = new QHBoxLayout(m_tabRow);
    tabs->setContentsMargins(8, 0, 8, 0);
    tabs->setSpacing(4);
    auto addTab = [this, tabs](const QString &title) {
        auto *b = new QToolButton(m_tabRow);
        b->setText(title);
        b->setAccessibleName(title);
        b->setAutoRaise(true);
        b->setCheckable(true);
        b->setStyleSheet(QStringLiteral("QToolButton { padding: 0 12px; }"));
        tabs->addWidget(b);
        return b;
    };
    m_aurasTab = addTab(QStringLiteral("✨ Auras"));
    connect(m_aurasTab, &QToolButton::clicked, this, &EmojiPickerPanel::showAuras);
    for (const auto &[title, names] : m_categories) {
        QToolButton *b = addTab(title);
        m_tabs.append(b);
        connect(b, &QToolButton::clicked, this, [this, title = title] { selectCategory(title); });
    }
    // The auras tab goes to position 0 once the loop has added the categories; styleTabs() starts
    // at 1 to reach the categories alone.
    m_tabs.prepend(m_aurasTab);
    tabs->addStretch(1);
    m_tabScroll->setWidget(m_tabRow);
    outer->addWidget(m_tabScroll);

    // Body.
    m_body = new QStackedWidget(this);
    m_sections = new QScrollArea(m_body);
    m_sections->setFrameShape(QFrame::NoFrame);
    m_sections->setWidgetResizable(true);
    m_sections->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *column = new QWidget(m_sections);
    auto *v = new QVBoxLayout(column);
    v->setContentsMargins(8, 8, 8, 8);
    v->setSpacing(0);
    for (const auto &[title, names] : m_categories) {
        auto *label = new QLabel(title, column);
        QFont lf = label->font();
        lf.setPointSize(12);
        lf.setBold(true);
        label->setFont(lf);
        label->setContentsMargins(8, 8, 8, 8);
        auto *grid = new EmojiGrid(column);
        grid->setAccessibleName(title);
        v->addWidget(label);
        v->addWidget(grid);
        v->addSpacing(8);
        connect(grid, &EmojiGrid::picked, this, &EmojiPickerPanel::picked);
        // Appended in the order of m_categories: refresh() matches the pair at position i with the
        // category at position i.
        m_sectionWidgets.append({label, grid});
    }
    v->addStretch(1);
    m_sections->setWidget(column);
    m_body->addWidget(m_sections);

    m_resultsPage = new QScrollArea(m_body);
    auto *resultsScroll = static_cast<QScrollArea *>(m_resultsPage);
    resultsScroll->setFrameShape(QFrame::NoFrame);
    resultsScroll->setWidgetResizable(true);
    resultsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *resultsColumn = new QWidget(resultsScroll);
    auto *rv = new QVBoxLayout(resultsColumn);
    rv->setContentsMargins(8, 8, 8, 8);
    m_resultsHeading = new QLabel(resultsColumn);
    QFont hf = m_resultsHeading->font();
    hf.setPointSize(12);
    hf.setBold(true);
    m_resultsHeading->setFont(hf);
    m_results = new EmojiGrid(resultsColumn);
    m_results->setAccessibleName(QStringLiteral("Resultados"));
    connect(m_results, &EmojiGrid::picked, this, &EmojiPickerPanel::picked);
    rv->addWidget(m_resultsHeading);
    rv->addWidget(m_results);
    rv->addStretch(1);
    resultsScroll->setWidget(resultsColumn);
    m_body->addWidget(m_resultsPage);

    m_noResults = new QWidget(m_body);
    auto *nv = new QVBoxLayout(m_noResults);
    nv->addStretch(1);
    auto *icon = new QLabel(QStringLiteral("🔍⃠"), m_noResults);
    QFont icf = icon->font();
    icf.setPixelSize(48);
    icon->setFont(icf);
    icon->setAlignment(Qt::AlignCenter);
    auto *none = new QLabel(QStringLiteral("No se encontraron emojis"), m_noResults);
    QFont nf = none->font();
    nf.setPixelSize(16);
    none->setFont(nf);
    none->setAlignment(Qt::AlignCenter);
    auto *hint = new QLabel(QStringLiteral("Intenta con otra búsqueda"), m_noResults);
    // setTheme() finds the label by this name to colour it, as no member keeps it.
    hint->setObjectName(QStringLiteral("noResultsHint"));
    QFont hint12 = hint->font();
    hint12.setPixelSize(12);
    hint->setFont(hint12);
    hint->setAlignment(Qt::AlignCenter);
    nv->addWidget(icon);
    nv->addWidget(none);
    nv->addWidget(hint);
    nv->addStretch(1);
    m_body->addWidget(m_noResults);
    outer->addWidget(m_body, 1);

    // With the chosen category dropped, emptying the field later brings every category back. The
    // auras flag is kept, so a search begun on the auras page returns to it.
    connect(m_search, &QLineEdit::textChanged, this, [this] {
        // A search spans every category.
        if (!query().isEmpty())
            m_selected.clear();
        refresh();
    });
    connect(m_clear, &QToolButton::clicked, m_search, &QLineEdit::clear);
    connect(m_close, &QToolButton::clicked, this, &EmojiPickerPanel::closeRequested);
    // Fills the grids without a tone and puts the first page in place; the stored tone comes in
    // with showEvent().
    refresh();
}

QString EmojiPickerPanel::query() const
{
    // Blanks alone count as no query, and letter case does not matter: "  Gato " becomes "gato".
    return m_search->text().toLower().trimmed();
}

void EmojiPickerPanel::setAuraPageFactory(std::function<QWidget *(QWidget *)> make)
{
    // Must be set before the auras tab is first chosen to have an effect there; once a page
    // exists, the factory is not called again.
    m_makeAuras = std::move(make);
}

void EmojiPickerPanel::setTheme(const ColorTheme &theme)
{
    m_theme = theme;
    const QColor text = UiTheme::color(theme.textPrimary);
    for (EmojiGrid *g : findChildren<EmojiGrid *>()) {
        auto *d = static_cast<TileDelegate *>(g->itemDelegate());
        d->accent = UiTheme::color(theme.accent);
        d->text = text;
        g->viewport()->update();
    }
    for (const auto &[label, grid] : m_sectionWidgets)
        label->setStyleSheet(QStringLiteral("color: %1;")
                                 .arg(UiTheme::color(theme.textSecondary).name(QColor::HexArgb)));
    if (auto *hint = findChild<QLabel *>(QStringLiteral("noResultsHint")))
        hint->setStyleSheet(QStringLiteral("color: %1;")
                                .arg(UiTheme::color(theme.textPrimary, 0.7).name(QColor::HexArgb)));
    styleTabs();
    update();
}

QToolButton *EmojiPickerPanel::tab(const QString &title) const
{
    for (QToolButton *b : m_tabs) {
        if (b->text() == title)
            return b;
    }
    return nullptr;
}

EmojiGrid *EmojiPickerPanel::grid(const QString &title) const
{
    for (const auto &[label, grid] : m_sectionWidgets) {
        if (label->text() == title)
            return grid;
    }
    return nullptr;
}

void EmojiPickerPanel::selectCategory(const QString &title)
{
    // Expects a category's exact title, since refresh() hides each section whose title differs; an
    // empty one shows them all.
    m_selected = title;
    m_auras = false;
    refresh();
    m_sections->verticalScrollBar()->setValue(0);
}

void EmojiPickerPanel::showAuras()
{
    m_auras = true;
    m_selected.clear();
    // The page is built once and kept. If the factory returns null, the next call tries again and
    // refresh() shows the categories meanwhile.
    if (!m_auraPage && m_makeAuras) {
        m_auraPage = m_makeAuras(m_body);
        if (m_auraPage)
            m_body->addWidget(m_auraPage);
    }
    refresh();
}

void EmojiPickerPanel::showCategories()
{
    m_auras = false;
    refresh();
}

void EmojiPickerPanel::setSkinTone(int tone)
{
    if (tone < 0 || tone > 5)
        return;
    m_tone = tone;
    refresh();
    m_preferences.setInt(QString::fromLatin1(EmojiPicker::kSkinToneKey), tone);
}

void EmojiPickerPanel::loadSkinTone()
{
    const int stored = m_preferences.getInt(QString::fromLatin1(EmojiPicker::kSkinToneKey), 0);
    // A stored value out of range is ignored and the current tone stays. This runs at each
    // showing, so a tone saved elsewhere while the panel was hidden is taken up; an equal one
    // costs no refresh.
    if (stored >= 0 && stored <= 5 && stored != m_tone) {
        m_tone = stored;
        refresh();
    }
}

void EmojiPickerPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    loadSkinTone();
}

// Turns the state into what is shown. A query wins over the auras page, and that wins over the
// categories, so the order of the branches is the order of priority. It reads the query, the
// category, the auras flag and the tone but changes none of them, so calling it twice does no
// harm.
void EmojiPickerPanel::refresh()
{
    const QString q = query();
    // Tests the raw text, not the query, so a field holding only blanks can still be cleared.
    m_clear->setVisible(!m_search->text().isEmpty());
    m_toneButton->setText(kHand + EmojiPicker::toneModifier(m_tone));
    m_tabScroll->setVisible(q.isEmpty());
    // Works on a copy: m_categories keeps the names without a tone, so going from tone 2 to tone 5
    // starts from the plain name and does not stack two modifiers. The search runs on the plain
    // names too.
    auto toned = [this](const QStringList &names) {
        QStringList out;
        out.reserve(names.size());
        for (const QString &n : names)
            out.append(EmojiPicker::withSkinTone(n, m_tone));
        return out;
    };
    if (!q.isEmpty()) {
        const QStringList found = EmojiPicker::searchResults(m_categories, q);
        if (found.isEmpty()) {
            m_body->setCurrentWidget(m_noResults);
        } else {
            m_resultsHeading->setText(QStringLiteral("Resultados (%1)").arg(found.size()));
            m_results->setNames(toned(found));
            m_body->setCurrentWidget(m_resultsPage);
        }
    } else if (m_auras && m_auraPage) {
        m_body->setCurrentWidget(m_auraPage);
    } else {
        for (int i = 0; i < m_sectionWidgets.size(); ++i) {
            const auto &[label, grid] = m_sectionWidgets.at(i);
            // With nothing chosen every section passes. With one chosen, the others are hidden and
            // keep their old names, perhaps in an earlier tone; they get the current one when next
            // shown.
            const bool shown = m_selected.isEmpty() || m_categories.at(i).first == m_selected;
            label->setVisible(shown);
            grid->setVisible(shown);
            if (shown)
                grid->setNames(toned(m_categories.at(i).second));
        }
        m_body->setCurrentWidget(m_sections);
    }
    styleTabs();
}

void EmojiPickerPanel::styleTabs()
{
    const QString accent = UiTheme::color(m_theme.accent).name(QColor::HexArgb);
    const QString secondary = UiTheme::color(m_theme.textSecondary).name(QColor::HexArgb);
    auto style = [&](QToolButton *b, bool strong) {
        QFont f = b->font();
        f.setPointSize(12);
        f.setWeight(strong ? QFont::Bold : QFont::Medium);
        b->setFont(f);
        // A click flips a checkable button by itself; without this, tapping the chosen tab again
        // would leave it unchecked.
        b->setChecked(strong);
        b->setStyleSheet(QStringLiteral("QToolButton { padding: 0 12px; color: %1; border: none; }")
                             .arg(strong ? accent : secondary) +
                         UiTheme::focusRing(QStringLiteral("QToolButton"), QColor(accent)));
    };
    style(m_aurasTab, m_auras);
    // With no category chosen all category tabs are strong, to match the sections shown; on the
    // auras page none of them is.
    for (int i = 1; i < m_tabs.size(); ++i)
        style(m_tabs.at(i),
              !m_auras && (m_selected.isEmpty() || m_tabs.at(i)->text() == m_selected));
}

void EmojiPickerPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    const QRectF r = rect();
    // The shape runs 16 px past the bottom edge, so its lower curves fall outside the widget and
    // only the top corners look round. In a panel 300 px high it ends at 316.
    shape.addRoundedRect(r.adjusted(0, 0, 0, 16), 16, 16);
    p.fillPath(shape, UiTheme::color(m_theme.surface));
    p.setPen(QPen(UiTheme::color(m_theme.textPrimary, 0.2), 1));
    // The line closes off the header. A search hides the tabs, and the body then starts right
    // under the header, so its top is used instead.
    const int line =
        m_tabScroll->isVisible() ? m_tabScroll->geometry().top() : m_body->geometry().top();
    p.drawLine(QPointF(0, line - 0.5), QPointF(width(), line - 0.5));
}
