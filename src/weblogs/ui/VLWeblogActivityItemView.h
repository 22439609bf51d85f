#pragma once

#include "VLJobActivityItemView.h"

#include <memory>

class VLWeblogJob;
class VLWeblogJobDelegate;

// The activity row of a weblog job (a weblog's categories and tags, or posts removed from it): the row is
// the job's delegate and follows its calls. A failed job keeps its row until the user acts.
class VLWeblogActivityItemView : public VLJobActivityItemView
{
    Q_OBJECT

public:
    explicit VLWeblogActivityItemView(QWidget *parent = nullptr);
    ~VLWeblogActivityItemView() override;

    void setJob(const VLActivityJob &job) override;
    const std::shared_ptr<VLWeblogJob> &weblogJob() const { return m_weblogJob; }

public slots:
    // Cancels the job and takes its row away at once.
    void cancelJob() override;

private:
    class Delegate;
    void rerunWithManager() override;
    QString weblogName() const;

    std::shared_ptr<VLWeblogJob> m_weblogJob;
    // Held here only: once the row is gone, the job finds no delegate.
    std::shared_ptr<Delegate> m_delegate;
};
