/*
 * Fills a grid with the library's templates and keeps its selection and m_selectedTemplate in
 * step. Row n of the item model is entry n of m_arrangedObjects, which is how a cell is turned
 * into a template and back. Selection made by code goes to the grid under the m_selectingInGrid
 * flag; selection by the user comes back through gridSelectionChanged. Library notifications
 * rebuild the grid and select the same template again if it is still there.
 */
#include "VLChooseTemplateController.h"

#include "VLChooseTemplateControllerDelegate.h"
#include "VLTemplateCollectionItemView.h"
#include "VLTemplateCollectionView.h"
#include "VLTemplateTypeStringTransformer.h"
#include "VLTemplatesArrayController.h"
#include "controls/VLTemplateImage.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
#include "model/VLTemplate.h"

#include <QApplication>
#include <QIcon>
#include <QStandardItemModel>

namespace {

// The template's kind at a glance: an appcast, a Media RSS feed, a podcast or a plain feed.
QIcon templateImage(const VLTemplate &itemTemplate)
{
    // The size is in logical pixels; the device pixel ratio is passed along so that the image is
    // sharp on high-density screens.
    const int side = VLTemplateCollectionItemView::ImageSize;
    return QIcon(
        VLTemplateImage::pixmap(itemTemplate.smallIconImage(), QSizeF(side, side), qApp->devicePixelRatio()));
}

} // namespace

VLChooseTemplateController::VLChooseTemplateController(QObject *parent)
    : QObject(parent), m_library(VLLibraryManager::sharedManager().library()),
      m_collectionView(new VLTemplateCollectionView), m_model(new QStandardItemModel(this))
{
    m_collectionView->setObjectName(QStringLiteral("ChooseTemplateView"));
    m_collectionView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_collectionView->setGridSize(QSize(MinimumItemWidth, MinimumItemHeight));
    m_collectionView->setItemDelegate(new VLTemplateCollectionItemView(m_collectionView));
    // The model is set before the connection below, because setModel gives the view a new
    // selection model and a connection to the earlier one would be lost.
    m_collectionView->setModel(m_model);
    m_collectionView->setChooseDelegate(this);
    connect(m_collectionView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &VLChooseTemplateController::gridSelectionChanged);

    // The templates are listed before one is selected, since the selection is found by its place
    // in m_arrangedObjects. Without a library the grid is empty and nothing is selected.
    reloadTemplates();
    setSelectedTemplate(m_library ? m_library->defaultTemplate() : nullptr);

    VLNotificationCenter &center = VLNotificationCenter::defaultCenter();
    // Insertions and removals, and the end of a merge of the library's data from elsewhere.
    for (const QString &name : {VLLibraryDidAddTemplateNotification, VLLibraryDidUpdateNotification})
        m_observers.append(center.addObserver(
            name, nullptr, [this](const VLNotification &) { libraryDidChangeTemplates(); }));
}

VLChooseTemplateController::~VLChooseTemplateController()
{
    for (quint64 token : m_observers)
        VLNotificationCenter::defaultCenter().removeObserver(token);
    // The view is created without a parent. If a widget it was later placed in has already deleted
    // it, the QPointer is null and this does nothing.
    delete m_collectionView;
}

QWidget *VLChooseTemplateController::view() const
{
    return m_collectionView;
}

void VLChooseTemplateController::reloadTemplates()
{
    m_arrangedObjects = VLTemplatesArrayController::arrangeObjectsIgnoringCase(
        m_library ? m_library->templates() : QList<std::shared_ptr<VLTemplate>>{});
    // While the flag is set, selection changes caused by the rebuilding are ignored; otherwise
    // emptying the grid could clear m_selectedTemplate, which is needed below to restore the
    // selection.
    m_selectingInGrid = true;
    m_model->clear();
    for (const std::shared_ptr<VLTemplate> &listed : m_arrangedObjects) {
        auto *cell = new QStandardItem(listed->name());
        cell->setData(listed->name(), Qt::AccessibleTextRole);
        cell->setIcon(templateImage(*listed));
        cell->setToolTip(
            VLTemplateTypeStringTransformer::transformedValue(listed->templateType()).toString());
        cell->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
        m_model->appendRow(cell);
    }
    m_selectingInGrid = false;
    selectIndexInGrid();
}

void VLChooseTemplateController::setSelectedTemplate(const std::shared_ptr<VLTemplate> &selected)
{
    m_selectedTemplate = selected;
    selectIndexInGrid();
    emit selectedTemplateChanged();
}

std::optional<int> VLChooseTemplateController::selectionIndex() const
{
    if (!m_selectedTemplate)
        return std::nullopt;
    // Templates are compared by pointer, so one with the same name does not match.
    const qsizetype index = m_arrangedObjects.indexOf(m_selectedTemplate);
    if (index < 0)
        return std::nullopt;
    return int(index);
}

void VLChooseTemplateController::selectIndexInGrid()
{
    // The index is worked out again at each call: if a new template sorts before the one selected
    // at 2, the selection goes to 3.
    const std::optional<int> index = selectionIndex();
    if (!index)
        return;
    m_selectingInGrid = true;
    const QModelIndex cell = m_model->index(*index, 0);
    // Selection and current cell are set together, so that keyboard movement starts from the
    // selected template.
    m_collectionView->selectionModel()->select(cell, QItemSelectionModel::ClearAndSelect);
    m_collectionView->setCurrentIndex(cell);
    m_selectingInGrid = false;
}

void VLChooseTemplateController::gridSelectionChanged()
{
    if (m_selectingInGrid)
        return;
    const QModelIndexList selected = m_collectionView->selectionModel()->selectedIndexes();
    // An empty selection made by the user clears the template, and choosing then does nothing.
    m_selectedTemplate = selected.isEmpty() ? nullptr : m_arrangedObjects.value(selected.first().row());
    emit selectedTemplateChanged();
}

void VLChooseTemplateController::libraryDidChangeTemplates()
{
    // Reloading comes first, so that the default template selected below is looked up in the new
    // arrangement.
    reloadTemplates();
    if (m_selectedTemplate && m_library && !m_library->templates().contains(m_selectedTemplate))
        setSelectedTemplate(m_library->defaultTemplate());
}

void VLChooseTemplateController::templateCollectionViewDidChooseTemplate(VLTemplateCollectionView &)
{
    if (m_selectedTemplate && m_delegate)
        m_delegate->chooseTemplateControllerDidChooseTemplate(*this, m_selectedTemplate);
}
