#include "VLItemTemplateModeContent.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>

namespace {

// Until templates can be edited in the editor window, the mode says so and has nothing to store.
class VLItemTemplateModeMessage : public VLItemTemplateModeContent
{
public:
    VLItemTemplateModeMessage()
        : m_view(new QLabel(QCoreApplication::translate("VLItemEditController",
                                                        "The item template cannot be edited here yet.")))
    {
        m_view->setAlignment(Qt::AlignCenter);
        m_view->setTextFormat(Qt::PlainText);
        m_view->setEnabled(false);
    }
    // The label is made without a parent, and a widget it is later placed in may destroy it first.
    // The QPointer is then null and the delete does nothing.
    ~VLItemTemplateModeMessage() override { delete m_view; }

    QWidget *view() override { return m_view; }
    void showTemplateForItem(const std::shared_ptr<VLFeedItem> &) override {}
    bool commitEditing() override { return true; }

private:
    QPointer<QLabel> m_view;
};

} // namespace

std::unique_ptr<VLItemTemplateModeContent> VLItemTemplateModeContent::make(VLItemEditController &)
{
    return std::make_unique<VLItemTemplateModeMessage>();
}
