#pragma once

#include <QHash>
#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>

class AppState;
class ChannelBackgroundsNotifier;
class QVBoxLayout;

// "Imágenes de Fondo por Canal": one card per channel with a picture behind its messages
// (thumbnail, channel, address), the dialogs that add, edit and remove them.
class ChannelBackgroundsPage : public QWidget
{
    Q_OBJECT
public:
    explicit ChannelBackgroundsPage(AppState &app, QWidget *parent = nullptr);

    // The dialogs' answers, for tests: none opens the real dialog.
    struct Answer
    {
        QString channel;
        QString address;
        bool accepted = true;
    };
    using AddAnswer = std::function<Answer()>;
    using EditAnswer = std::function<std::optional<QString>(const QString &channel)>;
    using RemoveAnswer = std::function<bool(const QString &channel)>;
    void setAnswers(AddAnswer add, EditAnswer edit, RemoveAnswer remove);

    void showAddBackgroundDialog();
    void showEditBackgroundDialog(const QString &channel, const QString &current);
    void confirmRemoveBackground(const QString &channel);

    static constexpr int kThumbnail = 50;

private:
    void rebuild();
    QWidget *card(const QString &channel, const QString &address);
    QImage thumbnailFor(const QString &address);
    void notice(const QString &text);

    AppState &m_app;
    ChannelBackgroundsNotifier &m_backgrounds;
    QVBoxLayout *m_cards;
    QHash<QString, QImage> m_thumbnails;
    AddAnswer m_addAnswer;
    EditAnswer m_editAnswer;
    RemoveAnswer m_removeAnswer;
};
