/*
 * Runs a GIF search as the user types and shows the answers as a grid of animated previews;
 * tapping one emits the address of its original. Typing restarts a timer, the timer starts the
 * search, and the coroutine that waits for the answer stores the results, rebuilds the cells and
 * picks the page. The loading flag, the hint flag and the result list decide between spinner,
 * hint, grid and empty notice, so they must be set before showBody() is called. Cells are made
 * anew for each result list.
 */
#include "ui/emoji/gif_picker.h"

#include "base/log.h"
#include "ui/emoji/picker_parts.h"
#include "ui/gif/animated_frame_view.h"
#include "ui/gif/animated_gif_player.h"
#include "ui/window_fitted_height.h"
#include "ui/motion/spinner.h"
#include "ui/theme.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kCellRatio = 1.2; // width over height
constexpr qreal kCellRadius = 6;

// The cells' page: three columns at the scroll area's width, as tall as its rows.
class GifGridPage : public QWidget
{
public:
    explicit GifGridPage(QWidget *parent)
        : QWidget(parent)
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    // Plain pointers to the picker's cells. rebuildGrid() must empty this list when it deletes
    // them, as place() would otherwise move dead widgets.
    QList<QWidget *> cells;

    static int cellWidth(int width)
    {
        // Takes off both side margins and the gaps between columns before dividing. The floor of 1
        // below keeps a very narrow page from giving cells of zero or negative width.
        const int inner =
            width - 2 * GifPicker::kSideMargin - (GifPicker::kColumns - 1) * GifPicker::kGap;
        return std::max(1, inner / GifPicker::kColumns);
    }
    // A cell 100 px wide is int(100 / 1.2) = 83 px high.
    static int cellHeight(int width) { return std::max(1, int(cellWidth(width) / kCellRatio)); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // Rounds up: 7 cells in three columns give (7 + 2) / 3 = 3 rows. The height then counts
        // one gap above, one between rows and one below, to match place().
        const int rows = (int(cells.size()) + GifPicker::kColumns - 1) / GifPicker::kColumns;
        if (rows == 0)
            return 0;
        return GifPicker::kGap + rows * cellHeight(width) + (rows - 1) * GifPicker::kGap +
               GifPicker::kGap;
    }
    QSize sizeHint() const override { return {300, heightForWidth(300)}; }

    // Positions the cells by hand, as the page has no layout. rebuildGrid() calls it as well as
    // the resize, since new cells in a page of unchanged size bring no resize.
    void place()
    {
        const int w = cellWidth(width());
        const int h = cellHeight(width());
        for (int i = 0; i < cells.size(); ++i) {
            const int row = i / GifPicker::kColumns;
            const int col = i % GifPicker::kColumns;
            cells[i]->setGeometry(GifPicker::kSideMargin + col * (w + GifPicker::kGap),
                                  GifPicker::kGap + row * (h + GifPicker::kGap), w, h);
        }
    }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }
};

} // namespace

// ---- GifCell ----

GifCell::GifCell(const GifResult &result, int index, GuardedFetcher *fetcher, QWidget *parent)
    : QAbstractButton(parent)
    , m_result(result)
    , m_player(new AnimatedGifPlayer(fetcher, this))
    , m_spinner(new SpinnerWidget(18, this))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("GIF %1").arg(index + 1));
    setToolTip(QStringLiteral("Enviar este GIF"));
    connect(m_player, &AnimatedGifPlayer::frameChanged, this, [this] {
        syncSpinner();
        update();
    });
    connect(m_player, &AnimatedGifPlayer::failedChanged, this, [this] {
        syncSpinner();
        update();
    });
    // Set last, after the signals are connected, so that no early frame or failure goes unheard.
    // The cell plays the preview; the original's address is used only when it is tapped.
    m_player->setSource(result.previewUrl);
}

void GifCell::setFill(const QColor &fill, const QColor &mark)
{
    m_fill = fill;
    m_mark = mark;
    m_spinner->setColour(mark);
    update();
}

void GifCell::syncSpinner()
{
    // Shown only while waiting: a first frame or a failure ends it, which is why both signals call
    // this.
    m_spinner->setVisible(m_player->frame().isNull() && !m_player->failed());
}

void GifCell::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    // The size goes in as widget pixels and the kept side as device pixels: a cell 100 wide at a
    // scale of 1.5 gives 100 and 150.
    m_player->setSize(width());
    // Frames are kept at the size they are drawn, not decoded.
    m_player->setKeptSide(int(std::ceil(width() * devicePixelRatioF())));
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
}

