/*
 * Runs a modal prompt for a bucket name and location and reports whether the user confirmed. Each
 * change of the name goes through validateName, which sets the message, the validity flag and the
 * state of the Create button together. The panel creates no bucket itself: after a true result the
 * caller reads the name and the location from it.
 */
#include "VLNewS3BucketPanel.h"

#include "servers/VLAmazonS3Server.h"
#include "servers/ui/VLAmazonS3BucketRules.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

VLNewS3BucketPanel::VLNewS3BucketPanel(QWidget *parent)
    : QDialog(parent), m_nameField(new QLineEdit(this)), m_messageLabel(new QLabel(this)),
      m_locationMenu(new QComboBox(this)), m_createButton(new QPushButton(tr("Create"), this))
{
    setWindowTitle(tr("New Bucket"));
    setWindowModality(Qt::ApplicationModal);
    // Plain text keeps characters such as < in a message from being read as markup.
    m_messageLabel->setTextFormat(Qt::PlainText);
    m_messageLabel->setStyleSheet(QStringLiteral("color: #b00020"));
    m_locationMenu->addItems(VLAmazonS3Server::bucketLocationRegions());
    auto *cancelButton = new QPushButton(tr("Cancel"), this);
    m_createButton->setDefault(true);
    m_createButton->setEnabled(false);

    auto *form = new QFormLayout;
    form->addRow(tr("Bucket name:"), m_nameField);
    form->addRow(QString(), m_messageLabel);
    form->addRow(tr("Location:"), m_locationMenu);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancelButton);
    buttons->addWidget(m_createButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(m_nameField, &QLineEdit::textChanged, this, &VLNewS3BucketPanel::validateName);
    connect(m_createButton, &QPushButton::clicked, this, &VLNewS3BucketPanel::create);
    connect(cancelButton, &QPushButton::clicked, this, &VLNewS3BucketPanel::cancel);
}

bool VLNewS3BucketPanel::showNewBucketPanelForServer(const std::shared_ptr<VLAmazonS3Server> &server)
{
    m_server = server;
    // Clearing a leftover name emits textChanged and so runs validateName, which may set a message
    // for the empty name. The message, flag and button are therefore reset after this line, not
    // before it.
    m_nameField->clear();
    m_messageLabel->clear();
    m_nameIsValid = false;
    m_createButton->setEnabled(false);
    // exec returns the code given to done, so 1001 means Create. Escape ends the dialog with
    // Rejected, which is 0, and counts as not created, like Cancel with 1002.
    return exec() == CreateResponse;
}

QString VLNewS3BucketPanel::defaultBucketName() const
{
    return m_nameField->text();
}

void VLNewS3BucketPanel::setDefaultBucketName(const QString &name)
{
    // Changing the text runs the validation too. A name set before showNewBucketPanelForServer is
    // lost, because that call clears the field.
    m_nameField->setText(name);
}

quint64 VLNewS3BucketPanel::bucketLocation() const
{
    // The value is the row in the list of regions, so row 2 gives 2. An empty list has index -1,
    // which becomes 0 instead of wrapping to a huge unsigned number.
    return quint64(qMax(0, m_locationMenu->currentIndex()));
}

QString VLNewS3BucketPanel::messageText() const
{
    return m_messageLabel->text();
}

void VLNewS3BucketPanel::validateName()
{
    QString message;
    // The rules write the verdict straight into m_nameIsValid, which the button then follows.
    VLAmazonS3BucketRules::validateDefaultBucketName(m_nameField->text(), &m_nameIsValid, &message, nullptr);
    m_messageLabel->setText(message);
    m_createButton->setEnabled(m_nameIsValid);
}

void VLNewS3BucketPanel::create()
{
    done(CreateResponse);
}

void VLNewS3BucketPanel::cancel()
{
    m_messageLabel->clear();
    done(CancelResponse);
}
