/*
 * Holds one pane's sections and decides which of them the disclosure view shows. A subclass adds
 * sections with addSection and then calls finishSections, which makes the pane the data source and
 * loads the stack for the first time. Later a new feed, a restriction or a call of search ends in
 * reloadItems, and visibleItemViews answers from the section list, the restriction and the folded
 * term. The folded words of the sections are cached, so they must be dropped when the fields'
 * contents change.
 */
#include "VLFeedInfoViewController.h"

#include "VLVisibleSections.h"
#include "controls/VLBlankView.h"
#include "controls/VLDisclosureItemView.h"
#include "controls/VLDisclosureView.h"
#include "controls/VLTemplateImage.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLLibraryManager.h"
#include "platform/VLUndoManager.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScrollArea>
#include <QVBoxLayout>

VLFeedInfoViewController::VLFeedInfoViewController(QWidget *parent) : QWidget(parent)
{
    m_disclosureView = new VLDisclosureView;
    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setWidget(m_disclosureView);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scrollArea);

    auto &center = VLNotificationCenter::defaultCenter();
    m_observers << center.addObserver(VLFeedItemTemplateDidChangeNotification, nullptr,
                                      [this](const VLNotification &) { reloadItems(); });
    // What the fields show changes with these; the words a search matches change with it.
    const auto dropTerms = [this](const VLNotification &) { invalidateSearchTerms(); };
    VLUndoManager *undoManager = VLLibraryManager::undoManager();
    m_observers << center.addObserver(VLUndoManagerDidUndoChangeNotification, undoManager, dropTerms)
                << center.addObserver(VLUndoManagerDidRedoChangeNotification, undoManager, dropTerms)
                << center.addObserver(VLFeedDidLoadNotification, nullptr, dropTerms)
                << center.addObserver(VLFeedDidReloadNotification, nullptr, dropTerms);
}

VLFeedInfoViewController::~VLFeedInfoViewController()
{
    // The observers' lambdas capture this and must not outlive it. The disclosure view is a
    // descendant widget that QWidget's destructor deletes later, when the data source part of this
    // object is already gone, so it is detached here.
    for (const auto token : std::as_const(m_observers))
        VLNotificationCenter::defaultCenter().removeObserver(token);
    m_disclosureView->setDataSource(nullptr);
}

void VLFeedInfoViewController::willHideDisclosureView()
{
    setSearchTerm({});
}

void VLFeedInfoViewController::setSelectedFeed(const std::shared_ptr<VLFeed> &feed)
{
    if (feed == m_selectedFeed)
        return;
    m_selectedFeed = feed;
    // The old words are dropped and the fields refilled before the reload, which filters by words
    // read from the fields.
    invalidateSearchTerms();
    selectedFeedDidChange();
    reloadItems();
}

void VLFeedInfoViewController::setSearchTerm(const QString &searchTerm)
{
    // A new search starts from the fields as they are now.
    if (m_searchTerm.isEmpty() && !searchTerm.isEmpty())
        invalidateSearchTerms();
    // Assigned after the test above, which needs the old term: going from empty to "p" drops the
    // cached words, going on to "po" keeps them.
    m_searchTerm = searchTerm;
    // Every pane of both views is given the same text at each keystroke: it is folded once.
    static thread_local QString lastSearchTerm;
    static thread_local QString lastFoldedSearchTerm;
    // The statics are shared by all panes on the thread: with six panes given "po", the first call
    // folds it and the other five reuse the result.
    if (searchTerm != lastSearchTerm) {
        lastSearchTerm = searchTerm;
        lastFoldedSearchTerm = VLSearchFolding::foldedText(searchTerm);
    }
    m_foldedSearchTerm = lastFoldedSearchTerm;
}

void VLFeedInfoViewController::search(const QString &text)
{
    setSearchTerm(text);
    reloadItems();
}

void VLFeedInfoViewController::restrictToItems(const QList<VLDisclosureItemView *> &items)
{
    m_filteredItems = items;
    reloadItems();
}

QList<VLDisclosureItemView *> VLFeedInfoViewController::visibleItemViews() const
{
    return VLVisibleSections::visibleSectionsForFoldedTerm(m_itemViews, m_filteredItems, m_foldedSearchTerm,
                                              [this](VLDisclosureItemView *section) -> const QStringList & {
                                                  return foldedTermsOfSection(section);
                                              });
}

QList<VLDisclosureItemView *> VLFeedInfoViewController::visibleItemViewsForDisclosureView(VLDisclosureView *)
{
    return visibleItemViews();
}

void VLFeedInfoViewController::reloadItems()
{
    m_disclosureView->reloadItems();
}

VLDisclosureItemView *VLFeedInfoViewController::addSection(const QString &title, const QString &identifier,
                                                           QWidget *detailView, int height)
{
    auto *section = new VLDisclosureItemView(m_disclosureView);
    section->resize(450, height);
    section->setTitle(title);
    section->setIdentifier(identifier);
    // A detail view lower than the section gets its layout's preferred height as its minimum: with
    // height 200, a view 100 high and a hint of 180, the minimum becomes 180. A view without a
    // layout keeps its own minimum.
    if (detailView->height() < height && detailView->layout())
        detailView->setMinimumHeight(detailView->layout()->sizeHint().height());
    section->setDetailView(detailView);
    section->setDelegate(this);
    m_itemViews.append(section);
    return section;
}

void VLFeedInfoViewController::finishSections(const QString &autosaveName)
{
    // The name and the data source are in place before the first reload. A section added later
    // needs another reload to show.
    m_disclosureView->setAutosaveName(autosaveName);
    m_disclosureView->setDataSource(this);
    reloadItems();
}

void VLFeedInfoViewController::showPlaceholder(const QString &message)
{
    auto *placeholder = new VLBlankView(this);
    placeholder->setMessageString(message);
    // Hidden, not deleted, since reloadItems and the destructor still use the disclosure view
    // inside it.
    m_scrollArea->hide();
    layout()->addWidget(placeholder);
}

QIcon VLFeedInfoViewController::paneImage(const QString &name)
{
    const QString imageName = QStringLiteral("panes/") + name;
    return QIcon(VLTemplateImage::pixmap(imageName, VLTemplateImage::defaultSize(imageName),
                                         qApp->devicePixelRatio()));
}

void VLFeedInfoViewController::invalidateSearchTerms()
{
    m_foldedTerms.clear();
}

const QStringList &VLFeedInfoViewController::foldedTermsOfSection(VLDisclosureItemView *section) const
{
    // Filled on first use and kept, even when the section has no words. The reference points into
    // the hash, so it must not be held across another call or invalidateSearchTerms, which can
    // move or remove the list.
    auto found = m_foldedTerms.find(section);
    if (found == m_foldedTerms.end())
        found = m_foldedTerms.insert(section, VLSearchFolding::foldedTexts(section->searchableTerms()));
    return found.value();
}