void GifCell::showEvent(QShowEvent *event)
{
    QAbstractButton::showEvent(event);
    // Leaving the grid page of the stack hides the cells with it, so their players are told
    // through hideEvent() and again here on the way back.
    m_player->setShown(true);
    syncSpinner();
}

void GifCell::hideEvent(QHideEvent *event)
{
    QAbstractButton::hideEvent(event);
    m_player->setShown(false);
}

void GifCell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = rect();
    const QImage &frame = m_player->frame();
    if (!frame.isNull() && !m_player->failed()) {
        AnimatedFrameView::paintCovering(p, box, frame, kCellRadius);
    } else {
        QPainterPath shape;
        shape.addRoundedRect(box, kCellRadius, kCellRadius);
        p.fillPath(shape, m_fill);
        if (m_player->failed())
            AnimatedFrameView::paintBrokenPicture(p, box, m_mark);
    }
    // Drawn last, over the picture, and inset by 1 px because a 2 px pen spreads 1 px to each side
    // of its line.
    if (hasFocus()) {
        p.setPen(QPen(m_mark, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), kCellRadius, kCellRadius);
    }
}

// ---- GifPicker ----

GifPicker::GifPicker(std::function<QCoro::Task<QList<GifResult>>(QString)> search,
                     GuardedFetcher *fetcher, QWidget *parent)
    : QWidget(parent)
    , m_searchFn(std::move(search))
    , m_fetcher(fetcher)
{
    setObjectName(QStringLiteral("gifPicker"));
    setAccessibleName(QStringLiteral("GIFs"));
    // A short window keeps the composer under it whole; the grid scrolls.
    new WindowFittedHeight(this, kHeight, 150, 330);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *header = new QWidget(this);
    auto *h = new QHBoxLayout(header);
    h->setContentsMargins(12, 8, 12, 8);
    h->setSpacing(6);
    m_search = new QLineEdit(header);
    m_search->setPlaceholderText(QStringLiteral("Buscar GIFs..."));
    m_search->setAccessibleName(QStringLiteral("Buscar GIFs"));
    QFont sf = m_search->font();
    sf.setPointSize(14);
    m_search->setFont(sf);
    // The search runs as one types; the lens leads into the field.
    QAction *lens = m_search->addAction(PickerParts::glyphIcon(QStringLiteral("🔍"), 16),
                                        QLineEdit::LeadingPosition);
    lens->setText(QStringLiteral("Buscar GIFs"));
    connect(lens, &QAction::triggered, m_search, [this] { m_search->setFocus(); });
    m_clear = PickerParts::headerButton(QStringLiteral("✕"), QStringLiteral("Borrar"), header);
    m_clear->hide();
    h->addWidget(m_search, 1);
    h->addWidget(m_clear);
    outer->addWidget(header);

    m_body = new QStackedWidget(this);
    m_spinnerPage = new QWidget(m_body);
    auto *sl = new QVBoxLayout(m_spinnerPage);
    m_spinner = new SpinnerWidget(28, m_spinnerPage);
    m_spinner->setAccessibleName(QStringLiteral("Buscando GIFs"));
    sl->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_hint = new QLabel(QStringLiteral("Escribe para buscar GIFs"), m_body);
    m_hint->setAlignment(Qt::AlignCenter);
    m_noResults = new QLabel(QStringLiteral("Sin resultados"), m_body);
    m_noResults->setAlignment(Qt::AlignCenter);
    m_gridScroll = new QScrollArea(m_body);
    m_gridScroll->setFrameShape(QFrame::NoFrame);
    m_gridScroll->setWidgetResizable(true);
    m_gridScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_gridScroll->setAccessibleName(QStringLiteral("GIFs encontrados"));
    m_gridPage = new GifGridPage(m_gridScroll);
    m_gridPage->setAutoFillBackground(false);
    m_gridScroll->setWidget(m_gridPage);
    m_gridScroll->viewport()->setAutoFillBackground(false);
    m_body->addWidget(m_spinnerPage);
    m_body->addWidget(m_hint);
    m_body->addWidget(m_gridScroll);
    m_body->addWidget(m_noResults);
    outer->addWidget(m_body, 1);

    m_debounce.setSingleShot(true);
    m_debounce.setInterval(kDebounceMs);
    connect(&m_debounce, &QTimer::timeout, this, [this] { runSearch(m_search->text()); });
    connect(m_search, &QLineEdit::textChanged, this, &GifPicker::onTextChanged);
    connect(m_clear, &QToolButton::clicked, this, &GifPicker::clear);
    showBody();
}

GifPicker::~GifPicker() = default;

QWidget *GifPicker::spinner() const
{
    return m_spinner;
}

