#pragma once

#include <QListView>

class VLTemplateCollectionViewDelegate;

// The grid of templates: a double click, or the release of Return or Enter, chooses the selected template.
class VLTemplateCollectionView : public QListView
{
    Q_OBJECT

public:
    explicit VLTemplateCollectionView(QWidget *parent = nullptr);

    VLTemplateCollectionViewDelegate *chooseDelegate() const { return m_chooseDelegate; }
    void setChooseDelegate(VLTemplateCollectionViewDelegate *delegate) { m_chooseDelegate = delegate; }

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    VLTemplateCollectionViewDelegate *m_chooseDelegate = nullptr;
};
