#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class QLineEdit;
class VLTwitterSettings;

// The sheet that sets up a feed's bit.ly account: its name and API key (the key kept in the secret store
// under "Velmor bit.ly"), saved into the feed's Twitter settings, or removed from them. Ends with 1 when
// saved or removed, 0 when cancelled. One shared instance.
class VLURLShortenerSettingsPanel : public QDialog
{
    Q_OBJECT

public:
    using CompletionHandler = std::function<void(int returnCode)>;

    static VLURLShortenerSettingsPanel &sharedPanel();

    void showSheetForSettings(const std::shared_ptr<VLTwitterSettings> &settings, QWidget *window,
                              CompletionHandler handler);

    const std::shared_ptr<VLTwitterSettings> &twitterSettings() const { return m_twitterSettings; }
    const QString &accountName() const { return m_accountName; }
    // A new name takes the key stored for it while no key is typed; otherwise the key is cleared.
    void setAccountName(const QString &accountName);
    // None while no key is typed or stored.
    const std::optional<QString> &apiKey() const { return m_apiKey; }
    void setAPIKey(const std::optional<QString> &apiKey);
    // The key, taken from the secret store first when none is typed.
    QString shortenerAPIKey();

    QLineEdit *accountNameField() const { return m_accountNameField; }
    QLineEdit *apiKeyField() const { return m_apiKeyField; }

    // The service's pages on the address of the setting "VLBitlyWebURL".
    static QUrl accountPageURL(const QString &path);

public slots:
    void save();
    void cancelOperation();
    void removeAccount();
    void getURLShortenerAccount();
    void getURLShortenerAPIKey();

protected:
    void done(int returnCode) override;

private:
    explicit VLURLShortenerSettingsPanel(QWidget *parent = nullptr);
    void loadAPIKeyForAccount();

    std::shared_ptr<VLTwitterSettings> m_twitterSettings;
    CompletionHandler m_completionHandler;
    QString m_accountName;
    std::optional<QString> m_apiKey;
    QLineEdit *m_accountNameField;
    QLineEdit *m_apiKeyField;
};
