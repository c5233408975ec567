#pragma once

#include <QByteArray>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

class AppState;
class QLabel;
class QLineEdit;
class QMessageBox;
class QPushButton;
class AnimatedFrameView;

// "Avatares y Estado": the own GIF avatar (pick, preview, upload, remove), the avatar
// generator page, regenerating or removing the own avatar, and the default away message.
class AvatarStatusSection : public QWidget
{
    Q_OBJECT
public:
    using FilePicker = std::function<QString(QWidget *)>;
    using UrlOpener = std::function<void(const QUrl &)>;
    using Confirm = std::function<bool(QWidget *)>;

    explicit AvatarStatusSection(AppState &app, QWidget *parent = nullptr);

    // Tests give their own; by default the system dialogs and browser.
    void setFilePicker(FilePicker picker) { m_picker = std::move(picker); }
    void setUrlOpener(UrlOpener opener) { m_opener = std::move(opener); }
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }
    // The preview's answer; by default the dialog asks.
    void setPreviewAnswer(std::function<bool(const QString &fileName)> answer)
    {
        m_previewAnswer = std::move(answer);
    }
    // Where its messages go; by default a toast over the section.
    void setNoticeSink(std::function<void(const QString &, int)> sink)
    {
        m_noticeSink = std::move(sink);
    }
    // Between the two upload attempts.
    void setRetryDelayMs(int ms) { m_retryDelayMs = ms; }

    // True when an upload started (uploadFinished follows).
    bool pickAvatarGif();
    // "Usar este GIF": stores, then uploads (once more after a failure); true when the upload
    // started.
    bool useGif(const QByteArray &gif);
    void regenerate();
    void removeAvatar();
    // "Quitar Avatar"'s question, not yet shown; onConfirm runs on "Quitar".
    static QMessageBox *removalQuestion(QWidget *parent, std::function<void()> onConfirm);
    void refresh();

    QPushButton *uploadButton() const { return m_upload; }
    QPushButton *removeGifButton() const { return m_removeGif; }
    QPushButton *generatorButton() const { return m_generator; }
    QPushButton *regenerateButton() const { return m_regenerate; }
    QPushButton *removeAvatarButton() const { return m_removeAvatar; }
    // The own GIF avatar as it plays; shown while there is one.
    AnimatedFrameView *gifPreview() const { return m_preview; }
    QLineEdit *awayField() const { return m_away; }
    // The last message shown to the user.
    QString lastMessage() const { return m_lastMessage; }

Q_SIGNALS:
    void uploadFinished();

private:
    void say(const QString &text, int ms);
    bool confirmPreview(const QByteArray &gif, const QString &fileName);
    QString ownNick() const;

    AppState &m_app;
    FilePicker m_picker;
    UrlOpener m_opener;
    Confirm m_confirm;
    std::function<bool(const QString &)> m_previewAnswer;
    std::function<void(const QString &, int)> m_noticeSink;
    int m_retryDelayMs = 2000;
    AnimatedFrameView *m_preview;
    QPushButton *m_upload;
    QPushButton *m_removeGif;
    QPushButton *m_generator;
    QPushButton *m_regenerate;
    QPushButton *m_removeAvatar;
    QLineEdit *m_away;
    QString m_lastMessage;
};
