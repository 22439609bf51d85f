#pragma once

#include "servers/ui/VLServerObjectController.h"

class VLWeblog;

// The blog page of the Servers window: the blog's name. A blog may always be left.
class VLWeblogController : public VLServerObjectController
{
    Q_OBJECT

public:
    using VLServerObjectController::VLServerObjectController;

    const std::shared_ptr<VLWeblog> &weblog() const { return m_weblog; }
    void setWeblog(const std::shared_ptr<VLWeblog> &weblog);

protected:
    const VLServerDisplay *displayedRecord() const override;
    std::optional<VLAlert> alertForCommitting() const override { return std::nullopt; }
    void buildView(QWidget *view, QFormLayout *form) override;

private:
    std::shared_ptr<VLWeblog> m_weblog;
};
