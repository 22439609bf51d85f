#pragma once

#include <QDialog>
#include <QPointer>
#include <QUrl>

#include <functional>

class QLineEdit;

// The small panel in which the user types an image address, run on its own (application-modal) or as a
// sheet on a window. The address is kept between uses: a call without one shows the last one typed.
class VLOpenImageURLPanel : public QDialog
{
    Q_OBJECT

public:
    explicit VLOpenImageURLPanel(QWidget *parent = nullptr);

    const QUrl &url() const { return m_url; }
    bool isRunningAsSheet() const { return m_isRunningAsSheet; }
    QLineEdit *urlField() const { return m_urlField; }

    // True when the user chose Open; the address is then url().
    bool showOpenImageURLPanelWithURL(const QUrl &url = {});
    // The handler gets 1 for Open and 0 for Cancel; the address is then url().
    void showOpenImageURLSheetWithURL(const QUrl &url, QWidget *modalWindow,
                                      std::function<void(int)> completionHandler);

public slots:
    void open() override;
    void cancel();

private:
    void prepare(const QUrl &url);

    QLineEdit *m_urlField;
    QUrl m_url;
    bool m_isRunningAsSheet = false;
    std::function<void(int)> m_completionHandler;
};
