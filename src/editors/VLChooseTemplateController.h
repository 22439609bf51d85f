#pragma once

#include "VLTemplateCollectionView.h"
#include "VLTemplateCollectionViewDelegate.h"

#include "platform/VLNotificationCenter.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

class QStandardItemModel;
class VLChooseTemplateControllerDelegate;
class VLLibrary;
class VLTemplate;

// The template chooser: a grid of the open library's templates, the Default template first, with one
// selected (the Default template at the start, and again when the selected one leaves the library).
// Choosing (double click, Return or Enter) tells the delegate which template was chosen.
class VLChooseTemplateController : public QObject, public VLTemplateCollectionViewDelegate
{
    Q_OBJECT

public:
    static constexpr int MinimumItemWidth = 120;
    static constexpr int MinimumItemHeight = 134;

    explicit VLChooseTemplateController(QObject *parent = nullptr);
    ~VLChooseTemplateController() override;

    QWidget *view() const;
    VLTemplateCollectionView *collectionView() const { return m_collectionView; }
    const std::shared_ptr<VLLibrary> &library() const { return m_library; }
    VLChooseTemplateControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(VLChooseTemplateControllerDelegate *delegate) { m_delegate = delegate; }

    // The library's templates in the grid's order.
    const QList<std::shared_ptr<VLTemplate>> &arrangedObjects() const { return m_arrangedObjects; }
    const std::shared_ptr<VLTemplate> &selectedTemplate() const { return m_selectedTemplate; }
    // Selects the template in the grid when the grid lists it.
    void setSelectedTemplate(const std::shared_ptr<VLTemplate> &selected);
    // The selected template's place in the grid; none when nothing listed is selected.
    std::optional<int> selectionIndex() const;

    void templateCollectionViewDidChooseTemplate(VLTemplateCollectionView &collectionView) override;

signals:
    void selectedTemplateChanged();

private:
    void reloadTemplates();
    void libraryDidChangeTemplates();
    void gridSelectionChanged();
    void selectIndexInGrid();

    std::shared_ptr<VLLibrary> m_library;
    std::shared_ptr<VLTemplate> m_selectedTemplate;
    QList<std::shared_ptr<VLTemplate>> m_arrangedObjects;
    VLChooseTemplateControllerDelegate *m_delegate = nullptr;
    QPointer<VLTemplateCollectionView> m_collectionView;
    QStandardItemModel *m_model;
    bool m_selectingInGrid = false;
    QList<quint64> m_observers;
};
