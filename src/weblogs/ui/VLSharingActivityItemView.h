#pragma once

#include "VLJobActivityItemView.h"

#include <memory>

class VLSharingJob;

// The activity row of a sharing job (updates sent for items): the row is the job's delegate, counts the
// updates and leaves when the job ends well; a failed job keeps its row until the user acts.
class VLSharingActivityItemView : public VLJobActivityItemView
{
    Q_OBJECT

public:
    explicit VLSharingActivityItemView(QWidget *parent = nullptr);
    ~VLSharingActivityItemView() override;

    void setJob(const VLActivityJob &job) override;
    const std::shared_ptr<VLSharingJob> &sharingJob() const { return m_sharingJob; }

public slots:
    // Asks the job to stop; the row says so until the job ends.
    void cancelJob() override;

private:
    class Delegate;
    void rerunWithManager() override;
    QString serviceName() const;

    std::shared_ptr<VLSharingJob> m_sharingJob;
    // Held here only: once the row is gone, the job finds no delegate.
    std::shared_ptr<Delegate> m_delegate;
};
