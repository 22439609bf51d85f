#pragma once

#include <QProgressBar>

// A bar counting in a job's own units (bytes, posts, updates), which may pass what QProgressBar's int holds.
// Indeterminate, it animates; stopping the animation leaves it determinate where it stood.
class VLJobProgressBar : public QProgressBar
{
    Q_OBJECT

public:
    explicit VLJobProgressBar(QWidget *parent = nullptr);

    bool isIndeterminate() const { return m_indeterminate; }
    qint64 jobMaximum() const { return m_maximum; }
    qint64 jobValue() const { return m_value; }

    void setIndeterminate();
    void setDeterminate(qint64 maximum, qint64 value);
    void setJobValue(qint64 value);
    void stopAnimation();

private:
    bool m_indeterminate = true;
    qint64 m_maximum = 0;
    qint64 m_value = 0;
};
