#pragma once

#include "models/chat_message.h"
#include "state/messages/message_list_settings.h"
#include "ui/message/message_row_layout.h"
#include "ui/message/reaction_panel.h"

#include <QListView>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>
#include <QWidget>

class AppState;
class MessageDelegate;
class MessageModel;
struct MessageRowItem;
class QLabel;
class QStackedLayout;

// The list view of the rows: per-pixel scrolling, rows of their own heights, the newest row at
// the bottom; short conversations sit at the bottom too, and while the list is at its end new
// rows keep it there.
class MessageRowsView : public QListView
{
    Q_OBJECT
public:
    explicit MessageRowsView(QWidget *parent = nullptr);

    // Space above and below the content.
    static constexpr int kContentPadding = 8;

    bool isAtBottom() const;
    // The row and the point in its own coordinates under a viewport position.
    QModelIndex rowAt(const QPoint &viewportPos, QPointF *inRow = nullptr) const;
    void stickToBottom();
    // Room kept free under the rows for a button floating over their bottom end.
    void setBottomReserve(int pixels);
    // Lays the rows out again (a style or size change).
    void relayout();
    // Places the rows: the ones on screen (and a screen's worth around them) are laid out at
    // the current width, the others keep the height they had or an estimate until they are
    // drawn. Away from the newest end the top row stays where it was on screen.
    void doItemsLayout() override;

Q_SIGNALS:
    void rowClicked(const QModelIndex &index, const QPointF &inRow);
    // Enter or Return on the current row when it is a card with a button.
    void rowEntered(const QModelIndex &index);
    void rowMenuRequested(const QModelIndex &index, const QPoint &globalPos);

protected:
    void updateGeometries() override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override; // a pointing hand over links
    bool viewportEvent(QEvent *event) override;       // the voice bar's play/pause tip
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override; // starts on a row the user sees
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // The place a click there means something, and where its row starts in the viewport.
    const MessageRowLayout::Target *targetUnder(const QPoint &viewportPos,
                                                QPoint *rowTopLeft = nullptr) const;
    void updateBottomAnchor();
    void rememberTopRow();
    bool m_stick = true;
    int m_gap = -1;
    int m_bottomReserve = 0;
    bool m_inLayout = false;
    QPersistentModelIndex m_topRow; // the row at the top of the viewport, and where it was
    int m_topRowY = 0;
    int m_laidOutHeight = 0; // the viewport height the rows were last laid out for
};

// The messages of the open conversation, drawn in the format its settings choose (bubble,
// plain or compact), grouped, with joins and departures folded and a separator on each new
// day. It reads the conversation from the IRC service of the AppState and follows the
// service's message listeners, the theme and the display settings by itself.
//
// To show it: construct with the AppState, put it in a layout and call setConversation() with
// the chat key of the open conversation (a lower-cased channel name or nick); an empty key
// shows nothing.
class MessageListView : public QWidget
{
    Q_OBJECT
public:
    explicit MessageListView(AppState &state, QWidget *parent = nullptr);
    MessageListView(AppState &state, const QString &conversation, QWidget *parent = nullptr);
    ~MessageListView() override;

    void setConversation(const QString &key);
    QString conversation() const { return m_key; }

    // Shows these messages instead of the service's (a stored history, a preview).
    void showMessages(const QList<ChatMessage> &messages);
    // Shows the conversation `key` with the messages its screen worked out (live and stored
    // lines, filtered), and follows later lists of the same conversation row by row.
    void showConversation(const QString &key, const QList<ChatMessage> &messages);
    // Lines added at the end of the conversation shown by showConversation, after the rows of
    // `droppedFirst` went; false, and nothing done, when another conversation shows or those
    // rows are not next to each other.
    bool appendToConversation(const QString &key, const QList<ChatMessage> &messages,
                              const QList<ChatMessage> &droppedFirst = {});

    MessageModel *model() const { return m_model; }
    MessageRowsView *rowsView() const { return m_view; }
    MessageDelegate *delegate() const { return m_delegate; }
    const MessageListSettings &settings() const { return m_settings; }

    // Shows "Error cargando mensajes" in place of the list (the list itself could not be built).
    bool showsError() const;
    // The open panel of a row's add-reaction control, or null.
    ReactionPanel *reactionPanel() const { return m_reactionPanel; }

Q_SIGNALS:
    // A click on a sender's name or avatar: the screen opens the user's options.
    void userOptionsRequested(const QString &nick);
    // A right click on a row: the screen opens the message menu there.
    void messageMenuRequested(const ChatMessage &message, const QPoint &globalPos);
    // A click on a picture, video or voice recording of a body: url and its MessageMedia::Kind.
    void mediaRequested(const QString &url, int kind);
    // A click on a row's reply counter (its thread) or on the card of the message it answers.
    void threadRequested(const ChatMessage &message);
    void quoteRequested(const ChatMessage &message);
    // A click on a call's link or its "Abrir Videoconferencia" button.
    void videoLinkRequested(const QString &link);
    // The nick service's registration card: «Identificar Nick» and «Registrar Nick Ahora».
    void nickIdentificationRequested();
    void nickRegistrationRequested();
    // The rows scrolled: `offset` pixels from the newest end, of `range` in all.
    void scrolled(double offset, double range);

protected:
    void changeEvent(QEvent *event) override;

private:
    void connectSources();
    void scheduleSync();
    void sync();
    // Shows these messages as the conversation `key`, from the newest end.
    void feed(const QString &key, const QList<ChatMessage> &messages);
    // The model takes these messages row by row; a failure shows the error instead.
    // Diffs against the rows held, or only adds at the end.
    void applyMessages(const QList<ChatMessage> &messages, bool append = false);
    QList<ChatMessage> sourceMessages() const;
    // force: apply even when nothing changed (a new conversation).
    void refreshContext(bool force = false, bool rebuildRows = true);
    // The rows' settings: the display record, the desktop's text scale and the other keys.
    MessageListSettings readSettings();
    void rereadSettings();
    void applyBackground();
    void showError(bool on);
    void onRowClicked(const QModelIndex &index, const QPointF &inRow);
    // Opens the add-reaction panel over the control at `controlRect` (row coordinates).
    void openReactionPanel(const QModelIndex &index, const QRectF &controlRect);
    // Toggles our own reaction with `emoji` on the service's copy of `message`.
    void toggleReaction(const ChatMessage &message, const QString &emoji);
    // The card's button, by click or by Enter on its row.
    void runCardAction(const MessageRowItem &item);

    AppState &m_state;
    QString m_key;
    bool m_fed = false;          // showing messages handed in, not the service's
    QList<ChatMessage> m_extras; // lines the service told but did not keep in the chat
    bool m_syncPending = false;
    bool m_scrollReportPending = false;
    MessageListSettings m_settings;
    int m_shownLevel = 1;
    bool m_sendersPending = false;
    std::optional<quint32> m_background;

    MessageModel *m_model = nullptr;
    MessageDelegate *m_delegate = nullptr;
    MessageRowsView *m_view = nullptr;
    QLabel *m_error = nullptr;
    QStackedLayout *m_stack = nullptr;
    QPointer<ReactionPanel> m_reactionPanel;
};
