#include "VLActionProgressIndicator.h"

#include "platform/VLLog.h"

#include <QMouseEvent>

VLActionProgressIndicator::VLActionProgressIndicator(QWidget *parent) : QProgressBar(parent) {}

void VLActionProgressIndicator::mousePressEvent(QMouseEvent *event)
{
    if (!m_action.isEmpty() && m_target && rect().contains(event->position().toPoint())) {
        if (!QMetaObject::invokeMethod(m_target, m_action.constData(), Qt::DirectConnection,
                                       Q_ARG(QObject *, this)))
            VLLog::log("The progress indicator's action %@ is unknown to its target.", m_action.constData());
    }
    QProgressBar::mousePressEvent(event);
}