void GifPicker::setTheme(const ColorTheme &theme)
{
    m_theme = theme;
    const QString soft = UiTheme::color(theme.textPrimary, 0.7).name(QColor::HexArgb);
    m_hint->setStyleSheet(QStringLiteral("color: %1;").arg(soft));
    m_noResults->setStyleSheet(QStringLiteral("color: %1;").arg(soft));
    m_spinner->setColour(UiTheme::color(theme.accent));
    // Recolours the cells on show; rebuildGrid() repeats the same 0.08 and 0.6 for those made
    // later, so change both together.
    for (GifCell *c : std::as_const(m_cells))
        c->setFill(UiTheme::color(theme.textPrimary, 0.08), UiTheme::color(theme.textPrimary, 0.6));
    update();
}

void GifPicker::onTextChanged(const QString &text)
{
    // Each change restarts the wait, so a search runs only after kDebounceMs without typing; until
    // then the present page stays.
    m_debounce.stop();
    m_clear->setVisible(!text.isEmpty());
    if (!text.trimmed().isEmpty()) {
        m_debounce.start();
        return;
    }
    // Back to blanks: nothing is searched, and an answer still on its way is dropped.
    m_loading = false;
    m_results.clear();
    m_showHint = true;
    rebuildGrid();
    showBody();
}

void GifPicker::clear()
{
    m_search->clear(); // the change above empties the results and shows the hint
    m_search->setFocus(Qt::OtherFocusReason);
}

void GifPicker::runSearch(const QString &text)
{
    m_loading = true;
    m_showHint = false;
    showBody();
    QPointer<GifPicker> self(this);
    // The lambda captures nothing and takes what it needs as parameters: those live in the
    // coroutine's frame, while captures would die with the lambda at the end of this statement,
    // before a late answer comes.
    [](QPointer<GifPicker> self, QCoro::Task<QList<GifResult>> answer,
       QString text) -> QCoro::Task<> {
        // Searches may overlap and answer in any order. If "ga" answers when the field says
        // "gato", its results are dropped and the flags are left alone, since they now belong to
        // the later text.
        QList<GifResult> results = co_await std::move(answer);
        // The panel went, or the field says something else by now.
        if (!self || self->m_search->text() != text)
            co_return;
        self->m_results = std::move(results);
        self->m_loading = false;
        self->rebuildGrid();
        self->showBody();
    }(self, m_searchFn(text), text);
}

void GifPicker::rebuildGrid()
{
    auto *page = static_cast<GifGridPage *>(m_gridPage);
    qDeleteAll(m_cells);
    m_cells.clear();
    page->cells.clear();
    const QColor fill = UiTheme::color(m_theme.textPrimary, 0.08);
    const QColor mark = UiTheme::color(m_theme.textPrimary, 0.6);
    for (int i = 0; i < m_results.size(); ++i) {
        const GifResult r = m_results.at(i);
        auto *cell = new GifCell(r, i, m_fetcher, page);
        cell->setFill(fill, mark);
        connect(cell, &QAbstractButton::clicked, this, [this, i, r] {
            // The two addresses go into one arg() call, which fills both places in a single pass;
            // in separate calls a "%20" inside the first would be open to being taken for a place
            // marker.
            TLOG(QStringLiteral("[GIPHY-PICKER] onTap: index=%1, originalUrl=%2, url=%3")
                     .arg(i)
                     .arg(r.originalUrl, r.previewUrl));
            Q_EMIT selected(r.originalUrl);
        });
        m_cells.append(cell);
        page->cells.append(cell);
    }
    page->updateGeometry();
    page->place();
    // Children added to a page already visible stay hidden until shown, so they are placed first
    // and appear at their final position and size.
    for (GifCell *c : std::as_const(m_cells))
        c->show();
    m_gridScroll->verticalScrollBar()->setValue(0);
}

void GifPicker::showBody()
{
    // Loading is tested first because the earlier results are still in m_results while a new
    // search runs.
    if (m_loading)
        m_body->setCurrentWidget(m_spinnerPage);
    else if (m_showHint)
        m_body->setCurrentWidget(m_hint);
    else if (!m_results.isEmpty())
        m_body->setCurrentWidget(m_gridScroll);
    else
        m_body->setCurrentWidget(m_noResults);
}

void GifPicker::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, 16), 16, 16);
    p.fillPath(shape, UiTheme::color(m_theme.surface));
    p.setPen(QPen(UiTheme::color(m_theme.textPrimary, 0.2), 1));
    const int line = m_body->geometry().top();
    p.drawLine(QPointF(0, line - 0.5), QPointF(width(), line - 0.5));
}
