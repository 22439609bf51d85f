// Registering the file presenters of a large library: every item record of a feed is one, in one folder.
#include "platform/VLFileCoordinator.h"
#include "platform/VLFilePresenter.h"
#include "platform/VLOperationQueue.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

class RecordPresenter : public VLFilePresenter
{
public:
    explicit RecordPresenter(const QString &path) : m_url(QUrl::fromLocalFile(path)) {}
    ~RecordPresenter() override { VLFileCoordinator::removeFilePresenter(this); }
    QUrl presentedItemURL() const override { return m_url; }
    VLOperationQueue *presentedItemOperationQueue() override { return &m_queue; }

private:
    QUrl m_url;
    VLOperationQueue m_queue;
};

// 20,000 presenters in two folders, made and registered, then unregistered as they are destroyed.
void BM_RegisterPresentersInTwoFolders(benchmark::State &state)
{
    QTemporaryDir root;
    const QString folders[] = {root.filePath(QStringLiteral("Item Attributes")),
                               root.filePath(QStringLiteral("Devices"))};
    for (const QString &folder : folders)
        QDir().mkpath(folder);
    const int count = int(state.range(0));
    for (auto _ : state) {
        std::vector<std::shared_ptr<RecordPresenter>> presenters;
        presenters.reserve(count);
        for (int i = 0; i < count; ++i) {
            presenters.push_back(
                std::make_shared<RecordPresenter>(folders[i % 2] + QStringLiteral("/%1.vlitem").arg(i)));
            VLFileCoordinator::addFilePresenter(presenters.back());
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_RegisterPresentersInTwoFolders)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace
