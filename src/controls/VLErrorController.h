#pragma once

#include "model/VLValidationErrors.h"
#include "platform/VLNotificationCenter.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class VLErrorButton;
class VLFeed;

// One warning button of a pane: the outlet's name, the key path of its field after "selection." and, for
// a button that shows a whole collection, the name of the value transformer that makes one error of it.
struct VLErrorOutlet
{
    VLErrorOutlet(QString outletName, QString outletKeyPath, QString outletTransformerName = {})
        : name(std::move(outletName)), keyPath(std::move(outletKeyPath)),
          transformerName(std::move(outletTransformerName))
    {
    }

    QString name;
    QString keyPath;
    QString transformerName;
};

// Binds the warning buttons of one pane to the entries of one error dictionary. The model fills its
// dictionaries in place and tells nobody, so the controller reads its content through a getter and reads
// it again whenever refresh is called (after each validation) or the content is set; each button then gets
// the error its key path reaches, or none, which hides it. Subclasses only name their outlets.
class VLErrorController : public QObject
{
    Q_OBJECT

public:
    using Content = std::function<VLValidationErrors()>;

    explicit VLErrorController(QObject *parent = nullptr);
    ~VLErrorController() override;

    // The pane's outlets, in the order the pane lists its fields.
    virtual QList<VLErrorOutlet> outlets() const = 0;

    // The getter of the dictionary; none gives an empty one. Refreshes every button.
    void setContent(Content content);
    VLValidationErrors content() const;

    // Binds the button to the named outlet and gives it its current error; false, binding nothing, for a
    // name that is not one of the outlets. A button may be replaced; an outlet holds one button.
    bool setButton(const QString &outletName, VLErrorButton *button);
    VLErrorButton *button(const QString &outletName) const;

    // Refreshes after every validation of the feed (until another feed is followed or none).
    void refreshAfterValidationOfFeed(const std::shared_ptr<VLFeed> &feed);

public slots:
    // Reads the content again and gives every bound button its error.
    void refresh();
    // Explains the button's error in the shared callout, pointing at the button.
    void showError(VLErrorButton *sender);

private:
    void refreshOutlet(const VLErrorOutlet &outlet, const VLValidationErrors &errors) const;
    void stopFollowingFeed();

    Content m_content;
    QHash<QString, QPointer<VLErrorButton>> m_buttons;
    VLNotificationCenter::Token m_validationToken = 0;
};
