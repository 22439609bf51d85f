#include "VLPublishJob.h"

#include "VLPublishJobNotifications.h"

void VLPublishJob::finishPublishJob()
{
    dropConnection();
    m_ended = true;
    postNotification(VLPublishJobDidEndNotification, QVariantMap());
    m_startDate = QDateTime();
    setFinished();
}
